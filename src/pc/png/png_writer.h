// PNG pictures of the screen model: files for the scripted host's pictures and
// the tests, bytes for the report page. The interactive programs do not link
// this (nor libpng).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "pc/screen.h"

namespace vord::platform {

// Writes RenderRgb's picture to `path` as an RGB PNG file, or says why not.
Status WritePng(const Screen& screen, const std::filesystem::path& path);

// RenderRgb's picture as the bytes of a PNG file with the 16-colour palette
// (the same pixels, a smaller file than WritePng's), or why it cannot be
// encoded.
Expected<std::vector<std::uint8_t>> EncodePng(const Screen& screen);

}  // namespace vord::platform
