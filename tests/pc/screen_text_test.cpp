// The text side of the screen model: writing, wrapping, scrolling, the last
// row that never scrolls, colours, the graphics text grid and UTF-8 rows.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "pc/font.h"
#include "pc/screen.h"

namespace vord::platform {
namespace {

// Marks every row of the scrolling area with its own letter so that a scroll
// shows as a shifted letter.
void MarkRows(Screen& screen, int last_row) {
  // Row 1 gets 'a' and row 24 gets 'x'. On the graphics grid, rows 27 to 29 get the characters
  // that follow 'z' in ASCII. One character in column 1 needs no wrap, so marking the rows does
  // not scroll them.
  for (int row = 1; row <= last_row; ++row) {
    screen.Locate(row, 1);
    screen.Write(std::string(1, static_cast<char>('a' + row - 1)));
  }
}

// One write and its expected outcome. The cases below fill the fields by position, so a field
// added in the middle shifts the values of every case.
struct WriteCase {
  const char* name;
  ScreenMode mode;
  int row;
  int column;
  std::string text;
  bool newline;
  int expected_row;
  int expected_column;
  // Where the text's first and last characters land.
  int first_row;
  int first_column;
  int last_row;
  int last_column;
  bool scrolled;  // row 1 then holds what row 2 held
};

// Test listings name a case, not its bytes.
void PrintTo(const WriteCase& write_case, std::ostream* out) {
  *out << write_case.name;
}

class WriteRules : public ::testing::TestWithParam<WriteCase> {};

// Text that does not fit in the rest of the row moves as a whole to the next one: "ABC" at column
// 79 starts again at column 1 and leaves the cursor at column 4. Text ending exactly in column 80
// wraps the cursor at once, and a newline after that adds no further row. The row above the last
// one scrolls, while the last row sends the cursor back to column 1 or holds it in column 80.
TEST_P(WriteRules, PlacesTextAndCursor) {
  const WriteCase& c = GetParam();
  Screen screen;
  if (c.mode == ScreenMode::kGraphics) screen.SetGraphicsMode();
  // Rows 1 to 24 scroll in text mode and 1 to 29 in graphics mode. The count is taken after the
  // mode is set because rows() depends on it.
  const int scroll_rows = screen.rows() - 1;
  MarkRows(screen, scroll_rows);
  screen.Locate(c.row, c.column);
  screen.Write(c.text, c.newline);

  EXPECT_EQ(screen.cursor_row(), c.expected_row);
  EXPECT_EQ(screen.cursor_column(), c.expected_column);
  // Each mode has its own cell grid with its own cell type, so the character has to be fetched
  // from the one in use.
  auto character_at = [&](int row, int column) {
    return c.mode == ScreenMode::kText ? screen.CellAt(row, column).character
                                       : screen.GraphicsCellAt(row, column).character;
  };
  // The expected positions are those after any scroll: "ABC" written with a newline on row 24 is
  // found on row 23. The cast keeps bytes above 127 from turning negative where char is signed.
  EXPECT_EQ(character_at(c.first_row, c.first_column), static_cast<std::uint8_t>(c.text.front()));
  EXPECT_EQ(character_at(c.last_row, c.last_column), static_cast<std::uint8_t>(c.text.back()));
  EXPECT_EQ(screen.RowText(1).front(), c.scrolled ? 'b' : 'a');
}

// Exactly one row of text. With "AB" added at row 3, column 1, 80 characters stay on row 3, two go
// to row 4, and the cursor ends at column 3. With "Z" added on row 25 there is no next row, so Z
// replaces the character in column 80.
const std::string k80(80, 'x');

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteRules,
    ::testing::Values(
        WriteCase{"StaysBehindText", ScreenMode::kText, 3, 5, "ABC", false, 3, 8, 3, 5, 3, 7,
                  false},
        WriteCase{"NewlineGoesToNextRow", ScreenMode::kText, 3, 5, "ABC", true, 4, 1, 3, 5, 3, 7,
                  false},
        WriteCase{"FitsExactlyToTheLastColumn", ScreenMode::kText, 3, 78, "ABC", false, 4, 1, 3,
                  78, 3, 80, false},
        WriteCase{"NewlineAfterAWrapAddsNoBlankRow", ScreenMode::kText, 3, 78, "ABC", true, 4, 1,
                  3, 78, 3, 80, false},
        WriteCase{"TooLongStartsOnTheNextRow", ScreenMode::kText, 3, 79, "ABC", false, 4, 4, 4, 1,
                  4, 3, false},
        WriteCase{"LongerThanARowWrapsFromColumn1", ScreenMode::kText, 3, 1, k80 + "AB", false, 4,
                  3, 3, 1, 4, 2, false},
        WriteCase{"TooLongOnRow24Scrolls", ScreenMode::kText, 24, 79, "ABC", false, 24, 4, 24, 1,
                  24, 3, true},
        WriteCase{"NewlineOnRow24Scrolls", ScreenMode::kText, 24, 1, "ABC", true, 24, 1, 23, 1,
                  23, 3, true},
        WriteCase{"FullRow24ScrollsOnce", ScreenMode::kText, 24, 1, k80, true, 24, 1, 23, 1, 23,
                  80, true},
        WriteCase{"Row25FullWidthNeverScrolls", ScreenMode::kText, 25, 1, k80, false, 25, 80, 25,
                  1, 25, 80, false},
        WriteCase{"Row25PastTheEndOverwritesTheLastCell", ScreenMode::kText, 25, 1, k80 + "Z",
                  false, 25, 80, 25, 1, 25, 80, false},
        WriteCase{"Row25TooLongReturnsToColumn1", ScreenMode::kText, 25, 79, "ABC", false, 25, 4,
                  25, 1, 25, 3, false},
        WriteCase{"Row25NewlineReturnsToColumn1", ScreenMode::kText, 25, 10, "ABC", true, 25, 1,
                  25, 10, 25, 12, false},
        WriteCase{"GraphicsRow29Scrolls", ScreenMode::kGraphics, 29, 1, "ABC", true, 29, 1, 28, 1,
                  28, 3, true},
        WriteCase{"GraphicsRow25DoesNotScroll", ScreenMode::kGraphics, 25, 1, "ABC", true, 26, 1,
                  25, 1, 25, 3, false},
        WriteCase{"GraphicsRow30NeverScrolls", ScreenMode::kGraphics, 30, 1, k80, true, 30, 1, 30,
                  1, 30, 80, false}),
    [](const ::testing::TestParamInfo<WriteCase>& param_info) { return param_info.param.name; });
// clang-format on

TEST(ScreenText, ScrollMovesRowsUpAndLeavesRow25) {
  Screen screen;
  MarkRows(screen, 24);
  // The colours change after the rows are marked, so the blue background of row 24 can come only
  // from the scroll itself.
  screen.SetColours(kBrightWhite, kBlue);
  screen.Locate(25, 1);
  screen.Write("footer");
  screen.Locate(24, 1);
  screen.NewLine();
  EXPECT_EQ(screen.RowText(1).front(), 'b');
  // The 'x' that marked row 24 has moved up by one.
  EXPECT_EQ(screen.RowText(23).front(), 'x');
  EXPECT_EQ(screen.RowText(24), std::string(80, ' '));
  EXPECT_EQ(screen.CellAt(24, 1).background, kBlue);  // the new row takes the current colours
  EXPECT_EQ(screen.RowText(25).substr(0, 6), "footer");
}

TEST(ScreenText, ColoursAndClear) {
  Screen screen;
  // A new screen is blank, white on black.
  EXPECT_EQ(screen.CellAt(1, 1), (TextCell{' ', kWhite, kBlack}));
  screen.SetColours(kYellow, 9);  // background 9 shows as 1
  screen.Locate(4, 7);
  screen.Write("A");
  EXPECT_EQ(screen.CellAt(4, 7), (TextCell{'A', kYellow, kBlue}));
  screen.SetColours(kBlack, kCyan);
  screen.Clear();
  // Clear paints with the current colours and not the defaults, as far as the last cell of row 25,
  // and sends the cursor home.
  EXPECT_EQ(screen.CellAt(4, 7), (TextCell{' ', kBlack, kCyan}));
  EXPECT_EQ(screen.CellAt(25, 80), (TextCell{' ', kBlack, kCyan}));
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(ScreenText, LocateClampsOntoTheGrid) {
  Screen screen;
  // Row and column are clamped separately: row 0 becomes 1 while column 200 becomes 80.
  screen.Locate(0, 200);
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 80);
  screen.Locate(99, -5);
  EXPECT_EQ(screen.cursor_row(), 25);
  EXPECT_EQ(screen.cursor_column(), 1);
  screen.SetGraphicsMode();
  // The same request ends on row 30 here, since the limit follows the mode's grid.
  screen.Locate(99, 1);
  EXPECT_EQ(screen.cursor_row(), 30);
}

TEST(ScreenText, OffGridReadsAreBlank) {
  Screen screen;
  EXPECT_EQ(screen.CellAt(0, 1), TextCell{});
  EXPECT_EQ(screen.CellAt(26, 1), TextCell{});
  EXPECT_EQ(screen.GraphicsCellAt(31, 1), GraphicsTextCell{});
  // A row off the grid gives an empty string, which sets it apart from a blank row of 80 spaces.
  EXPECT_EQ(screen.RowText(0), "");
  EXPECT_EQ(screen.RowText(26), "");
}

TEST(ScreenText, RowTextIsUtf8) {
  Screen screen;
  screen.Write("\xC9\xCD\xBB 10 \xEA \x01");
  // The size is in bytes, not cells: each box character and the face takes three bytes and the
  // omega two, so these 11 cells make 20 bytes. The final space is a cell that was not written.
  const std::string expected = "╔═╗ 10 Ω ☺ ";
  EXPECT_EQ(screen.RowText(1).substr(0, expected.size()), expected);
}

TEST(ScreenText, GraphicsCharacterRepaintsItsCell) {
  Screen screen;
  screen.SetGraphicsMode();
  // Fill the cell at row 3, column 5 (x 32-39, y 32-47) with blue first.
  for (int y = 32; y < 48; ++y) screen.DrawLine(32, y, 39, y, kBlue);
  screen.SetColour(kYellow);
  screen.Locate(3, 5);
  screen.Write("A");
  EXPECT_EQ(screen.GraphicsCellAt(3, 5), (GraphicsTextCell{true, 'A', kYellow}));
  for (int y = 32; y < 48; ++y) {
    for (int x = 32; x < 40; ++x) {
      // Bit 7 is the leftmost pixel, so x = 32 tests bit 7 and x = 39 tests bit 0.
      const bool ink = ((GlyphRow('A', y - 32) >> (7 - (x - 32))) & 1) != 0;
      ASSERT_EQ(screen.PixelAt(x, y), ink ? kYellow : kBlack) << x << "," << y;
    }
  }
  EXPECT_EQ(screen.PixelAt(40, 32), kBlack);  // the next cell is untouched
  EXPECT_EQ(screen.RowText(3).substr(0, 6), "    A ");

  // Setting a pixel to the value it already has keeps the cell text.
  screen.SetPixel(32, 32, screen.PixelAt(32, 32));
  EXPECT_TRUE(screen.GraphicsCellAt(3, 5).is_text);
  // A changed pixel inside the cell clears it.
  screen.SetPixel(39, 47, kBrightWhite);
  // One changed pixel drops the text of the whole cell, and RowText then shows a blank there
  // although the rest of the letter's pixels are still on the screen.
  EXPECT_FALSE(screen.GraphicsCellAt(3, 5).is_text);
  EXPECT_EQ(screen.RowText(3), std::string(80, ' '));
}

TEST(ScreenText, GraphicsScrollMovesPixelsAndCells) {
  Screen screen;
  screen.SetGraphicsMode();
  screen.Locate(2, 1);
  screen.Write("Q");
  // y = 35 is the fourth pixel row of grid row 3. One scroll moves the picture up by 16, so the
  // pixel must be found again at y = 19.
  screen.SetPixel(100, 16 * 2 + 3, kBlue);  // row 3 of the grid
  screen.Locate(29, 1);
  screen.NewLine();
  // No colour was set after the mode change, so the Q has the graphics default, bright white.
  EXPECT_EQ(screen.GraphicsCellAt(1, 1), (GraphicsTextCell{true, 'Q', kBrightWhite}));
  // This cell held the Q before the scroll and now holds what row 3 had, which was no text.
  EXPECT_EQ(screen.GraphicsCellAt(2, 1), GraphicsTextCell{});
  EXPECT_EQ(screen.PixelAt(100, 16 + 3), kBlue);
  EXPECT_EQ(screen.PixelAt(100, 32 + 3), kBlack);
}

TEST(ScreenText, ModesResetTheScreen) {
  Screen screen;
  screen.SetColours(kYellow, kBlue);
  screen.Write("text");
  screen.SetGraphicsMode();
  EXPECT_EQ(screen.mode(), ScreenMode::kGraphics);
  EXPECT_EQ(screen.rows(), 30);
  EXPECT_EQ(screen.foreground(), kBrightWhite);
  // The pixel and the letter are left behind on purpose: neither may come back when graphics mode
  // is entered again after text mode.
  screen.SetPixel(5, 5, kCyan);
  screen.Write("g");
  screen.SetTextMode();
  EXPECT_EQ(screen.rows(), 25);
  EXPECT_EQ(screen.CellAt(1, 1), (TextCell{' ', kWhite, kBlack}));
  EXPECT_EQ(screen.PixelAt(5, 5), kBlack);
  screen.SetGraphicsMode();
  EXPECT_EQ(screen.PixelAt(5, 5), kBlack);
  EXPECT_EQ(screen.GraphicsCellAt(1, 1), GraphicsTextCell{});
}

TEST(ScreenText, EveryChangeBumpsTheGeneration) {
  Screen screen;
  std::uint64_t last = screen.generation();
  // Tells whether the number has moved since the last call and remembers the new one, so it has to
  // be called after each step. A skipped call would let one step's change count for the next.
  auto bumped = [&] {
    const bool changed = screen.generation() != last;
    last = screen.generation();
    return changed;
  };
  screen.Write("a");
  EXPECT_TRUE(bumped());
  screen.Locate(3, 3);
  EXPECT_TRUE(bumped());
  screen.SetCursorVisible(true);
  EXPECT_TRUE(bumped());
  screen.SetGraphicsMode();
  EXPECT_TRUE(bumped());
  screen.SetPixel(1, 1, kBlue);
  EXPECT_TRUE(bumped());
  screen.FloodFill(300, 300, kCyan, kBrightWhite);
  EXPECT_TRUE(bumped());
  screen.Turtle("R5");
  EXPECT_TRUE(bumped());
}

TEST(Cp437, TableAndInverse) {
  struct {
    std::uint8_t code;
    char32_t unicode;
  } const kCases[] = {
      {0x41, U'A'},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0E, U'\u266B'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'},
      {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'},
      {0xE6, U'\u00B5'}, {0xEA, U'\u03A9'}, {0xF8, U'\u00B0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : kCases) {
    // The pairs are checked in both directions, so a wrong entry in either mapping shows up here.
    EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode) << int{c.code};
    EXPECT_EQ(UnicodeToCp437(c.unicode), c.code) << int{c.code};
  }
  // Every code from 1 up maps back to itself.
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << code;
  }
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  // Two Unicode characters share this code, the ohm sign here and the Greek capital omega in the
  // table above. Going back from 0xEA gives the omega.
  EXPECT_EQ(UnicodeToCp437(U'\u2126'), 0xEA);  // the ohm sign
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), 0);     // no euro sign in code page 437
  EXPECT_EQ(Cp437ToUtf8(std::string_view("\xEA\x20\xC4", 3)), "Ω ─");
}

