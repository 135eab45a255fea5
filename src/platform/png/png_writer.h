// PNG files of the screen model, for the scripted host's pictures and the
// tests. The shipped programs do not link this (nor libpng).
#pragma once

#include <filesystem>
#include <string>

#include "platform/screen.h"

namespace vord::platform {

// Writes RenderRgb's picture to `path` as an RGB PNG file. On failure returns
// false and, when `error` is given, stores the reason there.
bool WritePng(const Screen& screen, const std::filesystem::path& path,
              std::string* error = nullptr);

}  // namespace vord::platform
