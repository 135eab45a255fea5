// vord-report: the page of one design (or of a sweep of designs), written
// whole or not at all.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <span>
#include <string_view>

#include "io/byte_stream.h"

namespace vord::report {

inline constexpr int kExitDone = 0;  // the page was written
inline constexpr int kExitRefused =
    1;                                // a refused answer line, a damaged table, an unwritable page
inline constexpr int kExitUsage = 2;  // a wrong argument, or no answers at all

// The whole tool. Refusals go to `err` as vord-batch words them
// ({"line": n, "error": "..."}); the page goes to `out`, or to the -o file
// through a temporary file that is renamed into place once complete.
int RunReportTool(std::span<const std::string_view> arguments, platform::ByteSource& in,
                  std::ostream& out, std::ostream& err, const std::filesystem::path& data_folder);

}  // namespace vord::report
