// Every VORD program's command line, read by CLI11 in one way: options and
// operands in any order, "--name=VALUE" and "--name VALUE" alike, a switch
// that refuses any value ("--sweep=no" is no way to say no), the last of a
// repeated option the one that counts. Values stay text here: each program
// judges its own and words its own refusals.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/help_text.h"

namespace vord::cli {

// A CLI::App set up for `program` as above, with no help flag of CLI11's own
// (each program adds --help as a plain switch and answers it itself), and
// its help laid out as every VORD program's is (help_text.h).
std::unique_ptr<CLI::App> MakeApp(std::string_view program, const HelpLayout& layout);

// What cannot be taken, before any value is judged, with the argument as it
// was typed ("--frob=3", "-o").
enum class FaultKind {
  kUnknownOption,   // no option of this name
  kValueForSwitch,  // "--csv=1": a switch given a value
  kMissingValue,    // "--jobs" last, with no value after it
  kOther,           // anything else CLI11 refuses, `argument` its sentence
};
struct Fault {
  FaultKind kind = FaultKind::kOther;
  std::string argument;
};

// Whether "--" ends the options, so that an operand can begin with '-'.
enum class EndOfOptions { kTaken, kRefused };

// Reads `arguments` (without the program's name) into the options `app`
// binds. The operands (arguments that are no option and no option's value,
// and every argument after "--" when it is taken) go to `operands` in order;
// an operand that looks like an option ("-x", "---") is an unknown option,
// "-" alone an operand. Nothing on success, else the first fault.
std::optional<Fault> ParseArguments(CLI::App& app, std::span<const std::string_view> arguments,
                                    EndOfOptions end_of_options,
                                    std::vector<std::string>& operands);

}  // namespace vord::cli
