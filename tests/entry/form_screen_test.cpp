// Golden text screens of the form: characters and colours while it waits.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "entry/parameter_form.h"
#include "hosts/scripted/scripted_host.h"
#include "pc/console.h"
#include "pc/screen.h"
#include "record/design_record.h"

namespace vord::entry {
namespace {

// Characters end in '|' so trailing blanks show. Colours, one letter a cell:
// c bright white on cyan, B bright white on blue, W black on white, ? other.
constexpr std::array<std::string_view, 25> kAfterPolarityText = {
    "                                                                                |",
    "             VORD - COMMON EMITTER VOLTAGE DIVIDER BIASED AMPLIFIER             |",
    "                                                                                |",
    "        Select NPN or PNP (Type <N> or <P>)  N                                  |",
    "        On <ENTER> computer defaults to NPN.                                    |",
    "                                                                                |",
    "        Vcc (in volts)=                                                         |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "   Provide the required parameters then <ENTER>; <Q> to QUIT;  <S> START OVER   |",
};

// The white panel covers columns 8 to 72 and, at this point, rows 3 to 8 only. The blue cells
// inside it are the entry fields: the one in row 4 holds the typed N, and the four cells in row 7
// wait for the supply voltage.
constexpr std::array<std::string_view, 25> kAfterPolarityColours = {
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWBBBBBWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWBBBBWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
};

// The screen after -5 volts is given for an NPN design. The message and the retry text take the
// place of the supply prompt in rows 7 and 8, while the polarity answer above them stays.
constexpr std::array<std::string_view, 25> kRejectionText = {
    "                                                                                |",
    "             VORD - COMMON EMITTER VOLTAGE DIVIDER BIASED AMPLIFIER             |",
    "                                                                                |",
    "        Select NPN or PNP (Type <N> or <P>)  N                                  |",
    "        On <ENTER> computer defaults to NPN.                                    |",
    "                                                                                |",
    "        NPN design requires +Vcc supply.                                        |",
    "        Press <ENTER> to try again.                                             |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "   Provide the required parameters then <ENTER>; <Q> to QUIT;  <S> START OVER   |",
};

// Differs from kAfterPolarityColours in row 7 alone: the blue entry field is gone, because the
// message is printed over it in the panel's own black on white.
constexpr std::array<std::string_view, 25> kRejectionColours = {
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWBBBBBWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
};

// Four prompts answered and the fifth waiting. The polarity shows NPN although x was typed, the
// empty frequency became 60 and the load of 0 became 1000, so defaults are written back into their
// fields. The supply keeps the text as it was typed, with the word volts.
constexpr std::array<std::string_view, 25> kBeforeToleranceText = {
    "                                                                                |",
    "             VORD - COMMON EMITTER VOLTAGE DIVIDER BIASED AMPLIFIER             |",
    "                                                                                |",
    "        Select NPN or PNP (Type <N> or <P>)  NPN                                |",
    "        On <ENTER> computer defaults to NPN.                                    |",
    "                                                                                |",
    "        Vcc (in volts)=  12 volts                                               |",
    "                                                                                |",
    "        Lowest expected frequency of input signal (in hertz)=  60               |",
    "        On <ENTER> or 0 computer defaults to 60.                                |",
    "                                                                                |",
    "        Maximum magnitude of the input signal (in RMS volts)=  0.1              |",
    "                                                                                |",
    "        The load resistance (in ohms)=  1000                                    |",
    "        On <ENTER> or 0 computer will assume 1000 ohms.                         |",
    "                                                                                |",
    "        Resistor tolerance (1, 5, or 10)=                                       |",
    "        On <ENTER> computer defualts to 1%.                                     |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "                                                                                |",
    "   Provide the required parameters then <ENTER>; <Q> to QUIT;  <S> START OVER   |",
};

// The panel has grown with the prompts and now ends at row 19. The supply field has widened from
// four blue cells to nine, one blank and the eight characters of "12 volts", since the echo
// carries the field's colour with it. The tolerance field in row 17 still has its four empty
// cells.
constexpr std::array<std::string_view, 25> kBeforeToleranceColours = {
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWBBBBBWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWBBBBBBBBBWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWBBBBBBBBBWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWBBBBBBBBBWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWBBBBBBBBBWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWBBBBWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWcccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
};
// What the tests compare of one wait for a key, copied out because the screen goes on changing
// after it. A Wait that was never filled has no rows, which ExpectScreen reports as a wrong size.
struct Wait {
  std::vector<std::string> text;
  std::vector<std::string> colours;
  // Rows and columns count from 1 as on the screen, while the vectors above count from 0: text[8]
  // is row 9.
  int cursor_row = 0;
  int cursor_column = 0;
  // The colours current on the screen during the wait, not those of the cell under the cursor.
  int foreground = 0;
  int background = 0;
  int bells = 0;
};

// Turns a cell's pair of colours into the letter used in the tables above. No table contains '?',
// so a cell in some other pair shows up as a mismatch at its place in the row.
char ColourLetter(const platform::TextCell& cell) {
  if (cell.foreground == platform::kBrightWhite && cell.background == platform::kCyan) return 'c';
  if (cell.foreground == platform::kBrightWhite && cell.background == platform::kBlue) return 'B';
  if (cell.foreground == platform::kBlack && cell.background == platform::kWhite) return 'W';
  return '?';
}

// Copies the screen row by row. The bell count is passed in because the host keeps it, not the
// screen.
Wait Snapshot(const platform::Screen& screen, int bells) {
  Wait wait;
  for (int row = 1; row <= platform::kTextRows; ++row) {
    // The closing '|' matches the tables, so a row compares equal only with its trailing blanks in
    // place.
    wait.text.push_back(screen.RowText(row) + "|");
    std::string colours;
    for (int column = 1; column <= platform::kTextColumns; ++column) {
      colours.push_back(ColourLetter(screen.CellAt(row, column)));
    }
    wait.colours.push_back(colours);
  }
  wait.cursor_row = screen.cursor_row();
  wait.cursor_column = screen.cursor_column();
  wait.foreground = screen.foreground();
  wait.background = screen.background();
  wait.bells = bells;
  return wait;
}

// The screen just before key number `key_index` (from 0) of `typed` is read.
Wait ScreenBeforeKey(std::string_view typed, std::size_t key_index) {
  // The console draws on this screen and takes its keys from the host, so both are made before it
  // and outlive it.
  platform::Screen screen;
  platform::ScriptedHost host(platform::ScriptedHost::KeysFromText(typed));
  platform::Console console(screen, host);
  // Only the wait looked at is snapshot: a paste makes thousands of waits.
  std::size_t waits = 0;
  Wait wanted;
  // Set before the form starts, since the waits are counted from its very first key. The callback
  // refers to locals of this function, which is sound because the form runs to its end inside it.
  host.set_on_wait([&](const platform::Screen& s) {
    // The count goes up on each wait, wanted or not. With "N\n12\n" and index 2, wait 0 is before
    // N, wait 1 before its Enter, and wait 2 before the 1, so the supply prompt is caught while
    // still empty.
    if (waits++ == key_index) wanted = Snapshot(s, host.bells());
  });
  design::DesignRecord record;
  // The typed keys can run out before the form is complete. A ProgramExit is swallowed here
  // because the snapshot was taken during the wait and does not depend on how the form ends.
  try {
    EnterParameters(console, record);
  } catch (const platform::ProgramExit&) {
  }
  // Fails when the form ended before the wanted wait, which would otherwise hand back an empty
  // Wait. It has to be an EXPECT, as the ASSERT macros can only be used in functions that return
  // nothing.
  EXPECT_GT(waits, key_index);
  return wanted;
}

void ExpectScreen(const Wait& wait, const std::array<std::string_view, 25>& text,
                  const std::array<std::string_view, 25>& colours) {
  // Stops here on a wrong number of rows, because the loop indexes both vectors of the wait by the
  // table's rows. Snapshot adds to both once a row, so checking one size covers the other.
  ASSERT_EQ(wait.text.size(), text.size());
  for (std::size_t row = 0; row < text.size(); ++row) {
    // Text and colours are checked apart and without stopping, so a failure shows whether a row's
    // characters, its colours or both are wrong. The message counts rows from 1, like the screen.
    EXPECT_EQ(wait.text[row], text[row]) << "row " << row + 1;
    EXPECT_EQ(wait.colours[row], colours[row]) << "row " << row + 1;
  }
}

TEST(FormScreen, AfterThePolarityPrompt) {
  // Key 2 is the 1 of 12, so N and its Enter have been handled and nothing of the supply voltage
  // has been echoed.
  const Wait wait = ScreenBeforeKey("N\n12\n", 2);
  ExpectScreen(wait, kAfterPolarityText, kAfterPolarityColours);
  EXPECT_EQ(wait.cursor_row, 7);
  // The prompt starts in column 9 and is 15 characters long, so it ends in column 23. Two blanks
  // follow, and typing starts in column 26.
  EXPECT_EQ(wait.cursor_column, 26);
  // The answer will be echoed in the field's colours, not the panel's.
  EXPECT_EQ(wait.foreground, platform::kBrightWhite);
  EXPECT_EQ(wait.background, platform::kBlue);
}

TEST(FormScreen, FullFormBeforeTheToleranceAnswer) {
  // One answer a line: a letter that is neither N nor P, a voltage with its unit, an empty
  // frequency, the signal and a load of 0. Each takes a different way through the form's handling
  // of defaults.
  const std::string typed = "x\n12 volts\n\n0.1\n0\n";
  // The index equals the length of the answers, so the wait is the one before the 5. The extra
  // answer gives that wait a key to read and is not yet on the screen.
  const Wait wait = ScreenBeforeKey(typed + "5\n", typed.size());
  ExpectScreen(wait, kBeforeToleranceText, kBeforeToleranceColours);
  EXPECT_EQ(wait.cursor_row, 17);
  // The prompt ends in column 41, and two blanks again come before the entry.
  EXPECT_EQ(wait.cursor_column, 44);
  // The wrong letter, the empty answer and the zero all fall back to defaults silently. The bell
  // belongs to rejections, as the next test shows.
  EXPECT_EQ(wait.bells, 0);
}

TEST(FormScreen, RejectionWaitsBehindTheRetryText) {
  const std::string typed = "N\n-5\n";
  // The appended Enter is the key that would dismiss the message. The snapshot is taken just
  // before it, while the message is still up.
  const Wait wait = ScreenBeforeKey(typed + "\n", typed.size());
  ExpectScreen(wait, kRejectionText, kRejectionColours);
  EXPECT_EQ(wait.cursor_row, 8);
  // The retry text fills columns 9 to 35 and is not padded here, so the cursor stands right behind
  // it.
  EXPECT_EQ(wait.cursor_column, 36);
  // Back to the panel's colours: this wait follows a message and has no entry field.
  EXPECT_EQ(wait.foreground, platform::kBlack);
  EXPECT_EQ(wait.background, platform::kWhite);
  // One wrong answer rings once. The waits for single characters add nothing.
  EXPECT_EQ(wait.bells, 1);
}

TEST(FormScreen, RetryAnswerIsTypedBehindThePaddedRetryText) {
  // The frequency's retry text is 28 characters printed 44 columns wide.
  const std::string typed = "N\n12\n-1\n";
  // The polarity and the supply are accepted, so the rejected answer is the -1 given as the
  // frequency, and the wait is the one behind its retry text.
  const Wait wait = ScreenBeforeKey(typed + "\n", typed.size());
  // Offset 7 and length 65 are columns 8 to 72, the full width of the panel. The frequency prompt
  // was longer than this message, so the trailing blanks show that nothing of it is left.
  EXPECT_EQ(wait.text[8].substr(7, 65),
            " Frequency must be positive.                                     ");
  EXPECT_EQ(wait.text[9].substr(7, 44), " Press <ENTER> to try again.                ");
  // All 65 cells are white, so no blue of an entry field remains in the retry row either.
  EXPECT_EQ(wait.colours[9].substr(7, 65), std::string(65, 'W'));
  EXPECT_EQ(wait.cursor_row, 10);
  // The text starts in column 8 and is padded to 44 columns, which end in column 51. The cursor
  // follows the padding, not the last visible character, which is in column 35.
  EXPECT_EQ(wait.cursor_column, 52);
}

}  // namespace
}  // namespace vord::entry

