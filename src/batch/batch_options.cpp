#include "batch/batch_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <utility>

namespace vord::batch {

namespace {

// One option: its name, the name of its value ("" for a switch), its line in
// the usage, and what it does to the options (success, or why the value
// cannot be taken).
struct OptionSpec {
  std::string_view name;
  std::string_view value_name;
  std::string_view help;
  Status (*apply)(BatchOptions& options, std::string_view value);
};

// A whole number from 1 to `largest`, all of `text`.
std::optional<int> CountIn(std::string_view text, int largest) {
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 1 ||
      value > largest) {
    return std::nullopt;
  }
  return value;
}

constexpr int kMostJobs = 1024;

const std::array kOptions = {
    OptionSpec{"--help", "", "print this help and exit",
               [](BatchOptions& o, std::string_view) -> Status {
                 o.help = true;
                 return {};
               }},
    OptionSpec{"--csv", "", "write CSV with a header line instead of JSON Lines",
               [](BatchOptions& o, std::string_view) -> Status {
                 o.format = OutputFormat::kCsv;
                 return {};
               }},
    OptionSpec{"--method", "NAME",
               "classic (the program's, the default) or sound (proven by simulation)",
               [](BatchOptions& o, std::string_view value) -> Status {
                 if (value != "classic" && value != "sound") {
                   std::string what = "unknown method '";
                   what += value;
                   what += "' (classic or sound)";
                   return Error{std::move(what)};
                 }
                 o.sound_method = value == "sound";
                 return {};
               }},
    OptionSpec{"--thd-limit", "PERCENT",
               "THD limit, percent (sound method: default 1; --simulate: 10)",
               [](BatchOptions& o, std::string_view value) -> Status {
                 const std::string text(value);
                 char* end = nullptr;
                 const double percent = std::strtod(text.c_str(), &end);
                 if (text.empty() || end != text.c_str() + text.size() || !(percent > 0) ||
                     percent > 100) {
                   std::string what = "--thd-limit wants a percentage above 0, at most 100, not '";
                   what += text;
                   what += "'";
                   return Error{std::move(what)};
                 }
                 o.thd_limit_percent = percent;
                 o.thd_limit_given = true;
                 return {};
               }},
    OptionSpec{"--simulate", "",
               "simulate each design with ngspice: a \"simulation\" object (CSV: its columns)",
               [](BatchOptions& o, std::string_view) -> Status {
                 o.simulate = true;
                 return {};
               }},
    OptionSpec{"--netlist", "", "write each design's netlist after its line",
               [](BatchOptions& o, std::string_view) -> Status {
                 o.netlist = true;
                 return {};
               }},
    OptionSpec{"--netlist-dir", "DIR", "write each design's netlist to DIR/N.cir instead",
               [](BatchOptions& o, std::string_view value) -> Status {
                 if (value.empty()) return Error{"--netlist-dir needs a folder"};
                 o.netlist = true;
                 o.netlist_dir = std::string(value);
                 return {};
               }},
    OptionSpec{"--jobs", "N", "simulate in N worker processes (default: one a core)",
               [](BatchOptions& o, std::string_view value) -> Status {
                 const std::optional<int> jobs = CountIn(value, kMostJobs);
                 if (!jobs) {
                   std::string what = "--jobs needs a whole number from 1 to ";
                   what += std::to_string(kMostJobs);
                   what += ", not '";
                   what += value;
                   what += "'";
                   return Error{std::move(what)};
                 }
                 o.jobs = *jobs;
                 return {};
               }},
};

constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kStandardInput = "-";

const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

std::string MakeUsage() {
  std::string usage =
      "Usage: vord-batch [OPTION]... [FILE]...\n"
      "\n"
      "Designs one common-emitter amplifier per input line and writes one JSON\n"
      "object per design to standard output (JSON Lines). Reads the FILEs in\n"
      "order, or standard input when there is none or a FILE is -.\n"
      "\n"
      "Each line holds the six answers of the form, separated by commas:\n"
      "  polarity, supply voltage, lowest frequency, input signal, load, tolerance\n"
      "for example: N, 12, 60, 0.1, 1000, 5\n"
      "Answers are read as the form reads them (\"12,5\" in quotes is 12); empty\n"
      "answers take the form's defaults. Blank lines, lines starting with # and\n"
      "a first line of field names are skipped. A rejected answer gives\n"
      "{\"line\": n, \"error\": \"...\", \"input\": \"...\"}.\n"
      "\n"
      "Options:\n";
  // Each option and its value name, then its help in one column for all.
  const auto left_of = [](const OptionSpec& option) {
    std::string left = "  ";
    left += option.name;
    if (!option.value_name.empty()) {
      left += ' ';
      left += option.value_name;
    }
    return left;
  };
  std::size_t help_column = 0;
  for (const OptionSpec& option : kOptions) {
    help_column = std::max(help_column, left_of(option).size() + 2);
  }
  for (const OptionSpec& option : kOptions) {
    std::string left = left_of(option);
    left.resize(help_column, ' ');
    usage += left;
    usage += option.help;
    usage += '\n';
  }
  usage +=
      "\n"
      "Exit status: 0 when all input was read, 1 when a\n"
      "standard-value table is damaged or a design needs a value beyond its\n"
      "table, 2 for a command line that cannot be taken, 3 when an input\n"
      "cannot be read, 4 when the output cannot be written.\n";
  return usage;
}

}  // namespace

Expected<BatchOptions> ParseBatchArguments(std::span<const std::string_view> arguments) {
  BatchOptions options;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (options_ended || argument == kStandardInput || !argument.starts_with('-')) {
      options.inputs.emplace_back(argument);
      continue;
    }
    if (argument == kEndOfOptions) {
      options_ended = true;
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const OptionSpec* option = FindOption(name);
    if (option == nullptr) {
      return Error{"unknown option '" + std::string(argument) + "'"};
    }
    std::string_view value;
    if (option->value_name.empty()) {
      if (equals != std::string_view::npos) {
        return Error{"option '" + std::string(name) + "' takes no value"};
      }
    } else if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return Error{"option '" + std::string(name) + "' needs a value"};
    }
    if (Status taken = option->apply(options, value); !taken) {
      return Error{taken.error()};
    }
  }
  if (options.netlist && options.netlist_dir.empty() && options.format == OutputFormat::kCsv) {
    return Error{"--netlist without --netlist-dir writes into JSON Lines, not CSV"};
  }
  return options;
}

const std::string& BatchUsage() {
  static const std::string usage = MakeUsage();
  return usage;
}

}  // namespace vord::batch
