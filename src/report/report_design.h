// One design of the report: the answers designed the way vord-batch designs
// them, then simulated as built, with both verdicts and the netlist.
#pragma once

#include <string>

#include "batch/batch_design.h"
#include "batch/batch_line.h"
#include "simulate/amplifier.h"
#include "simulate/measurement.h"
#include "simulate/simulator.h"
#include "simulate/verdict.h"
#include "values/standard_value_table.h"

namespace vord::report {

struct ReportDesign {
  batch::Answers answers{};  // as given
  batch::BatchDesign design;  // design.error: the refusal, as vord-batch words it
  simulate::Amplifier amplifier;
  simulate::PanelFigures panel;
  std::string netlist;  // the deck to take away, analyses included
  // Empty when the design was simulated; otherwise why not. The measurement's
  // own error is in `measurement.error`.
  std::string simulation_error;
  simulate::Measurement measurement;
  simulate::Verdict agrees;
  simulate::Verdict meets;
  simulate::RequestLimits limits;

  [[nodiscard]] bool designed() const { return design.error.empty(); }
  [[nodiscard]] bool simulated() const {
    return designed() && simulation_error.empty() && measurement.error.empty();
  }
};

// Designs `answers`; when the design stands, writes its netlist and, when
// `simulator` is given, simulates it and gives both verdicts.
ReportDesign DesignAndSimulate(const batch::Answers& answers, values::TableShelf& shelf,
                               simulate::Simulator* simulator, const std::string& simulator_error,
                               const simulate::RequestLimits& limits);

}  // namespace vord::report
