// vord-report's command line.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "report/report_design.h"

namespace vord::report {

struct ReportArguments {
  bool help = false;
  bool sweep = false;
  Method method = Method::kClassic;
  std::optional<std::string> answers;      // the answer line given as an argument
  std::optional<std::string> output_path;  // -o FILE; standard output without it
  // --thd-limit: the THD at the largest input that "Meets the request"
  // allows; without it 10 % for the classic method, 1 % for the sound one.
  std::optional<double> thd_limit_percent;
};

// The arguments, or the reason they are wrong (a sentence without the
// program's name).
Expected<ReportArguments> ParseReportArguments(std::span<const std::string_view> arguments);

}  // namespace vord::report
