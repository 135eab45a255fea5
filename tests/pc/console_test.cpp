/*
 * Checks the console as the link between a screen model and a host: drawing and printing land in
 * the screen, while bells, keys and notices of change go through the host. A scripted host stands
 * in for a real one and replays a fixed list of keys, so each test can count what reached it. The
 * later tests pin down that host's own rules for pauses, frames and the end of its keys, on which
 * the console tests rest.
 */
#include "pc/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/scripted/scripted_host.h"

namespace vord::platform {
namespace {

// Every operation that changes the screen must tell the host, or the frame
// throttle never presents it.
TEST(ConsoleTest, EveryScreenOperationTellsTheHost) {
  const struct {
    const char* name;
    std::function<void(Console&)> operation;
  } kOperations[] = {
      {"SetTextMode", [](Console& c) { c.SetTextMode(); }},
      {"SetGraphicsMode", [](Console& c) { c.SetGraphicsMode(); }},
      {"Clear", [](Console& c) { c.Clear(); }},
      {"SetColours", [](Console& c) { c.SetColours(kYellow, kBlue); }},
      {"SetColour", [](Console& c) { c.SetColour(kYellow); }},
      {"Locate", [](Console& c) { c.Locate(3, 4); }},
      {"Print", [](Console& c) { c.Print("text"); }},
      {"SetPixel", [](Console& c) { c.SetPixel(1, 2, kYellow); }},
      {"DrawBox", [](Console& c) { c.DrawBox(1, 2, 30, 40, kYellow); }},
      {"DrawCircle", [](Console& c) { c.DrawCircle(50, 50, 10, kYellow); }},
      {"FloodFill", [](Console& c) { c.FloodFill(50, 50, kBlue, kYellow); }},
      {"Turtle", [](Console& c) { c.Turtle("R10"); }},
  };
  for (const auto& op : kOperations) {
    Screen screen;
    ScriptedHost host(std::vector<Key>{});
    Console console(screen, host);
    console.SetGraphicsMode();
    // The count is taken after the switch to graphics mode, which is itself a change. That mode is
    // needed because the screen ignores drawing in text mode.
    const int before = host.changes();
    op.operation(console);
    // Exactly one notice is expected, so an operation built from several smaller ones must not
    // announce each of them.
    EXPECT_EQ(host.changes(), before + 1) << op.name;
  }
}

// A host that records what the screen showed each time it was told of a
// coming change: the frame it would present then.
class RecordingHost : public ScriptedHost {
 public:
  RecordingHost() : ScriptedHost(std::vector<Key>{}) {}
  // Row 12 is where the test below prints its banner; the text is copied because the screen
  // changes right afterwards.
  void ScreenWillChange(const Screen& screen) override { rows_seen.push_back(screen.RowText(12)); }
  std::vector<std::string> rows_seen;
};

// A stage that clears the screen and prints its banner, then computes for a
// long time, is seen with its banner: the host hears of the next Clear while
// the banner still stands, not after the Clear has wiped it.
TEST(ConsoleTest, TellsTheHostBeforeTheChangeSoTheBannerIsPresented) {
  Screen screen;
  RecordingHost host;
  Console console(screen, host);
  for (int step = 0; step < 2; ++step) {
    console.Clear();
    console.Locate(12, 30);
    console.Print("CALCULATING Q POINT");
  }
  // Two passes of Clear, Locate and Print give six notices, so index 3 is the second Clear.
  ASSERT_EQ(host.rows_seen.size(), 6U);
  EXPECT_NE(host.rows_seen[3].find("CALCULATING Q POINT"), std::string::npos)
      << "the second Clear must be announced while the first banner stands";
}

TEST(ConsoleTest, DrawsIntoTheScreenModel) {
  Screen screen;
  ScriptedHost host(std::vector<Key>{});
  Console console(screen, host);
  console.SetColours(kYellow, kBlue);
  console.Locate(2, 3);
  console.Print("Hi", true);
  EXPECT_EQ(screen.CellAt(2, 3).character, 'H');
  EXPECT_EQ(screen.CellAt(2, 4).foreground, kYellow);
  EXPECT_EQ(screen.CellAt(2, 4).background, kBlue);
  // The true passed to Print ends the line, so the cursor goes to the start of row 3 instead of
  // staying behind the text on row 2.
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_column(), 1);

