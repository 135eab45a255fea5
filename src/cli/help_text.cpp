#include "cli/help_text.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vord::cli {
namespace {

constexpr std::size_t kIndent = 2;       // before each option
constexpr std::size_t kGap = 2;          // at least, between an option and its help
constexpr std::size_t kWidestLeft = 28;  // a wider option has its help on the next line

// "--name VALUE", or "-o, --output FILE": the option as the user types it.
std::string LeftColumn(const CLI::Option& option) {
  std::string left;
  for (const char c : option.get_name(false, true)) {
    left += c;
    if (c == ',') left += ' ';
  }
  if (option.get_items_expected_max() != 0 && !option.get_type_name().empty()) {
    left += ' ';
    left += option.get_type_name();
  }
  return left;
}

// One option's lines: its help starts at `column`; the help's own line breaks
// start again there.
std::string OptionLines(const CLI::Option& option, std::size_t column) {
  std::string line(kIndent, ' ');
  line += LeftColumn(option);
  if (line.size() + kGap > column) {
    line += '\n';
    line.append(column, ' ');
  } else {
    line.resize(column, ' ');
  }
  for (const char c : option.get_description()) {
    line += c;
    if (c == '\n') line.append(column, ' ');
  }
  line += '\n';
  return line;
}

}  // namespace

HelpFormatter::HelpFormatter(HelpLayout layout) : layout_(std::move(layout)) {}

std::string HelpFormatter::make_help(const CLI::App* app, std::string /*name*/,
                                     CLI::AppFormatMode /*mode*/) const {
  const std::vector<const CLI::Option*> options =
      app->get_options([](const CLI::Option* option) { return option->nonpositional(); });
  std::size_t column = 0;
  for (const CLI::Option* option : options) {
    const std::size_t left = kIndent + LeftColumn(*option).size() + kGap;
    if (left <= kWidestLeft + kIndent + kGap) column = std::max(column, left);
  }

  std::string help = layout_.usage;
  if (!layout_.description.empty()) {
    help += '\n';
    help += layout_.description;
  }
  for (const std::string& group : app->get_groups()) {
    std::string lines;
    for (const CLI::Option* option : options) {
      if (option->get_group() == group) lines += OptionLines(*option, column);
    }
    if (group.empty() || lines.empty()) continue;
    help += '\n';
    help += group;
    help += ":\n";
    help += lines;
  }
  if (!layout_.closing.empty()) {
    help += '\n';
    help += layout_.closing;
  }
  return help;
}

std::string HelpText(const CLI::App& app) {
  return app.help();
}

}  // namespace vord::cli
