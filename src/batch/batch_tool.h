// vord-batch: designs read from files or standard input, one a line, answered
// as JSON Lines (or CSV) on standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "batch/batch_line.h"
#include "io/byte_stream.h"
#include "pc/input_line.h"
#include "simulate/simulator.h"
#include "values/standard_value_table.h"

namespace vord::batch {

// Exit statuses; when more than one applies, the largest.
inline constexpr int kExitDone = 0;             // all input read and answered
inline constexpr int kExitDamagedTables = 1;    // a table failed its check
inline constexpr int kExitUsage = 2;            // a command line that cannot be taken
inline constexpr int kExitInputUnreadable = 3;  // an input could not be opened or read
inline constexpr int kExitOutputFailed = 4;     // the output could not be written

// The longest line six answers can make: each at most as long as the form's
// line input holds, and the commas between them. A carriage return before the
// line end does not count.
inline constexpr std::size_t kMaxLineBytes =
    kAnswerCount * platform::kMaxLineLength + (kAnswerCount - 1);
// How far past a too-long line the tool looks for its end before it gives up
// on the rest of that input.
inline constexpr std::uint64_t kLongLineSkipLimitBytes = std::uint64_t{4} << 30U;

// The tool's standard streams.
struct BatchStreams {
  platform::ByteSource& in;
  platform::ByteSink& out;
  std::ostream& err;
};

// The JSON Lines output line (without its line end) for input line
// `line_number` of standard input holding `text`, or nothing for a blank or
// comment line.
std::optional<std::string> AnswerLine(std::string_view text, std::int64_t line_number,
                                      values::TableShelf& shelf);

// The same with the design simulated by `simulator`, as --simulate gives it
// (the THD limit 10 %).
std::optional<std::string> AnswerLine(std::string_view text, std::int64_t line_number,
                                      values::TableShelf& shelf, simulate::Simulator* simulator);

// The whole tool. Checks the tables in `data_folder`, reads them once, then
// answers every line of its inputs. Returns the exit status.
int RunBatchTool(std::span<const std::string_view> arguments, const BatchStreams& streams,
                 const std::filesystem::path& data_folder);

}  // namespace vord::batch
