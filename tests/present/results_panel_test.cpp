#include "present/results_panel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "design/engine_pass.h"
#include "design/transistor.h"
#include "hosts/scripted/scripted_host.h"
#include "pc/console.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "present/panel_designs.h"
#include "present/schematic.h"
#include "record/design_record.h"
#include "support/worked_example.h"
#include "values/rounding.h"
#include "values/standard_value_table.h"

namespace vord::present {
namespace {

using platform::Keys;
using platform::Scan;

// NPN, 12 V, 60 Hz, 0.1 V RMS into 1000 ohm, 5 %: centred, then swamped.
design::DesignRecord WorkedExample() {
  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  design::DesignRecord record = vord::test_support::WorkedExampleParameters();
  design::ChooseTransistor(record);
  EXPECT_TRUE(design::RunEngine(record, shelf));
  return record;
}

struct ResultScreen {
  explicit ResultScreen(const Keys& keys) : host(keys) {}
  platform::Screen screen;
  platform::ScriptedHost host;
  platform::Console console{screen, host};
};

std::string WithoutTrailingBlanks(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// The 30 rows of a golden file, trailing blanks dropped.
std::vector<std::string> GoldenRows(const std::string& name) {
  std::ifstream file(std::string(VORD_TEST_FIXTURES) + "/golden/" + name);
  std::vector<std::string> rows;
  for (std::string line; std::getline(file, line);) rows.push_back(WithoutTrailingBlanks(line));
  return rows;
}

// The text grid of the result screen while the question waits for its answer.
std::vector<std::string> ScreenRowsAtQuestion(const design::DesignRecord& record) {
  ResultScreen result(Keys().Type("y"));
  std::vector<std::string> rows;
  result.host.set_on_wait([&rows](const platform::Screen& screen) {
    for (int row = 1; row <= screen.rows(); ++row) {
      rows.push_back(WithoutTrailingBlanks(screen.RowText(row)));
    }
  });
  DrawSchematic(result.console, record);
  ShowResults(result.console, record);
  return rows;
}

TEST(ResultsPanelTest, GoldenScreens) {
  struct Golden {
    const char* file;
    design::DesignRecord record;
  };
  const Golden goldens[] = {
      {"results_worked_example.txt", WorkedExample()},
      {"results_case1_npn.txt", Case1NpnDesign()},
      {"results_pnp_case2.txt", PnpCase2Design()},
  };
  for (const Golden& golden : goldens) {
    SCOPED_TRACE(golden.file);
    const std::vector<std::string> expected = GoldenRows(golden.file);
    ASSERT_EQ(expected.size(), 30u);
    const std::vector<std::string> shown = ScreenRowsAtQuestion(golden.record);
    ASSERT_EQ(shown.size(), 30u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(shown[i], expected[i]) << "row " << i + 1;
    }
  }
}

TEST(ResultsPanelTest, PanelIsYellowAndLeavesTheDividerWhole) {
  ResultScreen result(Keys().Type("y"));
  const design::DesignRecord record = SwampedNpnDesign();
  DrawSchematic(result.console, record);
  ShowResults(result.console, record);
  const platform::Screen& screen = result.screen;
  for (const auto& [row, column] : {std::pair{1, 14}, {3, 3}, {3, 10}, {18, 17}, {28, 25}}) {
    EXPECT_EQ(screen.GraphicsCellAt(row, column).foreground, platform::kYellow)
        << "row " << row << ", column " << column;
  }
  for (int y = 25; y <= 355; ++y) EXPECT_EQ(screen.PixelAt(60, y), 15) << "y " << y;
  EXPECT_EQ(screen.PixelAt(9, 26), platform::kBlack);
}

TEST(ResultsPanelTest, QuestionWaitsWithTheCursorAtRow29) {
  ResultScreen result(Keys().Type("y"));
  int row = 0;
  int column = 0;
  result.host.set_on_wait([&](const platform::Screen& screen) {
    row = screen.cursor_row();
    column = screen.cursor_column();
  });
  const design::DesignRecord record = Case1NpnDesign();
  DrawSchematic(result.console, record);
  ShowResults(result.console, record);
  EXPECT_EQ(row, 29);
  EXPECT_EQ(column, 1);
}

struct AnswerCase {
  const char* name;
  Keys keys;
  bool ends;  // N: the screen is cleared and the program ends with status 0
};

TEST(ResultsPanelTest, OnlyYAndNAnswerTheQuestion) {
  const Keys ignored = Keys()
                           .Type("Q")
                           .Enter()
                           .Extended(Scan::kUp)
                           .Extended(Scan::kDown)
                           .Extended(Scan::kLeft)
                           .Extended(Scan::kRight)
                           .Extended(Scan::kF1)
                           .Raw(platform::CharKey(platform::kEscape))
                           .Raw(platform::Key{0, static_cast<std::uint8_t>('Y')})
                           .Type(" x1")
                           .Idle(3);
  const AnswerCase cases[] = {
      {"y", Keys().Type("y"), false},
      {"Y", Keys().Type("Y"), false},
      {"n", Keys().Type("n"), true},
      {"N", Keys().Type("N"), true},
      {"ignored keys, then y", Keys(ignored).Type("y"), false},
      {"ignored keys, then n", Keys(ignored).Type("n"), true},
  };
  const design::DesignRecord record = SwampedNpnDesign();
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResultScreen result(c.keys);
    DrawSchematic(result.console, record);
    std::optional<int> exit_status;
    try {
      ShowResults(result.console, record);
    } catch (const platform::ProgramExit& exit) {
      exit_status = exit.status;
    }
    EXPECT_EQ(result.host.keys_left(), 0u) << "every key up to the answer is read";
    if (c.ends) {
      EXPECT_EQ(exit_status, std::optional<int>{0});
      int lit = 0;
      for (int y = 0; y < platform::kGraphicsHeight; ++y) {
        for (int x = 0; x < platform::kGraphicsWidth; ++x) {
          if (result.screen.PixelAt(x, y) != platform::kBlack) ++lit;
        }
      }
      EXPECT_EQ(lit, 0) << "the screen is cleared";
      EXPECT_EQ(WithoutTrailingBlanks(result.screen.RowText(28)), "");
    } else {
      EXPECT_FALSE(exit_status.has_value());
      EXPECT_EQ(WithoutTrailingBlanks(result.screen.RowText(28)),
                std::string(24, ' ') + "Do you wish to do another Y/N");
    }
  }
}

TEST(ResultsPanelTest, KeysAfterTheAnswerStayInTheBuffer) {
  ResultScreen result(Keys().Type("yN"));
  const design::DesignRecord record = Case1NpnDesign();
  DrawSchematic(result.console, record);
  ShowResults(result.console, record);
  EXPECT_EQ(result.host.keys_used(), 1);
  EXPECT_EQ(result.host.keys_left(), 1u);
}

TEST(ResultsPanelTest, RestartPendingWritesNothingAndReadsNoKey) {
  ResultScreen result(Keys().Type("n"));
  design::DesignRecord record = SwampedNpnDesign();
  DrawSchematic(result.console, record);
  record.restart = design::kRestartPending;
  const std::uint64_t generation = result.screen.generation();
  ShowResults(result.console, record);
  EXPECT_EQ(result.screen.generation(), generation);
  EXPECT_EQ(result.host.keys_used(), 0);
}

}  // namespace
}  // namespace vord::present
