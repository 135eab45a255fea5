// The 8 x 16 bitmap font of the emulated PC: every code page 437 glyph, built
// from a freely licensed font (Terminus, SIL Open Font License 1.1) when the
// project is built.
#pragma once

#include <cstdint>

#include "pc/screen_geometry.h"

namespace vord::platform {

inline constexpr int kFontGlyphs = 256;

// Glyph c occupies bytes 16c .. 16c + 15, its top row first; in each row byte
// the most significant bit is the leftmost pixel.
extern const std::uint8_t kFont8x16[kFontGlyphs * kGlyphHeight];

// Row `row` (0 at the top, 0-15) of the glyph of `character`.
[[nodiscard]] inline std::uint8_t GlyphRow(std::uint8_t character, int row) {
  return kFont8x16[character * kGlyphHeight + row];
}

}  // namespace vord::platform
