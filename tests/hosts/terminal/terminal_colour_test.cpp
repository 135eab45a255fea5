// The terminal host's pure parts: the PC palette at each colour depth, typed
// characters as keys, screen cells as terminal cells, the enlarge request and
// the halving of graphics cells for the symbol renderer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/colour_mapping.h"
#include "hosts/terminal/key_translation.h"
#include "hosts/terminal/size_request.h"
#include "hosts/terminal/symbol_renderer.h"
#include "hosts/terminal/terminal_cell.h"
#include "pc/keys.h"
#include "pc/screen.h"
#include "pc/screen_geometry.h"

namespace vord::platform::terminal {
namespace {

TEST(TerminalColourTest, EveryPcColourHasItsNearest256Entry) {
  // Cube entries are 16 + 36 r + 6 g + b over the levels 0, 95, 135, 175,
  // 215, 255; the greys 232-255 are 8 + 10 i.
  const int kExpected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                             240, 63, 83, 87, 203, 207, 227, 231};
  // Blue, 0x0000AA, has 170 in its blue channel; the nearest level is 175, the fourth, so its
  // entry is 16 + 3 = 19. Entry 248 is a grey of 8 + 10 * 16 = 168, closer to 170 than the cube's
  // 175.
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(Nearest256(kPalette[static_cast<std::size_t>(pc)]), kExpected[pc]) << "PC " << pc;
  }
}

// Checks the way back from the entry to its colour. The bound of 10 is tight: yellow's blue
// channel is 85, and the nearest cube level is 95.
TEST(TerminalColourTest, The256ColourApproximationIsCloseOnEveryChannel) {
  for (int pc = 0; pc < 16; ++pc) {
    const Rgb want = kPalette[static_cast<std::size_t>(pc)];
    const Rgb got = Xterm256Colour(Nearest256(want));
    EXPECT_LE(std::abs(want.r - got.r), 10) << "PC " << pc;
    EXPECT_LE(std::abs(want.g - got.g), 10) << "PC " << pc;
    EXPECT_LE(std::abs(want.b - got.b), 10) << "PC " << pc;
  }
}

// The PC numbers have blue in bit 0 and red in bit 2, ANSI the other way round, so those two bits
// change places while green and brightness stay. PC 3 (011) becomes 6 (110) and 14 (1110) becomes
// 11 (1011); 5 and 7 are the same both ways.
TEST(TerminalColourTest, PcColoursMapToTheirAnsiCounterparts) {
  const struct {
    int pc;
    int ansi;
  } kCases[] = {{0, 0}, {1, 4},  {2, 2},   {3, 6},   {4, 1},  {5, 5},   {6, 3},   {7, 7},
                {8, 8}, {9, 12}, {10, 10}, {11, 14}, {12, 9}, {13, 13}, {14, 11}, {15, 15}};
  for (const auto& c : kCases) EXPECT_EQ(AnsiForPc(c.pc), c.ansi) << "PC " << c.pc;
}

// What the number means depends on the depth: packed RGB for direct colour, a table index
// otherwise. With eight colours brightness has to come from bold: yellow is ANSI 11, which becomes
// 3 with bold set. A background has no such help, so yellow falls back to plain 3 there.
TEST(TerminalColourTest, ColoursAtEachDepth) {
  const struct {
    const char* name;
    TerminalColour got;
    TerminalColour want;
  } kCases[] = {
      {"direct blue", ForegroundFor(ColourDepth::kDirect, kBlue), {0x0000AA, false}},
      {"direct black avoids the ANSI numbers",
       BackgroundFor(ColourDepth::kDirect, kBlack),
       {0x010101, false}},
      {"direct yellow", ForegroundFor(ColourDepth::kDirect, kYellow), {0xFFFF55, false}},
      {"256 cyan background", BackgroundFor(ColourDepth::kIndexed256, kCyan), {37, false}},
      {"16 brown", ForegroundFor(ColourDepth::kAnsi16, 6), {3, false}},
      {"16 yellow", ForegroundFor(ColourDepth::kAnsi16, kYellow), {11, false}},
      {"8 yellow is bold brown", ForegroundFor(ColourDepth::kAnsi8, kYellow), {3, true}},
      {"8 bright white is bold white", ForegroundFor(ColourDepth::kAnsi8, kBrightWhite), {7, true}},
      {"8 white is plain", ForegroundFor(ColourDepth::kAnsi8, kWhite), {7, false}},
      {"8 background never bold", BackgroundFor(ColourDepth::kAnsi8, kYellow), {3, false}},
      {"out of range is clamped", ForegroundFor(ColourDepth::kAnsi16, 99), {15, false}},
      {"monochrome", ForegroundFor(ColourDepth::kNone, kYellow), {0, false}},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.got, c.want) << c.name;
}

