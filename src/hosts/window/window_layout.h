// Where the 640 x 480 frame sits in a window of any size, and which window
// pixels a frame rectangle covers. No SDL here.
#pragma once

#include "io/settings.h"
#include "pc/aside_text.h"
#include "pc/screen_frame.h"

namespace vord::platform::window {

// A rectangle of window pixels.
struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The frame's place in a window of `width_px` x `height_px`: centred, scaled
// by the largest whole factor that fits (kWhole; a window smaller than the
// frame falls back to the kSmooth fit), or by the largest factor of any size
// that keeps 4:3 (kSmooth). Empty for a window without pixels.
WindowRect FrameInWindow(int width_px, int height_px, Scaling scaling);

// The window pixels that show `frame_rect` of the frame placed at `place`,
// widened by `margin_px` window pixels on each side (for the smooth filter,
// whose pixels draw on their neighbours) and clipped to `place`.
WindowRect WindowPixelsOf(const FrameRect& frame_rect, const WindowRect& place, int margin_px);

// The strip beside the frame for the lines shown beside the PC screen, in
// the PC's 8 x 16 cells at the frame's own scale: in the band below the
// frame when it has a row to spare after a half-row gap, else in the band to
// its right when that holds kAsideMinimumColumns; else empty.
struct WindowAside {
  int x_px = 0;  // the strip's first cell, top left
  int y_px = 0;
  int cell_width_px = 0;
  int cell_height_px = 0;
  AsideRegion cells;  // from row 0, column 0; zero width when there is no room
};
inline constexpr int kAsideMinimumColumns = 24;

WindowAside AsideInWindow(const WindowRect& place, int width_px, int height_px);

// How much taller a window must grow, the frame staying centred, for `rows`
// rows below the frame at its scale.
int AsideGrowthPx(const WindowRect& place, int rows);

}  // namespace vord::platform::window
