// The PC's font as the programs draw it, for the end-to-end tests that read
// text back from a window's pixels: one line a glyph, its code then its 16
// rows as two hex digits each (the leftmost pixel the top bit).
#include <cstdio>

#include "pc/font.h"

int main() {
  for (int glyph = 0; glyph < vord::platform::kFontGlyphs; ++glyph) {
    std::printf("%d", glyph);
    for (int row = 0; row < vord::platform::kGlyphHeight; ++row) {
      std::printf(" %02x", vord::platform::GlyphRow(static_cast<std::uint8_t>(glyph), row));
    }
    std::printf("\n");
  }
  return 0;
}