// Counts between the steps go down to the next depth that fits, so 88 colours are treated as 16.
// At 256 the second argument makes no difference, and a negative count is the same as no colour.
TEST(TerminalColourTest, DepthFromWhatTheTerminalReports) {
  EXPECT_EQ(ColourDepthFor(0x1000000, true), ColourDepth::kDirect);
  EXPECT_EQ(ColourDepthFor(256, true), ColourDepth::kIndexed256);
  EXPECT_EQ(ColourDepthFor(256, false), ColourDepth::kIndexed256);
  EXPECT_EQ(ColourDepthFor(88, false), ColourDepth::kAnsi16);
  EXPECT_EQ(ColourDepthFor(16, false), ColourDepth::kAnsi16);
  EXPECT_EQ(ColourDepthFor(8, false), ColourDepth::kAnsi8);
  EXPECT_EQ(ColourDepthFor(0, false), ColourDepth::kNone);
  EXPECT_EQ(ColourDepthFor(-1, false), ColourDepth::kNone);
}

// Terminals differ in what Enter and Backspace send, so both forms of each give the same key. A
// character with no place in code page 437, such as the euro sign, gives no key rather than a
// wrong one.
TEST(TerminalKeyTest, TypedCharactersBecomeKeys) {
  const struct {
    char32_t typed;
    std::optional<Key> key;
  } kCases[] = {
      {U'\r', CharKey(kEnter)},    {U'\n', CharKey(kEnter)},      {0x7F, CharKey(kBackspace)},
      {0x08, CharKey(kBackspace)}, {0x1B, CharKey(kEscape)},      {U'\t', CharKey(kTab)},
      {0x01, CharKey(1)},          {U'a', CharKey('a')},          {U'~', CharKey('~')},
      {U'\u03A9', CharKey(234)},   {U'\u00E9', CharKey(130)},     {U'\u2554', CharKey(201)},
      {U'\u20AC', std::nullopt},   {U'\U0001F600', std::nullopt}, {0, std::nullopt},
      {U'\u00B5', CharKey(230)},   {U'\u03BC', CharKey(230)},  // micro sign, Greek mu
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(KeyForCharacter(c.typed), c.key) << "U+" << std::hex << static_cast<int>(c.typed);
  }
}

TEST(TerminalCellTest, TextCellsShowCp437AsUnicodeInTheirColours) {
  const TerminalCell corner =
      TerminalCellForText(ColourDepth::kIndexed256, TextCell{201, kYellow, kBlue});
  EXPECT_EQ(corner.character, U'\u2554');
  // The same entries the nearest-colour table gives for yellow and blue, 227 and 19.
  EXPECT_EQ(corner.foreground.number, 227);
  EXPECT_EQ(corner.background.number, 19);
  // Backgrounds 8-15 show as that number minus 8.
  const TerminalCell ohm = TerminalCellForText(ColourDepth::kAnsi16, TextCell{234, 15, 9});
  EXPECT_EQ(ohm.character, U'\u03A9');
  EXPECT_EQ(ohm.background.number, AnsiForPc(kBlue));
  // A graphics text cell is its character in its colour on black.
  const TerminalCell label = TerminalCellForGraphicsText(
      ColourDepth::kDirect, GraphicsTextCell{true, 'R', static_cast<std::uint8_t>(kYellow)});
  EXPECT_EQ(label.character, U'R');
  EXPECT_EQ(label.foreground.number, 0xFFFF55);
  // Black becomes 0x010101 here for the same reason as for a plain direct background.
  EXPECT_EQ(label.background.number, 0x010101);
}