  console.SetGraphicsMode();
  console.SetPixel(10, 20, kYellow);
  EXPECT_EQ(screen.PixelAt(10, 20), kYellow);
}

TEST(ConsoleTest, BellGoesToTheHost) {
  Screen screen;
  ScriptedHost host(std::vector<Key>{});
  Console console(screen, host);
  console.Bell();
  console.Bell();
  EXPECT_EQ(host.bells(), 2);
}

TEST(ConsoleTest, EndThrowsProgramExitWithTheStatus) {
  Screen screen;
  ScriptedHost host(std::vector<Key>{});
  Console console(screen, host);
  try {
    console.End(3);
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 3);
    // Returning here skips the FAIL below, which is reached only if End comes back without
    // throwing.
    return;
  }
  FAIL() << "no ProgramExit";
}

// Once the script runs out, a blocking wait cannot be answered, so it ends the program with status
// 0. This is what stops an endless control loop under test.
TEST(ConsoleTest, WaitKeyHandsOutKeysThenEndsTheProgram) {
  Screen screen;
  ScriptedHost host(Keys().Type("a").Extended(Scan::kUp));
  Console console(screen, host);
  EXPECT_EQ(console.WaitKey(), CharKey('a'));
  EXPECT_EQ(console.WaitKey(), ExtendedKey(Scan::kUp));
  try {
    console.WaitKey();
    FAIL() << "no ProgramExit";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
}

// Idle(2) costs two polls before 'y' arrives. Unlike WaitKey, polling past the last key gives no
// key and does not throw.
TEST(ConsoleTest, PollKeyReportsPausesAndTheEndAsNoKey) {
  Screen screen;
  ScriptedHost host(Keys().Idle(2).Type("y"));
  Console console(screen, host);
  EXPECT_EQ(console.PollKey(), std::nullopt);
  EXPECT_EQ(console.PollKey(), std::nullopt);
  EXPECT_EQ(console.PollKey(), CharKey('y'));
  EXPECT_EQ(console.PollKey(), std::nullopt);
}

TEST(ScriptedHostTest, KeysFromTextMakesNewlinesEnter) {
  // The byte 0xEA must arrive as 234; read as a signed char it would be -22.
  EXPECT_EQ(ScriptedHost::KeysFromText("a\n\xEA"),
            (std::vector<Key>{CharKey('a'), CharKey(kEnter), CharKey(234)}));
  // Line adds the Enter itself, so the Backspace comes after it in the list.
  EXPECT_EQ(Keys().Line("ab").Backspace().Extended(Scan::kF1).Raw(CharKey(27)).keys(),
            (std::vector<Key>{CharKey('a'), CharKey('b'), CharKey(kEnter), CharKey(kBackspace),
                              ExtendedKey(Scan::kF1), CharKey(27)}));
}

TEST(ScriptedHostTest, WaitKeyPassesOverPauses) {
  Screen screen;
  ScriptedHost host(Keys().Idle(3).Type("q").Idle());
  EXPECT_EQ(host.WaitKey(screen), CharKey('q'));
  // The first wait used up three pauses and 'q', leaving the trailing pause. The second wait
  // consumes that too, yet keys_used stays at 1 because pauses are not counted as keys.
  EXPECT_EQ(host.keys_left(), 1U);
  EXPECT_EQ(host.WaitKey(screen), std::nullopt);
  EXPECT_EQ(host.keys_left(), 0U);
  EXPECT_EQ(host.keys_used(), 1);
}

TEST(ScriptedHostTest, CountsAFrameOnlyWhenTheScreenChangedSinceTheLast) {
  Screen screen;
  ScriptedHost host(Keys().Type("abcd"));
  Console console(screen, host);
  console.WaitKey();
  // The first wait counts a frame though nothing has been printed yet.
  EXPECT_EQ(host.frames(), 1);
  console.WaitKey();
  EXPECT_EQ(host.frames(), 1);
  for (int i = 0; i < 100; ++i) console.Print("x");
  // A hundred prints add no frame by themselves; the next poll presents them all as one.
  EXPECT_EQ(host.frames(), 1);
  console.PollKey();
  EXPECT_EQ(host.frames(), 2);
  console.WaitKey();
  EXPECT_EQ(host.frames(), 2);
}

TEST(ScriptedHostTest, OnWaitSeesTheScreenBeforeEachKey) {
  Screen screen;
  ScriptedHost host(Keys().Line("ab"));
  std::vector<std::string> snapshots;
  host.set_on_wait([&](const Screen& s) { snapshots.push_back(s.RowText(1).substr(0, 4)); });
  Console console(screen, host);
  console.Locate(1, 1);
  EXPECT_EQ(console.LineInput("?"), "ab");
  // Three keys, 'a', 'b' and Enter, give three snapshots, each taken before its key is handed out.
  // The first therefore shows only the prompt, and the last shows the whole answer waiting for
  // Enter.
  EXPECT_EQ(snapshots, (std::vector<std::string>{"?   ", "?a  ", "?ab "}));
}

}  // namespace
}  // namespace vord::platform
