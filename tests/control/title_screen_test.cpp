/*
 * Runs the title screen against scripted keys and checks what a user would see while it waits: the
 * text of the 25 rows, the colours of chosen cells and the cursor. A fixture does the whole run in
 * its constructor and keeps a copy of the screen taken at the wait, so the tests that use it only
 * read results. The last test leaves the picture aside and checks that different typed lines are
 * used up. Rows and columns count from 1.
 */
#include "control/title_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "pc/console.h"

namespace vord::control {
namespace {

using platform::Keys;
using platform::Screen;

// The title screen as the user sees it while it waits for Enter.
struct TitleFixture {
  Screen screen;
  // Tests read this copy and not the live screen, which may have changed by the time
  // ShowTitleScreen returns.
  Screen at_wait;
  platform::ScriptedHost host{Keys().Enter()};

  TitleFixture() {
    // The hook has to be set before ShowTitleScreen, which runs to its end inside this
    // constructor. It holds this fixture's address, and a further wait would overwrite the copy,
    // so the last wait is the one kept.
    host.set_on_wait([this](const Screen& s) { at_wait = s; });
    platform::Console console(screen, host);
    ShowTitleScreen(console);
  }
};

// Index 0 is row 1, and each string fills the 80 columns, trailing blanks included. The boxes
// stand in columns 20 to 62; their shadow is colour only, so here it appears as spaces.
const std::vector<std::string> kTitleRows = {
    "                                                                                ",
    "                                      VORD                                      ",
    "                                                                                ",
    "                                                                                ",
    "                   ╔═════════════════════════════════════════╗                  ",
    "                   ║        COMMON EMITTER AMPLIFIER         ║                  ",
    "                   ║                                         ║                  ",
    "                   ╚═════════════════════════════════════════╝                  ",
    "                   ╔═════════════════════════════════════════╗                  ",
    "                   ║      The following program computes the ║                  ",
    "                   ║ values of the components required to    ║                  ",
    "                   ║ build a class A common emitter amplifier║                  ",
    "                   ║ with a stiff voltage divider bias using ║                  ",
    "                   ║ a single supply rail.  This program     ║                  ",
    "                   ║ designs with the small  or intermediate ║                  ",
    "                   ║ signal amplifier in mind. It will only  ║                  ",
    "                   ║ compute for input signals up to 1 volt. ║                  ",
    "                   ╚═════════════════════════════════════════╝                  ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                            Press <ENTER> to continue.                          ",
};

TEST(TitleScreen, ShowsEveryRowAsDrawn) {
  TitleFixture title;
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(title.at_wait.RowText(row), kTitleRows[static_cast<std::size_t>(row - 1)])
        << "row " << row;
  }
}

// Colour spans: every cell from `first` to `last` of `row` has these colours.
struct Span {
  int row;
  int first;
  // Inclusive, so a single cell has first equal to last, as in {6, 20, 20, 14, 1} for the left
  // edge of the frame.
  int last;
  int foreground;  // -1: any (blank cells)
  int background;
};

// clang-format off
const Span kColourSpans[] = {
    {1, 1, 80, -1, 3},                                   // cleared to cyan
    {2, 1, 80, 15, 1},                                   // title bar
    {3, 1, 80, -1, 3},
    {5, 20, 62, 14, 1},                                  // upper box frame
    {5, 1, 19, -1, 3}, {5, 63, 80, -1, 3},               // no shadow on the top row
    {6, 21, 61, 15, 1},                                  // subtitle
    {6, 20, 20, 14, 1}, {6, 62, 62, 14, 1},
    {6, 63, 64, 0, 0},                                   // shadow
    {6, 65, 80, -1, 3},
    {7, 21, 61, -1, 1},                                  // painted blue
    {8, 20, 62, 14, 1}, {9, 20, 62, 14, 1},
    {10, 21, 61, 15, 1}, {17, 21, 61, 15, 1},            // description
    {12, 63, 64, 0, 0}, {18, 63, 64, 0, 0},
    {18, 20, 62, 14, 1},
    {19, 22, 64, 0, 0},                                  // shadow under the boxes
    {19, 1, 21, -1, 3}, {19, 65, 80, -1, 3},
    {20, 1, 80, -1, 3},
    {25, 1, 80, 15, 1},                                  // bottom bar
};
// clang-format on

TEST(TitleScreen, ColoursAndShadow) {
  TitleFixture title;
  // The shadow spans follow from the boxes: frames in columns 20 to 62 that end at row 18 give a
  // shadow two columns right and one row down, columns 22 to 64 of row 19. Moving a box means
  // moving these spans too.
  for (const Span& span : kColourSpans) {
    for (int column = span.first; column <= span.last; ++column) {
      const platform::TextCell& cell = title.at_wait.CellAt(span.row, column);
      if (span.foreground >= 0) {
        EXPECT_EQ(cell.foreground, span.foreground) << span.row << "," << column;
      }
      EXPECT_EQ(cell.background, span.background) << span.row << "," << column;
    }
  }
}

// The prompt's 26 characters fill columns 29 to 54 of row 25, so column 55 is the cell right after
// its full stop.
TEST(TitleScreen, WaitsAtRow25Column55WithTheCursorShown) {
  TitleFixture title;
  EXPECT_EQ(title.at_wait.cursor_row(), 25);
  EXPECT_EQ(title.at_wait.cursor_column(), 55);
  EXPECT_TRUE(title.at_wait.cursor_visible());
  EXPECT_EQ(title.host.keys_left(), 0U);
}

// Any line ended with Enter goes on; S and Q mean nothing here.
TEST(TitleScreen, AnyLineEndedWithEnterContinues) {
  for (const char* line : {"", "S", "Q", "hello world"}) {
    Screen screen;
    platform::ScriptedHost host(Keys().Line(line));
    platform::Console console(screen, host);
    ShowTitleScreen(console);
    // Zero keys left means that the typed text was consumed along with its Enter, and nothing
    // stays behind for the next question.
    EXPECT_EQ(host.keys_left(), 0U) << line;
  }
}

}  // namespace
}  // namespace vord::control
