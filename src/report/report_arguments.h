// vord-report's command line.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace vord::report {

enum class Method { kClassic, kSound };

struct ReportArguments {
  bool help = false;
  bool sweep = false;
  Method method = Method::kClassic;
  std::optional<std::string> answers;      // the answer line given as an argument
  std::optional<std::string> output_path;  // -o FILE; standard output without it
  double thd_limit_percent = 10;           // --thd-limit, for "Meets the request"
};

// The arguments, or the reason they are wrong (a sentence without the
// program's name).
std::variant<ReportArguments, std::string> ParseReportArguments(
    std::span<const std::string_view> arguments);

std::string_view MethodName(Method method);

}  // namespace vord::report
