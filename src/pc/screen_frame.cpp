/*
 * Builds the fixed-size RGB frame: it is cleared to black, the rendered screen is copied in row by
 * row, and the cursor is painted last so that it lies over the picture. The copy and the cursor
 * take their vertical offset from the same helper, which keeps them aligned in both modes. The
 * cursor can also be added later to a frame composed without it.
 */
#include "pc/screen_frame.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "pc/screen_rgb.h"

namespace vord::platform {
namespace {

constexpr std::size_t kFrameRowBytes = static_cast<std::size_t>(kFrameWidth) * kFrameBytesPerPixel;

int FrameTop(const Screen& screen) {
  return screen.mode() == ScreenMode::kText ? kTextScreenTop : 0;
}

}  // namespace

FrameRect FrameCursorRect(const Screen& screen) {
  const int row = std::clamp(screen.cursor_row(), 1, screen.rows());
  const int column = std::clamp(screen.cursor_column(), 1, screen.columns());
  // In text mode, row 25, column 80 gives x = 632 and y = 40 + 384 + 13 = 437, two pixel rows
  // high.
  return FrameRect{(column - 1) * kGlyphWidth,
                   FrameTop(screen) + (row - 1) * kGlyphHeight + kCursorFirstRow, kGlyphWidth,
                   kCursorLastRow - kCursorFirstRow + 1};
}

namespace {

void DrawCursor(const Screen& screen, std::vector<std::uint8_t>* frame) {
  const int row = std::clamp(screen.cursor_row(), 1, screen.rows());
  const int column = std::clamp(screen.cursor_column(), 1, screen.columns());
  const int colour = screen.mode() == ScreenMode::kText ? screen.CellAt(row, column).foreground
                                                        : screen.foreground();
  // The mask keeps the index inside the 16 palette entries.
  const Rgb rgb = kPalette[static_cast<std::size_t>(colour & 15)];
  const FrameRect cursor = FrameCursorRect(screen);
  for (int y = cursor.y; y < cursor.y + cursor.height; ++y) {
    std::uint8_t* pixel = frame->data() + static_cast<std::size_t>(y) * kFrameRowBytes +
                          static_cast<std::size_t>(cursor.x) * kFrameBytesPerPixel;
    for (int x = 0; x < cursor.width; ++x) {
      *pixel++ = rgb.r;
      *pixel++ = rgb.g;
      *pixel++ = rgb.b;
    }
  }
}

}  // namespace

void DrawFrameCursor(const Screen& screen, std::vector<std::uint8_t>* frame) {
  // The drawing loop writes through a raw pointer, so a frame shorter than a full picture is left
  // untouched.
  if (!screen.cursor_visible() || frame->size() < kFrameRowBytes * kFrameHeight) return;
  DrawCursor(screen, frame);
}

void ComposeFrame(const Screen& screen, bool cursor_lit, std::vector<std::uint8_t>* frame) {
  // Every byte is reset, so the bands stay black and no earlier cursor survives.
  frame->assign(kFrameRowBytes * kFrameHeight, 0);
  int width_px = 0;
  int height_px = 0;
  const std::vector<std::uint8_t> rgb = RenderRgb(screen, &width_px, &height_px);
  const int top_px = FrameTop(screen);
  const int copy_width_px = std::clamp(width_px, 0, kFrameWidth);
  const int copy_height_px = std::clamp(height_px, 0, kFrameHeight - top_px);
  // The source stride uses the unclamped width, so a wider picture would be cropped on the right
  // without shearing its rows.
  const std::size_t source_row_bytes = static_cast<std::size_t>(width_px) * kFrameBytesPerPixel;
  if (copy_width_px > 0 &&
      rgb.size() >= source_row_bytes * static_cast<std::size_t>(copy_height_px)) {
    for (int y = 0; y < copy_height_px; ++y) {
      std::memcpy(frame->data() + static_cast<std::size_t>(top_px + y) * kFrameRowBytes,
                  rgb.data() + static_cast<std::size_t>(y) * source_row_bytes,
                  static_cast<std::size_t>(copy_width_px) * kFrameBytesPerPixel);
    }
  }
  if (cursor_lit) DrawFrameCursor(screen, frame);
}

}  // namespace vord::platform
