// The page of a sweep: many designs that differ in one or two answers, their
// main figures drawn against the varied answer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "report/report_design.h"

namespace vord::report {

struct SweepPoint {
  std::int64_t line_number = 0;
  ReportDesign report;
};

// Whether the batch tool would refuse the design's line (an answer the form
// rejects); a design that cannot be built is no refusal and shows as a gap.
bool IsRefusal(const ReportDesign& report);

// The sweep page, or why the lines make no sweep. The answers that vary are
// found from the designs; one is drawn along x (the one with more distinct
// values), the other, or the polarity, gives one series per value.
Expected<std::string> SweepPage(std::span<const SweepPoint> points, std::string_view method);

}  // namespace vord::report
