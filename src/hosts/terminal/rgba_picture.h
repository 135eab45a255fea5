// The RGBA pictures handed to chafa: 4 bytes a pixel (red, green, blue,
// alpha), rows of kGraphicsWidth pixels, top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/screen_geometry.h"

namespace vord::platform::terminal {

inline constexpr int kRgbaBytesPerPixel = 4;

// Stores palette colour `colour` (0-15) with `alpha` at byte `at`.
inline void PutRgba(std::string* rgba, std::size_t at, int colour, std::uint8_t alpha) {
  const Rgb rgb = kPalette[static_cast<std::size_t>(colour & 15)];
  (*rgba)[at] = static_cast<char>(rgb.r);
  (*rgba)[at + 1] = static_cast<char>(rgb.g);
  (*rgba)[at + 2] = static_cast<char>(rgb.b);
  (*rgba)[at + 3] = static_cast<char>(alpha);
}

}  // namespace vord::platform::terminal
