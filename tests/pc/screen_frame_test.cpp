// The pixel hosts' 640 x 480 frame: the text screen between black bands, the
// graphics screen as it is, and the underline cursor in its cell.
#include "pc/screen_frame.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/screen.h"
#include "pc/screen_rgb.h"

namespace vord::platform {
namespace {

// Bytes in one row of the frame, with no padding between rows; times kFrameHeight it gives the
// size a composed frame must have.
constexpr std::size_t kRowBytes = static_cast<std::size_t>(kFrameWidth) * kFrameBytesPerPixel;

// The colour at (x, y) of an RGB picture `width` pixels wide, as 0xRRGGBB.
std::uint32_t At(const std::vector<std::uint8_t>& rgb, int width, int x, int y) {
  // The width is a parameter because the same function reads both the composed frame and the
  // rendered text picture. It has to be the width of the buffer passed in, or the rows would be
  // skewed.
  const std::size_t i =
      (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * kFrameBytesPerPixel;
  return (std::uint32_t{rgb[i]} << 16U) | (std::uint32_t{rgb[i + 1]} << 8U) | rgb[i + 2];
}

// Packs a palette entry in the same byte order as At, so the two results can be compared directly.
std::uint32_t Colour(int palette_number) {
  const Rgb rgb = kPalette[static_cast<std::size_t>(palette_number)];
  return (std::uint32_t{rgb.r} << 16U) | (std::uint32_t{rgb.g} << 8U) | rgb.b;
}

// A text screen cleared to cyan with a few coloured characters.
Screen TextScreen() {
  Screen screen;
  screen.SetTextMode();
  // Clear fills the screen with the current colours, so they must be set before it.
  screen.SetColours(kBrightWhite, kCyan);
  screen.Clear();
  screen.Locate(1, 1);
  screen.Write("VORD");
  // These colours are still current when the screen is returned, and the last-cell test relies on
  // that: its X comes out yellow. The ten digits fill columns 70 to 79 and leave column 80 free
  // for it.
  screen.SetColours(kYellow, kBlue);
  screen.Locate(25, 70);
  screen.Write("0123456789");
  return screen;
}

TEST(WindowFrame, TextScreenSitsBetweenBlackBands) {
  const Screen screen = TextScreen();
  std::vector<std::uint8_t> frame;
  ComposeFrame(screen, false, &frame);
  ASSERT_EQ(frame.size(), kRowBytes * kFrameHeight);

  int width = 0;
  int height = 0;
  const std::vector<std::uint8_t> text = RenderRgb(screen, &width, &height);
  ASSERT_EQ(width, kFrameWidth);
  ASSERT_EQ(height, kTextScreenHeight);
  for (int y = 0; y < kFrameHeight; ++y) {
    // A row inside a band must be black. Any other row y must equal row y - kTextScreenTop of the
    // rendered text, and that difference is used only outside the bands, where it is a valid row.
    const bool band = y < kTextScreenTop || y >= kTextScreenTop + kTextScreenHeight;
    for (int x = 0; x < kFrameWidth; ++x) {
      const std::uint32_t expected = band ? 0 : At(text, width, x, y - kTextScreenTop);
      ASSERT_EQ(At(frame, kFrameWidth, x, y), expected) << "at " << x << ", " << y;
    }
  }
}

TEST(WindowFrame, GraphicsScreenFillsTheFrame) {
  Screen screen;
  screen.SetGraphicsMode();
  // The box runs along the outermost pixels, so a frame that was shifted or cut off would lose
  // part of it. Row 30 is the bottom row of the text grid, y 464 to 479.
  screen.DrawBox(0, 0, 639, 479, kYellow);
  screen.FloodFill(320, 240, kBlue, kYellow);
  screen.Locate(30, 1);
  screen.Write("Do you wish");
  std::vector<std::uint8_t> frame;
  ComposeFrame(screen, false, &frame);

  int width = 0;
  int height = 0;
  const std::vector<std::uint8_t> pixels = RenderRgb(screen, &width, &height);
  ASSERT_EQ(width, kFrameWidth);
  ASSERT_EQ(height, kFrameHeight);
  EXPECT_EQ(frame, pixels);
}

TEST(WindowFrame, CursorIsAnUnderlineInTheCellsForeground) {
  Screen screen = TextScreen();
  // The cell under the cursor gets colours different from the rest of the screen, so the underline
  // must take its colour from the cell. Writing the blank moves the cursor on to column 27, hence
  // the second Locate.
  screen.SetColours(kBrightWhite, kBlue);
  screen.Locate(7, 26);
  screen.Write(" ");
  screen.Locate(7, 26);
  screen.SetCursorVisible(true);

  std::vector<std::uint8_t> plain;
  ComposeFrame(screen, false, &plain);
  std::vector<std::uint8_t> lit;
  ComposeFrame(screen, true, &lit);

  // Rows and columns count from 1, so column 26 starts at x = 25 * 8 = 200 and row 7 lies 6 * 16 =
  // 96 pixels below the top of the text.
  const int left = 25 * kGlyphWidth;
  const int top = kTextScreenTop + 6 * kGlyphHeight;
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      const bool in_cursor = x >= left && x < left + kGlyphWidth && y >= top + kCursorFirstRow &&
                             y <= top + kCursorLastRow;
      // Outside the underline the lit frame must match the plain one pixel for pixel, so drawing
      // the cursor may not disturb its surroundings.
      const std::uint32_t expected =
          in_cursor ? Colour(kBrightWhite) : At(plain, kFrameWidth, x, y);
      ASSERT_EQ(At(lit, kFrameWidth, x, y), expected) << "at " << x << ", " << y;
    }
  }
}

TEST(WindowFrame, CursorShowsOnlyWhenVisibleAndLit) {
  Screen screen = TextScreen();
  std::vector<std::uint8_t> plain;
  ComposeFrame(screen, false, &plain);

  std::vector<std::uint8_t> frame;
  // The same vector is passed to both calls below, so composing a frame must replace the old
  // contents and not add to them.
  ComposeFrame(screen, true, &frame);
  EXPECT_EQ(frame, plain) << "a hidden cursor was drawn";

  screen.SetCursorVisible(true);
  ComposeFrame(screen, false, &frame);
  EXPECT_EQ(frame, plain) << "a dark cursor was drawn";
}

// The last cell of either screen: the cursor stays inside the frame, in the
// right place, in text mode in the cell's colour, in graphics mode in the
// current colour.
TEST(WindowFrame, CursorInTheLastCell) {
  // One case for each mode: the last row of its grid, the y at which its picture starts in the
  // frame, and the colour expected for the cursor.
  struct Case {
    ScreenMode mode;
    int row;
    int top;
    int colour;
  };
  const Case cases[] = {
      {ScreenMode::kText, 25, kTextScreenTop, kYellow},
      {ScreenMode::kGraphics, 30, 0, kCyan},
  };
  for (const Case& c : cases) {
    Screen screen;
    if (c.mode == ScreenMode::kText) {
      screen = TextScreen();
      screen.Locate(25, 80);
      screen.Write("X");
    } else {
      screen.SetGraphicsMode();
      // Set after the mode change because entering graphics mode resets the current colour.
      // Nothing is written in the cell, so the cursor can take its colour only from here.
      screen.SetColour(kCyan);
    }
    screen.Locate(c.row, 80);
    screen.SetCursorVisible(true);
    std::vector<std::uint8_t> frame;
    ComposeFrame(screen, true, &frame);
    ASSERT_EQ(frame.size(), kRowBytes * kFrameHeight);
    // Row 25 starts 384 pixels below the top of the text and row 30 at y = 464. The pixels checked
    // are at x = 639 and x = 632, the right and left edges of column 80.
    const int y = c.top + (c.row - 1) * kGlyphHeight;
    EXPECT_EQ(At(frame, kFrameWidth, 639, y + kCursorFirstRow), Colour(c.colour));
    EXPECT_EQ(At(frame, kFrameWidth, 632, y + kCursorLastRow), Colour(c.colour));
    // The row just below the underline must not have its colour, which relies on the underline
    // ending above the last row of the cell.
    EXPECT_NE(At(frame, kFrameWidth, 639, y + kCursorLastRow + 1), Colour(c.colour));
  }
}

}  // namespace
}  // namespace vord::platform
