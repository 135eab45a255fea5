#include "report/report_arguments.h"

#include <charconv>
#include <cmath>

namespace vord::report {
namespace {

constexpr std::string_view kMethodNames[] = {"classic", "sound"};

std::optional<Method> MethodNamed(std::string_view name) {
  if (name == kMethodNames[0]) return Method::kClassic;
  if (name == kMethodNames[1]) return Method::kSound;
  return std::nullopt;
}

std::optional<double> Percent(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value <= 0 || value > 100) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

Expected<ReportArguments> ParseReportArguments(std::span<const std::string_view> arguments) {
  ReportArguments parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    std::optional<std::string_view> value;
    // --name=value and --name value alike.
    if (argument.starts_with("--") && argument.find('=') != std::string_view::npos) {
      value = argument.substr(argument.find('=') + 1);
      argument = argument.substr(0, argument.find('='));
    }
    const auto take_value = [&]() -> std::optional<std::string_view> {
      if (value) return value;
      if (i + 1 < arguments.size()) return arguments[++i];
      return std::nullopt;
    };
    if (argument == "--help" || argument == "-h") {
      parsed.help = true;
    } else if (argument == "--sweep") {
      parsed.sweep = true;
    } else if (argument == "-o" || argument == "--output") {
      const std::optional<std::string_view> path = take_value();
      if (!path || path->empty()) {
        std::string what(argument);
        what += " needs a file name";
        return Error{std::move(what)};
      }
      parsed.output_path = std::string(*path);
    } else if (argument == "--method") {
      const std::optional<std::string_view> name = take_value();
      const std::optional<Method> method = name ? MethodNamed(*name) : std::nullopt;
      if (!method) return Error{"--method takes classic or sound"};
      parsed.method = *method;
    } else if (argument == "--thd-limit") {
      const std::optional<std::string_view> text = take_value();
      const std::optional<double> percent = text ? Percent(*text) : std::nullopt;
      if (!percent) return Error{"--thd-limit takes a percentage above 0, at most 100"};
      parsed.thd_limit_percent = *percent;
    } else if (argument.starts_with("-") && argument.size() > 1) {
      std::string what = "unknown argument '";
      what += arguments[i];
      what += "'";
      return Error{std::move(what)};
    } else if (parsed.answers) {
      return Error{
          "one answer line only (quote it when it has blanks; --sweep reads many from "
          "standard input)"};
    } else {
      parsed.answers = std::string(argument);
    }
  }
  if (parsed.sweep && parsed.answers) {
    return Error{"--sweep reads its answer lines from standard input, not from an argument"};
  }
  return parsed;
}

}  // namespace vord::report
