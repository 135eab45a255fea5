#include "cli/option_parser.h"

#include <utility>

namespace vord::cli {
namespace {

constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kStandardStream = "-";

// The option `name` ("--csv") names, or nullptr.
const CLI::Option* OptionNamed(const CLI::App& app, std::string_view name) {
  return app.get_option_no_throw(std::string(name));
}

bool IsSwitch(const CLI::Option& option) {
  return option.get_items_expected_max() == 0;
}

// An operand that is in fact an option no one knows: "-x", "--x", "---".
bool LooksLikeOption(std::string_view argument) {
  return argument.size() > 1 && argument.starts_with('-');
}

}  // namespace

std::unique_ptr<CLI::App> MakeApp(std::string_view program, const HelpLayout& layout) {
  auto app = std::make_unique<CLI::App>(std::string(), std::string(program));
  app->set_help_flag();
  app->allow_extras();
  app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app->option_defaults()->disable_flag_override();
  app->formatter(std::make_shared<HelpFormatter>(layout));
  return app;
}

std::optional<Fault> ParseArguments(CLI::App& app, std::span<const std::string_view> arguments,
                                    EndOfOptions end_of_options,
                                    std::vector<std::string>& operands) {
  operands.clear();
  // The options' part, as CLI11 reads it; what follows "--" is operands only.
  std::vector<std::string> taken;
  std::span<const std::string_view> after_end;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == kEndOfOptions) {
      if (end_of_options == EndOfOptions::kRefused) {
        return Fault{FaultKind::kUnknownOption, std::string(argument)};
      }
      after_end = arguments.subspan(i + 1);
      break;
    }
    const std::size_t equals = argument.find('=');
    if (argument.starts_with("--") && equals != std::string_view::npos) {
      const std::string_view name = argument.substr(0, equals);
      if (const CLI::Option* option = OptionNamed(app, name)) {
        // Any value at all, "true" too, is refused for a switch.
        if (IsSwitch(*option)) return Fault{FaultKind::kValueForSwitch, std::string(name)};
        // "--name=" gives the empty value, where CLI11 would take the next
        // argument instead.
        if (equals + 1 == argument.size()) {
          taken.emplace_back(name);
          taken.emplace_back();
          continue;
        }
      }
    }
    taken.emplace_back(argument);
  }

  // CLI11 reads its list from the back.
  std::vector<std::string> reversed(taken.rbegin(), taken.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch& mismatch) {
    // A value can only be missing after the last argument; a flag override
    // is refused above already.
    if (taken.empty()) return Fault{FaultKind::kOther, mismatch.what()};
    std::string last = taken.back();
    last = last.substr(0, last.find('='));
    return Fault{FaultKind::kMissingValue, std::move(last)};
  } catch (const CLI::ParseError& refused) {
    return Fault{FaultKind::kOther, refused.what()};
  }
  for (std::string& operand : app.remaining()) {
    if (operand != kStandardStream && LooksLikeOption(operand)) {
      return Fault{FaultKind::kUnknownOption, std::move(operand)};
    }
    operands.push_back(std::move(operand));
  }
  operands.insert(operands.end(), after_end.begin(), after_end.end());
  return std::nullopt;
}

}  // namespace vord::cli