TEST(TerminalCellTest, TheTextFrameHoldsEveryCellInRowOrder) {
  Screen screen;
  screen.SetTextMode();
  screen.SetColours(kYellow, kBlue);
  // Row and column count from 1, so this is the last cell of the screen and must end up as the
  // last one in the frame.
  screen.Locate(25, 80);
  screen.PutCharacter(188);
  TerminalFrame frame;
  // The frame is passed in empty; building it also gives it its size.
  BuildTextFrame(screen, ColourDepth::kAnsi16, &frame);
  ASSERT_EQ(frame.size(), static_cast<std::size_t>(kTextRows * kTextColumns));
  EXPECT_EQ(frame.back().character, U'\u255D');
  // Yellow is PC colour 14, which is ANSI 11.
  EXPECT_EQ(frame.back().foreground.number, 11);
  EXPECT_EQ(frame.front().character, U' ');
}

// An exact match fits, but both dimensions must be large enough: 79 x 60 fails on its width
// however many rows it has.
TEST(TerminalSizeTest, NeedsAreTheScreenSizes) {
  EXPECT_EQ(NeededSize(ScreenMode::kText), (TerminalSize{80, 25}));
  EXPECT_EQ(NeededSize(ScreenMode::kGraphics), (TerminalSize{80, 30}));
  EXPECT_TRUE(Fits(TerminalSize{80, 25}, NeededSize(ScreenMode::kText)));
  EXPECT_FALSE(Fits(TerminalSize{80, 25}, NeededSize(ScreenMode::kGraphics)));
  EXPECT_FALSE(Fits(TerminalSize{79, 60}, NeededSize(ScreenMode::kText)));
}

TEST(TerminalSizeTest, TheRequestIsBrokenToTheTerminalsWidth) {
  // Lines break at spaces when the next word would pass the width: the first line has 39
  // characters, and " 80" would make 42 in a 40-column terminal. A word longer than the line is
  // cut, so at width 6 "enlarge" becomes "enlarg" and "e". Lines beyond the terminal's height are
  // dropped, and a size of zero gives none.
  const struct {
    TerminalSize have;
    TerminalSize needed;
    std::vector<std::string> lines;
  } kCases[] = {
      {{40, 10},
       {80, 25},
       {"Please enlarge the terminal to at least", "80 x 25 (now 40 x 10), or press Ctrl+C",
        "to quit"}},
      {{79, 40},
       {80, 30},
       {"Please enlarge the terminal to at least 80 x 30 (now 79 x 40), or press Ctrl+C",
        "to quit"}},
      {{6, 3}, {80, 25}, {"Please", "enlarg", "e the"}},
      {{0, 0}, {80, 25}, {}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EnlargeRequest(c.have, c.needed), c.lines) << c.have.columns << " x " << c.have.rows;
  }
}

// Each dimension is the larger of what is there and what is needed, so the request never shrinks
// the window. The sequence names rows before columns: 120 x 24 with a need of 80 x 30 asks for
// 30;120.
TEST(TerminalSizeTest, TheResizeRequestKeepsALargerDimension) {
  EXPECT_EQ(ResizeRequest({80, 24}, {80, 25}), "\x1b[8;25;80t");
  EXPECT_EQ(ResizeRequest({120, 24}, {80, 30}), "\x1b[8;30;120t");
  EXPECT_EQ(ResizeRequest({60, 50}, {80, 30}), "\x1b[8;50;80t");
}

