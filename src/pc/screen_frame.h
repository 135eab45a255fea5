// The picture the pixel hosts (the window, the web page) show: one 640 x 480
// frame for both screen modes, so the picture keeps its 4:3 shape and size
// when the program switches.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/screen.h"
#include "pc/screen_geometry.h"

namespace vord::platform {

inline constexpr int kFrameWidth = kGraphicsWidth;    // 640
inline constexpr int kFrameHeight = kGraphicsHeight;  // 480
inline constexpr int kFrameBytesPerPixel = 3;         // R, G, B
// The 640 x 400 text screen sits in the middle of the frame, with black bands
// of 40 pixel rows above and below.
inline constexpr int kTextScreenHeight = kTextRows * kGlyphHeight;             // 400
inline constexpr int kTextScreenTop = (kFrameHeight - kTextScreenHeight) / 2;  // 40

// The PC's underline cursor: pixel rows 13 and 14 of the 16 of its cell.
inline constexpr int kCursorFirstRow = 13;
inline constexpr int kCursorLastRow = 14;
// The cursor shows and hides every 8 frames of the PC's 70 Hz display.
inline constexpr int kCursorBlinkHalfPeriodMs = 114;

// Paints the frame (kFrameWidth x kFrameHeight, RGB, rows top first) of
// `screen` into `frame`, resizing it as needed. With `cursor_lit` and the
// screen's cursor visible, the underline cursor is drawn in its cell: in the
// cell's foreground colour in text mode, in the current colour in graphics
// mode.
void ComposeFrame(const Screen& screen, bool cursor_lit, std::vector<std::uint8_t>* frame);

// A rectangle of frame pixels.
struct FrameRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The frame pixels that DrawFrameCursor paints: the cursor's cell, its pixel
// rows kCursorFirstRow to kCursorLastRow (whether or not the cursor shows).
FrameRect FrameCursorRect(const Screen& screen);

// Draws the lit underline cursor into a frame that ComposeFrame painted
// without it (nothing when the screen's cursor is hidden).
void DrawFrameCursor(const Screen& screen, std::vector<std::uint8_t>* frame);

}  // namespace vord::platform
