/*
 * Feeds scripted keys to the console's line input and checks both the answer returned and what the
 * echo leaves on the screen. A table first pins how a finished line is parsed into one value or
 * refused. The other tests build a key list, hand it to a scripted host, run one read, and then
 * look at cells, cursor and bell count. The key list has to hold an Enter for each line to be
 * read, because running out of keys ends the program by an exception. Cursor positions count from
 * 1, on a screen of 25 rows by 80 columns.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "pc/console.h"

namespace vord::platform {
namespace {

// No value means that the line is refused. Blanks around an unquoted answer are dropped, and a
// quote counts as one only when it is the first non-blank character, so ab"c keeps its quote. A
// comma outside quotes refuses the line. After a closing quote only blanks may follow, while a
// quote left open takes the rest of the line, trailing blanks included.
TEST(ParseInputLineTest, SplitsTheAnswerByBlanksQuotesAndCommas) {
  const struct {
    std::string line;
    std::optional<std::string> expected;
  } kCases[] = {
      {"", ""},
      {"     ", ""},
      {"abc", "abc"},
      {"  12 volts  ", "12 volts"},
      {"a  b", "a  b"},
      {"ab\"c", "ab\"c"},
      {"a,b", std::nullopt},
      {"12,", std::nullopt},
      {",", std::nullopt},
      {"  ,12", std::nullopt},
      {"ab\"c,d\"", std::nullopt},
      {"\"a,b\"", "a,b"},
      {"  \"  x  \"  ", "  x  "},
      {"\"\"", ""},
      {"\"abc\"x", std::nullopt},
      {"\"abc\" ,", std::nullopt},
      {"\"abc\"  \"", std::nullopt},
      {"\"a\"\"b\"", std::nullopt},
      {"\"abc", "abc"},
      {"\"abc  ", "abc  "},
      {"\"a,b", "a,b"},
      {"\"", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ParseInputLine(c.line), c.expected) << "line: [" << c.line << "]";
  }
}

// The screen belongs to the fixture and outlives the console made inside Read, so a test can still
// examine it after the read has returned or thrown.
class LineInputTest : public ::testing::Test {
 protected:
  // Runs one line input at row, column in bright white on blue.
  std::string Read(ScriptedHost& host, int row, int column, std::string_view prompt = {}) {
    Console console(screen_, host);
    console.SetColours(kBrightWhite, kBlue);
    console.Locate(row, column);
    return console.LineInput(prompt);
  }

  std::string Text(int row, int column, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i)
      text += static_cast<char>(screen_.CellAt(row, column + i).character);
    return text;
  }

  Screen screen_;
};

TEST_F(LineInputTest, EchoesAtTheCursorInTheCurrentColoursAndStaysBehindTheEcho) {
  ScriptedHost host(Keys().Line("NPN"));
  EXPECT_EQ(Read(host, 4, 46), "NPN");
  // The text is read from one column before the echo to one after it, so a stray character on
  // either side would show. Three characters from column 46 leave the cursor at 49.
  EXPECT_EQ(Text(4, 45, 5), " NPN ");
  for (int column = 46; column <= 48; ++column) {
    EXPECT_EQ(screen_.CellAt(4, column).foreground, kBrightWhite);
    EXPECT_EQ(screen_.CellAt(4, column).background, kBlue);
  }
  EXPECT_EQ(screen_.cursor_row(), 4);
  EXPECT_EQ(screen_.cursor_column(), 49);
  EXPECT_FALSE(screen_.cursor_visible());
}

TEST_F(LineInputTest, ShowsTheCursorWhileReading) {
  ScriptedHost host(Keys().Line("ab"));
  std::vector<bool> visible;
  // The callback runs at each wait for a key, and "ab" with its Enter makes three waits.
  host.set_on_wait([&](const Screen& screen) { visible.push_back(screen.cursor_visible()); });
  Read(host, 1, 1);
  EXPECT_EQ(visible, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(screen_.cursor_visible());
}

TEST_F(LineInputTest, BackspaceRemovesTheLastCharacter) {
  // Line("") adds nothing but the Enter, since the text has been typed already.
  ScriptedHost host(Keys().Type("abx").Backspace().Type("c").Line(""));
  EXPECT_EQ(Read(host, 10, 20), "abc");
  EXPECT_EQ(Text(10, 20, 4), "abc ");
  EXPECT_EQ(screen_.cursor_column(), 23);
}

TEST_F(LineInputTest, BackspaceBlanksTheCellAndMovesTheCursorBack) {
  ScriptedHost host(Keys().Type("abc").Backspace(2).Enter());
  EXPECT_EQ(Read(host, 10, 20), "a");
  EXPECT_EQ(Text(10, 20, 3), "a  ");
  // A removed character's cell is repainted in the current colours, not reset to black.
  EXPECT_EQ(screen_.CellAt(10, 21).background, kBlue);
  EXPECT_EQ(screen_.cursor_row(), 10);
  EXPECT_EQ(screen_.cursor_column(), 21);
}

TEST_F(LineInputTest, BackspaceOnAnEmptyLineLeavesTheScreenAlone) {
  // The X printed at column 10 stands just before the input, so a Backspace too many would eat it.
  // Three come before anything is typed, and of the two after "z" only the first has something to
  // remove.
  ScriptedHost host(Keys().Backspace(3).Type("z").Backspace(2).Enter());
  Console console(screen_, host);
  console.Locate(7, 10);
  console.Print("X");
  EXPECT_EQ(console.LineInput(), "");
  EXPECT_EQ(Text(7, 10, 2), "X ");
  EXPECT_EQ(screen_.cursor_column(), 11);
}

TEST_F(LineInputTest, BackspaceGoesBackAcrossTheStartOfARow) {
  // The echo puts a and b in columns 79 and 80 of row 3 and c in column 1 of row 4. The second
  // Backspace must therefore step back to row 3, column 80, where Z then lands and wraps the
  // cursor to row 4 again.
  ScriptedHost host(Keys().Type("abc").Backspace(2).Type("Z").Enter());
  EXPECT_EQ(Read(host, 3, 79), "aZ");
  EXPECT_EQ(Text(3, 79, 2), "aZ");
  EXPECT_EQ(screen_.CellAt(4, 1).character, ' ');
  EXPECT_EQ(screen_.cursor_row(), 4);
  EXPECT_EQ(screen_.cursor_column(), 1);
}

TEST_F(LineInputTest, BackspaceFollowsTheEchoAcrossAScroll) {
  ScriptedHost host(Keys().Type("abc").Backspace(2).Enter());
  EXPECT_EQ(Read(host, 24, 79), "a");
  // Echoing into the last cell of row 24 scrolled "ab" up onto row 23.
  EXPECT_EQ(Text(23, 79, 2), "a ");
  EXPECT_EQ(screen_.CellAt(24, 1).character, ' ');
  EXPECT_EQ(screen_.cursor_row(), 23);
  EXPECT_EQ(screen_.cursor_column(), 80);
}

// On the last row the cursor stops in the last cell and each further
// character overwrites it; Backspace then blanks that same cell.
TEST_F(LineInputTest, BackspaceInTheLastCellOfTheLastRow) {
  // Here b goes into column 80 and c overwrites it there. The answer still loses one character for
  // each Backspace, so "abc" shrinks to "a" before Z is added.
  ScriptedHost host(Keys().Type("abc").Backspace(2).Type("Z").Enter());
  EXPECT_EQ(Read(host, 25, 79), "aZ");
  EXPECT_EQ(Text(25, 78, 3), " aZ");
  EXPECT_EQ(screen_.cursor_row(), 25);
  EXPECT_EQ(screen_.cursor_column(), 80);
}

TEST_F(LineInputTest, IgnoresControlAndExtendedKeys) {
  Keys keys;
  keys.Type("a");
  for (int c = 1; c < 32; ++c) {
    // Enter and Backspace are left out because they act on the line; the other control codes must
    // leave it as it is.
    if (c != kEnter && c != kBackspace) keys.Raw(CharKey(static_cast<std::uint8_t>(c)));
  }
  keys.Raw(CharKey(127)).Extended(Scan::kUp).Extended(Scan::kLeft).Extended(Scan::kDelete);
  // The two raw keys have character 0 and carry 13 and 8, the codes of carriage return and
  // backspace, in the other field. Taken for characters, they would end the line early or remove
  // the "a".
  keys.Extended(Scan::kF1).Raw(Key{0, 13}).Raw(Key{0, 8}).Type("b").Enter();
  ScriptedHost host(keys);
  EXPECT_EQ(Read(host, 12, 64), "ab");
  EXPECT_EQ(Text(12, 63, 4), " ab ");
  // Ignored keys are silent; the bell is for keys refused because the line is full.
  EXPECT_EQ(host.bells(), 0);
}

TEST_F(LineInputTest, TakesTheUpperHalfOfTheCharacterSet) {
  ScriptedHost host(Keys().Raw(CharKey(234)).Raw(CharKey(128)).Raw(CharKey(255)).Enter());
  // The last character, 255, looks blank on the screen but is not a space, so it is not trimmed
  // from the end of the answer.
  EXPECT_EQ(Read(host, 5, 5), "\xEA\x80\xFF");
  EXPECT_EQ(screen_.CellAt(5, 5).character, 234);
  EXPECT_EQ(screen_.CellAt(5, 7).character, 255);
}

TEST_F(LineInputTest, RefusesKeysBeyondTheLongestLineWithTheBell) {
  // Five keys too many ring the bell five times and leave the line full. The Backspace then makes
  // room for exactly one character, so y becomes the last.
  ScriptedHost host(
      Keys().Type(std::string(kMaxLineLength + 5, 'x')).Backspace().Type("y").Enter());
  const std::string answer = Read(host, 1, 1);
  EXPECT_EQ(answer, std::string(kMaxLineLength - 1, 'x') + "y");
  EXPECT_EQ(host.bells(), 5);
  // 255 characters from row 1, column 1 end at row 4, column 15.
  EXPECT_EQ(screen_.CellAt(4, 15).character, 'y');
  EXPECT_EQ(screen_.CellAt(4, 16).character, ' ');
}

TEST_F(LineInputTest, AsksAgainFromThePromptAfterRedoFromStart) {
  // The first line is refused for its comma, the second for the text after its closing quote. Each
  // refusal takes two rows, the old echo and the message, so the prompts stand on rows 5, 7 and 9.
  ScriptedHost host(Keys().Line("a,b").Line("\"x\" y").Line("ok"));
  EXPECT_EQ(Read(host, 5, 1, "P> "), "ok");
  EXPECT_EQ(screen_.RowText(5).substr(0, 8), "P> a,b  ");
  EXPECT_EQ(screen_.RowText(6).substr(0, 16), "Redo from start ");
  EXPECT_EQ(screen_.RowText(7).substr(0, 10), "P> \"x\" y  ");
  EXPECT_EQ(screen_.RowText(8).substr(0, 16), "Redo from start ");
  EXPECT_EQ(screen_.RowText(9).substr(0, 6), "P> ok ");
}

TEST_F(LineInputTest, EnterOnTheLastRowDoesNotScroll) {
  ScriptedHost host(Keys().Line("x"));
  Console console(screen_, host);
  console.Locate(1, 1);
  console.Print("TOP");
  console.Locate(25, 55);
  EXPECT_EQ(console.LineInput(), "x");
  // A scroll would have moved this text off the top row.
  EXPECT_EQ(screen_.RowText(1).substr(0, 3), "TOP");
  EXPECT_EQ(screen_.CellAt(25, 55).character, 'x');
  EXPECT_EQ(screen_.cursor_row(), 25);
  EXPECT_EQ(screen_.cursor_column(), 56);
}

TEST_F(LineInputTest, EndOfInputEndsTheProgramWithStatusZero) {
  // There is no Enter, so the read asks for a key after "c" and finds the script used up.
  ScriptedHost host(Keys().Type("abc"));
  try {
    Read(host, 1, 1);
    FAIL() << "no ProgramExit";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  // The cursor must be switched off on the way out through the exception as well, not just after a
  // normal Enter.
  EXPECT_FALSE(screen_.cursor_visible());
}

}  // namespace
}  // namespace vord::platform
