// vord-batch: designs read from standard input, one a line, answered as JSON
// Lines on standard output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "values/standard_value_table.h"

namespace vord::batch {

inline constexpr int kExitDone = 0;           // all input read
inline constexpr int kExitDamagedTables = 1;  // a table failed the start-up check
inline constexpr int kExitUsage = 2;          // an argument other than --help

// What --help prints.
extern const std::string_view kUsage;

// The output line (without its line end) for input line `line_number`
// holding `text`, or nothing for a blank or comment line.
std::optional<std::string> AnswerLine(std::string_view text, std::int64_t line_number,
                                      values::TableShelf& shelf);

// The whole tool. Checks the tables in `data_folder`, reads them once, then
// answers every line of `in`. Returns the exit status.
int RunBatchTool(std::span<const std::string_view> arguments, std::istream& in, std::ostream& out,
                 std::ostream& err, const std::filesystem::path& data_folder);

}  // namespace vord::batch
