// The cell presenter on a recording canvas: only changed cells are drawn,
// and when the colour pairs run out every cell ends in a pair that shows its
// own colours (or the default colours, when even a fresh set is too small).
#include "hosts/terminal/cell_presenter.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "pc/screen_geometry.h"

namespace vord::platform::terminal {
namespace {

// What a terminal would show: per cell the character and the pair it was
// drawn in, per pair the colours defined last.
struct RecordingTerminal : CellCanvas {
  std::map<int, std::pair<int, int>> pair_colours;
  std::vector<std::pair<char32_t, int>> cells =
      std::vector<std::pair<char32_t, int>>(static_cast<std::size_t>(2 * kTextColumns));
  int puts = 0;

  void Put(int row, int column, const TerminalCell& cell, int pair) override {
    cells[static_cast<std::size_t>(row * kTextColumns + column)] = {cell.character, pair};
    ++puts;
  }
  ColourPairs::Define Definer() {
    return [this](int pair, int foreground, int background) {
      pair_colours[pair] = {foreground, background};
      return true;
    };
  }
};

TerminalCell Cell(char32_t character, int foreground, int background) {
  return TerminalCell{character, TerminalColour{foreground, false},
                      TerminalColour{background, false}};
}

// Two rows; cell i in colour i % `colours` on 0.
TerminalFrame Frame(int colours, char32_t character) {
  TerminalFrame frame(static_cast<std::size_t>(2 * kTextColumns), Cell(U' ', 7, 0));
  for (std::size_t i = 0; i < frame.size(); ++i) {
    frame[i] = Cell(character, static_cast<int>(i) % colours + 1, 0);
  }
  return frame;
}

// Every cell shows its own colours.
void ExpectShown(const RecordingTerminal& terminal, const TerminalFrame& frame) {
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const auto [character, pair] = terminal.cells[i];
    ASSERT_EQ(character, frame[i].character) << "cell " << i;
    ASSERT_NE(pair, 0) << "cell " << i;
    const std::pair<int, int> want{frame[i].foreground.number, frame[i].background.number};
    ASSERT_EQ(terminal.pair_colours.at(pair), want) << "cell " << i;
  }
}

TEST(CellPresenterTest, OnlyChangedCellsAreDrawn) {
  RecordingTerminal terminal;
  ColourPairs pairs(255, false, terminal.Definer());
  CellPresenter presenter(terminal, pairs);
  TerminalFrame frame = Frame(3, U'a');
  presenter.Draw(frame);
  EXPECT_EQ(terminal.puts, 2 * kTextColumns);
  frame[5] = Cell(U'b', 2, 0);
  presenter.Draw(frame);
  EXPECT_EQ(terminal.puts, 2 * kTextColumns + 1);
  ExpectShown(terminal, frame);
  presenter.Forget();
  presenter.Draw(frame);
  EXPECT_EQ(terminal.puts, 4 * kTextColumns + 1);
}

TEST(CellPresenterTest, PairsThatRunOutAreHandedOutAfresh) {
  RecordingTerminal terminal;
  ColourPairs pairs(6, false, terminal.Definer());
  CellPresenter presenter(terminal, pairs);
  presenter.Draw(Frame(5, U'a'));
  ExpectShown(terminal, Frame(5, U'a'));
  // Five other colours: eleven pairs would be needed in all.
  TerminalFrame other = Frame(5, U'b');
  for (TerminalCell& cell : other) cell.background.number = 4;
  presenter.Draw(other);
  ExpectShown(terminal, other);
  EXPECT_EQ(pairs.used(), 5);
}

TEST(CellPresenterTest, TooFewPairsForOneFrameFallBackToTheDefaultColours) {
  RecordingTerminal terminal;
  ColourPairs pairs(3, false, terminal.Definer());
  CellPresenter presenter(terminal, pairs);
  const TerminalFrame frame = Frame(5, U'c');
  presenter.Draw(frame);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const auto [character, pair] = terminal.cells[i];
    EXPECT_EQ(character, U'c');
    if (pair == 0) continue;
    const std::pair<int, int> want{frame[i].foreground.number, 0};
    EXPECT_EQ(terminal.pair_colours.at(pair), want) << "cell " << i;
  }
}

TEST(CellPresenterTest, AMonochromeTerminalUsesPairZero) {
  RecordingTerminal terminal;
  ColourPairs pairs(0, true, terminal.Definer());
  CellPresenter presenter(terminal, pairs);
  presenter.Draw(Frame(5, U'd'));
  for (const auto& [character, pair] : terminal.cells) EXPECT_EQ(pair, 0);
  EXPECT_TRUE(terminal.pair_colours.empty());
}

}  // namespace
}  // namespace vord::platform::terminal
