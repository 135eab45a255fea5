// The classic and the sound design of one request side by side: the panel's
// lines, the simulated figures and the verdicts of each, and the sound
// method's own word on its design.
#pragma once

#include <string>
#include <string_view>

#include "report/report_design.h"

namespace vord::report {

// The sound method's word on its design (met, or why not, in how many
// rounds) and the series of its parts, as a paragraph with the id `id`.
std::string SoundNote(const SoundSummary& sound, std::string_view id);

// The comparison's HTML (a note, table#methods-table with a column per
// method, and both designs' outputs at the largest input when both were
// simulated) for `report` and `other`, the same request by the other method;
// a design that was refused shows its reason.
std::string MethodsComparison(const ReportDesign& report, const ReportDesign& other);

}  // namespace vord::report
