// The command line of the interactive programs (vord and vord-window), read
// by CLI11 as every program's is: no arguments runs the program; --help and
// --version answer and end.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vord::control {

// Exit statuses of the command line: answered, or an argument not understood.
inline constexpr int kExitAnswered = 0;
inline constexpr int kExitUsage = 2;
// --help or --version whose text could not be written (a full disk, a closed
// standard output), as for vord-batch's output.
inline constexpr int kExitUnwritten = 4;

// The usage text: the usage line, the four programs (what the others do
// beyond the form), the options, the keys, the environment settings, the
// folder `tables` where the table files are looked for, the exit statuses.
std::string ProgramUsage(std::string_view program, const std::filesystem::path& tables);

// "<program> <version>" and a line break.
std::string ProgramVersion(std::string_view program);

// Nothing when `arguments` (without the program's name) is empty: run the
// program. Otherwise the exit status after answering: --help writes the usage
// and --version the version to `out` (status 0); anything else writes
// "<program>: unknown argument '...'" (or why else it cannot be taken) and
// the usage to `err` (status 2).
std::optional<int> AnswerCommandLine(std::string_view program,
                                     const std::vector<std::string_view>& arguments,
                                     const std::filesystem::path& tables, std::ostream& out,
                                     std::ostream& err);

}  // namespace vord::control
