// One design of the report: the request layer's outcome of the answers by
// the classic or the sound method, simulated as built, with both verdicts
// and the netlist.
#pragma once

#include "request/answer_line.h"
#include "request/outcome.h"
#include "request/request.h"
#include "simulate/simulator.h"
#include "simulate/verdict.h"
#include "values/standard_value_table.h"

namespace vord::report {

using request::Depth;
using request::Method;
using request::MethodName;
using request::SoundSummary;
using ReportDesign = request::Outcome;

// Designs `answers` by `method`; when the design stands, writes its netlist
// and, when there is a simulator (not why there is none), simulates it to
// `depth` and judges it against `limits` (the sound method designs for
// limits.thd_percent, and for what `fields` after the answers ask).
// REQUIRES: a simulator given is not null.
ReportDesign DesignAndSimulate(const request::Answers& answers, Method method,
                               values::TableShelf& shelf,
                               const Expected<simulate::Simulator*>& simulator,
                               const simulate::RequestLimits& limits, Depth depth = Depth::kFull,
                               const request::FieldList& fields = {});

}  // namespace vord::report
