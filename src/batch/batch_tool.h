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

#include "io/byte_stream.h"
#include "values/standard_value_table.h"

namespace vord::batch {

// Exit statuses; when more than one applies, the largest.
inline constexpr int kExitDone = 0;             // all input read and answered
inline constexpr int kExitDamagedTables = 1;    // a table failed its check
inline constexpr int kExitUsage = 2;            // a command line that cannot be taken
inline constexpr int kExitInputUnreadable = 3;  // an input could not be opened or read
inline constexpr int kExitOutputFailed = 4;     // the output could not be written

// The tool's standard streams.
struct BatchStreams {
  platform::ByteSource& in;
  platform::ByteSink& out;
  std::ostream& err;
};

// The whole tool. Checks the tables in `data_folder`, reads them once, then
// answers every line of its inputs. Returns the exit status.
int RunBatchTool(std::span<const std::string_view> arguments, const BatchStreams& streams,
                 const std::filesystem::path& data_folder);

}  // namespace vord::batch
