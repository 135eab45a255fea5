// vord-report's command line, read by CLI11 (cli/option_parser.h).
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
  // The answer line given as an argument; without it (or with "-") the first
  // answer line of standard input.
  std::optional<std::string> answers;
  std::optional<std::string> output_path;  // -o FILE; standard output without it or with "-"
  // --thd-limit: the THD at the largest input that "Meets the request"
  // allows; without it 10 % for the classic method, 1 % for the sound one.
  std::optional<double> thd_limit_percent;
};

// The arguments, or the reason they are wrong (a sentence without the
// program's name).
Expected<ReportArguments> ParseReportArguments(std::span<const std::string_view> arguments);

// What --help prints: usage, the options by group, the exit statuses.
const std::string& ReportUsage();

}  // namespace vord::report
