// The page's section on the part's spread: the sound design simulated again
// with its transistor's card moved to the corners of the spread the method
// chose (the saturation current times and divided by 3, the current gain
// from the datasheet's least to its most, 0 and 50 C, at the tolerance
// corners), with the verdict there, the worst of each figure with its corner
// and every corner's figures; for a design of two stages, the whole chain's
// and each stage's own.
#pragma once

#include <string>

#include "report/report_design.h"

namespace vord::report {

// <section id="spread">, or empty when the spread was not simulated (the
// classic method, a design that did not meet the request with its own card).
std::string SpreadSection(const ReportDesign& report);

}  // namespace vord::report
