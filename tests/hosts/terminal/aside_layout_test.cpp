#include "hosts/terminal/aside_layout.h"

#include <gtest/gtest.h>

namespace vord::platform::terminal {
namespace {

constexpr TerminalSize kResultScreen{80, 30};

TEST(AsideRegion, BelowWhenRowsSpareElseRightElseNowhere) {
  struct Case {
    TerminalSize terminal;
    AsideRegion region;
  } const cases[] = {
      {{100, 34}, {31, 0, 100, 3}},  // rows below first
      {{80, 32}, {31, 0, 80, 1}},    // one blank row, then one row of text
      {{120, 30}, {0, 81, 39, 30}},  // columns to the right
      {{80, 31}, {0, 0, 0, 0}},      // a blank row only: no room
      {{80, 30}, {0, 0, 0, 0}},      // the screen's own size
      {{104, 30}, {0, 0, 0, 0}},     // to the right, narrower than the least width
      {{105, 30}, {0, 81, 24, 30}},
  };
  for (const Case& c : cases) {
    const AsideRegion region = AsideRegionFor(c.terminal, kResultScreen);
    EXPECT_EQ(region.row, c.region.row) << c.terminal.columns << "x" << c.terminal.rows;
    EXPECT_EQ(region.column, c.region.column) << c.terminal.columns << "x" << c.terminal.rows;
    EXPECT_EQ(region.width, c.region.width) << c.terminal.columns << "x" << c.terminal.rows;
    EXPECT_EQ(region.height, c.region.height) << c.terminal.columns << "x" << c.terminal.rows;
  }
}

}  // namespace
}  // namespace vord::platform::terminal
