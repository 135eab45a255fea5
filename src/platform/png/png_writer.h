// PNG pictures of the screen model: files for the scripted host's pictures and
// the tests, bytes for the report page. The interactive programs do not link
// this (nor libpng).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace vord::platform {

// Writes RenderRgb's picture to `path` as an RGB PNG file. On failure returns
// false and, when `error` is given, stores the reason there.
bool WritePng(const Screen& screen, const std::filesystem::path& path,
              std::string* error = nullptr);

// RenderRgb's picture as the bytes of a PNG file with the 16-colour palette
// (the same pixels, a smaller file than WritePng's). On failure returns
// nothing and, when `error` is given, stores the reason there.
std::optional<std::vector<std::uint8_t>> EncodePng(const Screen& screen,
                                                   std::string* error = nullptr);

}  // namespace vord::platform