// The colour of the halved picture at (x, y), as a palette entry's red.
int HalvedRed(const std::string& rgba, int x, int y) {
  // Four bytes a pixel, with red first. Only the height is halved, so a row is still the full
  // graphics width. Without the unsigned cast 0xFF could come back as -1.
  return static_cast<unsigned char>(rgba[static_cast<std::size_t>((y * kGraphicsWidth + x) * 4)]);
}

// Each halved row y stands for rows 2y and 2y + 1 of the screen. Taking just one row of each pair
// would lose one of these two lines.
TEST(GraphicsHalvingTest, OnePixelLinesSurviveOnEitherRowOfAPair) {
  Screen screen;
  screen.SetGraphicsMode();
  screen.DrawLine(0, 17, 100, 17, kBrightWhite);  // the lower row of halved row 8
  screen.DrawLine(0, 34, 100, 34, kBrightWhite);  // the upper row of halved row 17
  std::string rgba;
  HalveCellsVertically(screen, &rgba);
  ASSERT_EQ(rgba.size(), static_cast<std::size_t>(kGraphicsWidth * kGraphicsHeight / 2 * 4));
  EXPECT_EQ(HalvedRed(rgba, 50, 8), 0xFF);
  EXPECT_EQ(HalvedRed(rgba, 50, 17), 0xFF);
  // Halved row 9 covers rows 18 and 19, which the line at 17 does not touch.
  EXPECT_EQ(HalvedRed(rgba, 50, 9), 0x00);
  EXPECT_EQ(HalvedRed(rgba, 150, 8), 0x00);
  // The minority colour of a cell wins even when it is black.
  screen.FloodFill(320, 400, kBrightWhite, kBrightWhite);
  // Row 401 is the lower row of halved row 200. There black is the rarer colour in its cell and
  // must win, while row 201 below stays white.
  screen.DrawLine(200, 401, 300, 401, kBlack);
  HalveCellsVertically(screen, &rgba);
  EXPECT_EQ(HalvedRed(rgba, 250, 200), 0x00);
  EXPECT_EQ(HalvedRed(rgba, 250, 201), 0xFF);
}

// The lines are chosen to lie against cell edges, where growth has to stop.
TEST(TerminalGraphicsTest, ThickenedLinesGrowAPixelWithinTheirCell) {
  Screen screen;
  screen.SetGraphicsMode();
  screen.DrawLine(8, 3, 15, 3, kBrightWhite);    // halved row 1 of the cell at column 2
  screen.DrawLine(16, 0, 16, 15, kBrightWhite);  // the first pixel column of column 3
  std::string rgba;
  HalveCellsVertically(screen, &rgba);
  // Thickening works on the halved picture, so it comes second and is given the halved height.
  ThickenLines(kGraphicsHeight / 2, &rgba);
  EXPECT_EQ(HalvedRed(rgba, 10, 1), 0xFF);  // the line itself
  // The line at y = 3 falls in halved row 1 and grows both ways, to rows 0 and 2.
  EXPECT_EQ(HalvedRed(rgba, 10, 0), 0xFF);  // one above
  EXPECT_EQ(HalvedRed(rgba, 10, 2), 0xFF);  // one below
  EXPECT_EQ(HalvedRed(rgba, 10, 3), 0x00);  // two below stays black
  // The upright line at x = 16 grows to 17. Row 4 is used because the level line's growth does not
  // reach it.
  EXPECT_EQ(HalvedRed(rgba, 17, 4), 0xFF);  // the column one to the right
  // x = 15 is the last pixel column of the neighbouring cell. Growth across the edge would put a
  // third colour or a stray stroke into a cell that has no line there.
  EXPECT_EQ(HalvedRed(rgba, 15, 4), 0x00);  // the cell to the left keeps its ground
  // Growth is one pixel only, so the second column to the right stays black.
  EXPECT_EQ(HalvedRed(rgba, 18, 4), 0x00);
}

}  // namespace
}  // namespace vord::platform::terminal
