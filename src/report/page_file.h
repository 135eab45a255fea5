// A page written whole or not at all.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace vord::report {

// Writes `text` to a temporary file beside `path` and renames it to `path`,
// so that `path` holds either its old content or all of `text`. On failure
// removes the temporary file and says why.
Status WriteFileWhole(const std::filesystem::path& path, std::string_view text);

}  // namespace vord::report