// Characters the code page lacks and malformed bytes are dropped, and the text around them is
// kept. The micro sign and the Greek mu both become 0xE6. The literal "1\xB5" is split before the
// 2 because a hex escape takes in all the hex digits that follow it. The string with a zero byte
// is given its length, or it would end at that byte.
TEST(Cp437, FromUtf8KeepsWhatTheCodePageHolds) {
  const struct {
    std::string utf8;
    std::string cp437;
  } kCases[] = {
      {"4.7\u00b5", "4.7\xE6"},
      {"4.7\u03bc", "4.7\xE6"},
      {"100 \u2126", "100 \xEA"},
      {"a\u20ACb", "ab"},  // no euro sign
      {"1\xB5"
       "2",
       "12"},                  // a lone continuation byte
      {"1\xC2", "1"},          // truncated
      {"\xC0\xB1", ""},        // overlong '1'
      {"\xED\xA0\x80x", "x"},  // a surrogate
      {std::string("a\0b", 3), "ab"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
}

// A cleared screen is blank until something is drawn on it; moving the
// cursor or changing colours draws nothing.
TEST(ScreenText, ClearedBlankHoldsUntilSomethingIsDrawn) {
  // The mode is chosen first, then one step is run on the blank screen; still_blank says whether
  // the screen must still count as blank afterwards.
  struct Case {
    const char* what;
    bool graphics;
    std::function<void(Screen&)> step;
    bool still_blank;
  };
  // Writing a space ends the blank state although nothing can be seen, while setting a pixel to
  // colour 0 on a black screen changes nothing and keeps it. An empty text and a line wholly off
  // the screen draw nothing either.
  const Case cases[] = {
      {"Locate", false, [](Screen& s) { s.Locate(12, 30); }, true},
      {"SetColours", false, [](Screen& s) { s.SetColours(14, 1); }, true},
      {"cursor shown", false, [](Screen& s) { s.SetCursorVisible(true); }, true},
      {"empty Write", false, [](Screen& s) { s.Write(""); }, true},
      {"Write", false, [](Screen& s) { s.Write("CALCULATING Q POINT"); }, false},
      {"a blank written", false, [](Screen& s) { s.PutCharacter(' '); }, false},
      {"graphics Write", true, [](Screen& s) { s.Write("Q1"); }, false},
      {"pixel of colour 0", true, [](Screen& s) { s.SetPixel(5, 5, 0); }, true},
      {"pixel", true, [](Screen& s) { s.SetPixel(5, 5, 15); }, false},
      {"line", true, [](Screen& s) { s.DrawLine(0, 0, 9, 9, 15); }, false},
      {"line off the screen", true, [](Screen& s) { s.DrawLine(-9, -9, -1, -1, 15); }, true},
      {"flood fill", true, [](Screen& s) { s.FloodFill(2, 2, 1, 15); }, false},
      {"turtle", true, [](Screen& s) { s.Turtle("R20"); }, false},
  };
  for (const Case& c : cases) {
    Screen screen;
    if (c.graphics) screen.SetGraphicsMode();
    // Checked before the step so that a case cannot pass on a screen that was not blank to begin
    // with. It also shows that entering graphics mode leaves a blank screen.
    EXPECT_TRUE(screen.cleared_blank()) << c.what;
    c.step(screen);
    EXPECT_EQ(screen.cleared_blank(), c.still_blank) << c.what;
    // Clear must restore the blank state in both modes, whatever the step has drawn.
    screen.Clear();
    EXPECT_TRUE(screen.cleared_blank()) << c.what << ", then Clear";
  }
}

}  // namespace
}  // namespace vord::platform