namespace vord::entry {
namespace {

// A paste of 10,000 characters at the supply prompt: its echo runs over four
// rows, yet once the prompt is asked again the screen is the one a short
// wrong answer leaves (no stray characters beside the prompt), and so is the
// rejection's screen outside the prompt's own row.
TEST(FormScreen, ALongPasteLeavesNothingBesideTheNextPrompt) {
  const std::string paste(10000, '7');
  // Both inputs are rejected at the supply prompt and differ only in the length of the answer, so
  // any other difference between their screens comes from the long echo.
  const std::string pasted = "N\n" + paste + "\n";
  const std::string typed = "N\n77\n";
  // Two Enters are added because two waits are looked at: the first dismisses the retry text, and
  // the second gives the repeated prompt a key to wait for. Here the index is that of the first,
  // with the rejection still on the screen.
  const Wait pasted_retry = ScreenBeforeKey(pasted + "\n\n", pasted.size());
  const Wait typed_retry = ScreenBeforeKey(typed + "\n\n", typed.size());
  for (std::size_t row = 0; row < pasted_retry.text.size(); ++row) {
    // Row 7 is the supply prompt's own row, where the two rejections may differ inside the panel.
    if (row + 1 == 7) {
      // Offset 72 leaves columns 73 to 80, the margin to the right of the panel. Its characters
      // must match even in this row, so an echo that ran past the panel's edge must have been
      // cleared there.
      EXPECT_EQ(pasted_retry.text[row].substr(72), typed_retry.text[row].substr(72));
      continue;
    }
    EXPECT_EQ(pasted_retry.text[row], typed_retry.text[row]) << "row " << row + 1;
    EXPECT_EQ(pasted_retry.colours[row], typed_retry.colours[row]) << "row " << row + 1;
  }
  // One wait further on, the Enter has dismissed the message and the supply prompt has been drawn
  // again.
  const Wait pasted_again = ScreenBeforeKey(pasted + "\n\n", pasted.size() + 1);
  const Wait typed_again = ScreenBeforeKey(typed + "\n\n", typed.size() + 1);
  // No row is left out this time. With the prompt asked afresh, the length of the earlier answer
  // must not show anywhere, in characters or in colours.
  for (std::size_t row = 0; row < pasted_again.text.size(); ++row) {
    EXPECT_EQ(pasted_again.text[row], typed_again.text[row]) << "row " << row + 1;
    EXPECT_EQ(pasted_again.colours[row], typed_again.colours[row]) << "row " << row + 1;
  }
}

}  // namespace
}  // namespace vord::entry
