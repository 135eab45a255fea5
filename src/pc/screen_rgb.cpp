/*
 * Turns the screen model into a newly allocated RGB picture whose size depends on the mode.
 * Graphics pixels map one to one through the palette, while text cells are expanded glyph by
 * glyph. Both paths write at offsets computed from the fixed sizes, so the buffer has to be at
 * full size before either runs.
 */
#include "pc/screen_rgb.h"

#include <cstddef>

#include "pc/font.h"

namespace vord::platform {
namespace {

constexpr int kBytesPerPixel = 3;
constexpr int kTextWidthPx = kTextColumns * kGlyphWidth;  // 640
constexpr int kTextHeightPx = kTextRows * kGlyphHeight;   // 400

// Only the low four bits of the colour count, so 17 draws as 1.
void PutRgb(std::uint8_t* out, int colour) {
  const Rgb& rgb = kPalette[static_cast<std::size_t>(colour & 15)];
  out[0] = rgb.r;
  out[1] = rgb.g;
  out[2] = rgb.b;
}

void RenderGraphics(const Screen& screen, std::vector<std::uint8_t>& rgb) {
  const std::uint8_t* pixels = screen.pixels();
  for (int i = 0; i < kGraphicsWidth * kGraphicsHeight; ++i) {
    PutRgb(rgb.data() + static_cast<std::ptrdiff_t>(i) * kBytesPerPixel, pixels[i]);
  }
}

void RenderText(const Screen& screen, std::vector<std::uint8_t>& rgb) {
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      const TextCell& cell = screen.CellAt(row, column);
      for (int glyph_row = 0; glyph_row < kGlyphHeight; ++glyph_row) {
        const std::uint8_t bits = GlyphRow(cell.character, glyph_row);
        const int y = (row - 1) * kGlyphHeight + glyph_row;
        for (int bit = 0; bit < kGlyphWidth; ++bit) {
          const int x = (column - 1) * kGlyphWidth + bit;
          // The highest bit is the leftmost pixel: a row of 0x80 has ink only at bit 0, where the
          // shift is 7.
          const bool ink = ((bits >> (kGlyphWidth - 1 - bit)) & 1) != 0;
          PutRgb(rgb.data() + (static_cast<std::ptrdiff_t>(y) * kTextWidthPx + x) * kBytesPerPixel,
                 ink ? cell.foreground : cell.background);
        }
      }
    }
  }
}

}  // namespace

std::vector<std::uint8_t> RenderRgb(const Screen& screen, int* width, int* height) {
  const bool graphics = screen.mode() == ScreenMode::kGraphics;
  const int w = graphics ? kGraphicsWidth : kTextWidthPx;
  const int h = graphics ? kGraphicsHeight : kTextHeightPx;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * kBytesPerPixel, 0);
  if (graphics) {
    RenderGraphics(screen, rgb);
  } else {
    RenderText(screen, rgb);
  }
  // Either pointer may be null when the caller does not need that measure.
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  return rgb;
}

}  // namespace vord::platform
