// vord-batch's command line: the options as a table, and what they set.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vord::batch {

enum class OutputFormat { kJsonLines, kCsv };

// What the command line asks for.
struct BatchOptions {
  bool help = false;
  OutputFormat format = OutputFormat::kJsonLines;
  // Input files in order; "-" is standard input. Empty: standard input.
  std::vector<std::string> inputs;
  // The design method: the program's own, or the sound method with the THD
  // limit it designs for.
  bool sound_method = false;
  double thd_limit_percent = 1.0;
};

// A command line that cannot be taken, and why ("unknown option '--x'").
struct UsageError {
  std::string message;
};

// Options and file names in any order; "--" ends the options, so that a file
// whose name begins with '-' can follow. An option that takes a value takes it
// as "--name VALUE" or "--name=VALUE".
std::variant<BatchOptions, UsageError> ParseBatchArguments(
    std::span<const std::string_view> arguments);

// What --help prints, its option lines made from the table.
const std::string& BatchUsage();

}  // namespace vord::batch
