/*
 * Pure geometry that places the 4:3 frame, a part of it, or the strip beside it in window pixels.
 * FrameInWindow comes first: the rectangle it returns is the `place` the other functions take, and
 * they derive their scale from its size. Nothing is kept between calls, so a result holds only for
 * the window size it was computed from.
 */
#include "hosts/window/window_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace vord::platform::window {

WindowRect FrameInWindow(int width_px, int height_px, Scaling scaling) {
  if (width_px <= 0 || height_px <= 0) return {};
  const int whole = std::min(width_px / kFrameWidth, height_px / kFrameHeight);
  int shown_width = 0;
  int shown_height = 0;
  // A 1500 x 1000 window gives min(2, 2) = 2, so 1280 x 960 at (110, 20). When either side is
  // shorter than the frame's, `whole` is 0 and the frame shrinks to fit instead.
  if (scaling == Scaling::kWhole && whole >= 1) {
    shown_width = kFrameWidth * whole;
    shown_height = kFrameHeight * whole;
  } else if (static_cast<long long>(width_px) * kFrameHeight <=
             static_cast<long long>(height_px) * kFrameWidth) {
    // Narrower than 4:3: the width decides.
    shown_width = width_px;
    shown_height = std::max(1, static_cast<int>(std::lround(static_cast<double>(width_px) *
                                                            kFrameHeight / kFrameWidth)));
  } else {
    shown_height = height_px;
    shown_width = std::max(1, static_cast<int>(std::lround(static_cast<double>(height_px) *
                                                           kFrameWidth / kFrameHeight)));
  }
  shown_width = std::min(shown_width, width_px);
  shown_height = std::min(shown_height, height_px);
  return WindowRect{(width_px - shown_width) / 2, (height_px - shown_height) / 2, shown_width,
                    shown_height};
}

WindowRect WindowPixelsOf(const FrameRect& frame_rect, const WindowRect& place, int margin_px) {
  if (place.width <= 0 || place.height <= 0) return {};
  // Frame pixel x covers window pixels [x * w / 640, (x + 1) * w / 640).
  const auto window_x = [&place](long long x) {
    return place.x + static_cast<int>(x * place.width / kFrameWidth);
  };
  const auto window_y = [&place](long long y) {
    return place.y + static_cast<int>(y * place.height / kFrameHeight);
  };
  const int left = std::max(place.x, window_x(frame_rect.x) - margin_px);
  const int top = std::max(place.y, window_y(frame_rect.y) - margin_px);
  // The extra 1 takes in a pixel the floor division cuts off: at 800 wide, frame columns 1 and 2
  // end at 3 * 800 / 640 = 3.75, floored to 3, and the exclusive edge would miss pixel 3.
  const int right =
      std::min(place.x + place.width, window_x(frame_rect.x + frame_rect.width) + 1 + margin_px);
  const int bottom =
      std::min(place.y + place.height, window_y(frame_rect.y + frame_rect.height) + 1 + margin_px);
  if (right <= left || bottom <= top) return {};
  return WindowRect{left, top, right - left, bottom - top};
}

namespace {

// The frame's scale for the strip's cells: whole, at least 1.
int AsideScale(const WindowRect& place) {
  return std::max(1, place.width / kFrameWidth);
}

}  // namespace

WindowAside AsideInWindow(const WindowRect& place, int width_px, int height_px) {
  WindowAside aside;
  if (place.width <= 0 || place.height <= 0) return aside;
  const int scale = AsideScale(place);
  aside.cell_width_px = kGlyphWidth * scale;
  aside.cell_height_px = kGlyphHeight * scale;
  const int gap_px = aside.cell_height_px / 2;
  // What is left under the frame once half a row separates them: at scale 2 a cell is 16 x 32 and
  // the gap 16, so 48 spare pixels make one row.
  const int below_px = height_px - (place.y + place.height) - gap_px;
  if (below_px >= aside.cell_height_px) {
    aside.x_px = place.x;
    aside.y_px = place.y + place.height + gap_px;
    aside.cells =
        AsideRegion{0, 0, place.width / aside.cell_width_px, below_px / aside.cell_height_px};
    return aside;
  }
  const int right_px = width_px - (place.x + place.width) - aside.cell_width_px;
  if (right_px >= kAsideMinimumColumns * aside.cell_width_px) {
    aside.x_px = place.x + place.width + aside.cell_width_px;
    aside.y_px = place.y;
    aside.cells =
        AsideRegion{0, 0, right_px / aside.cell_width_px, place.height / aside.cell_height_px};
  }
  return aside;
}

int AsideGrowthPx(const WindowRect& place, int rows) {
  const int cell_height_px = kGlyphHeight * AsideScale(place);
  // Doubled because a centred frame gets only half of the growth below it: three rows at scale 2
  // need 16 + 96 = 112 pixels, so the window grows by 224.
  return 2 * (rows * cell_height_px + cell_height_px / 2);
}

}  // namespace vord::platform::window
