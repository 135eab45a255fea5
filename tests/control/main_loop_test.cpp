#include "control/main_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/scripted/scripted_host.h"
#include "pc/console.h"
#include "values/standard_value_table.h"

namespace vord::control {
namespace {

using platform::Keys;
using platform::Screen;
using platform::ScriptedHost;

// The worked example's six answers: N, 12 V, 60 Hz (default), 0.1 V, 1000 ohm (default), 5 %.
Keys WorkedExample(Keys keys = Keys()) {
  return keys.Line("N").Line("12").Enter().Line("0.1").Enter().Line("5");
}

struct Pass {
  Screen screen;
  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  design::DesignRecord record;
};

TEST(MainLoop, WorkedExampleReachesTheResultScreenAndYReturns) {
  Pass pass;
  ScriptedHost host(WorkedExample().Type("y"));
  platform::Console console(pass.screen, host);
  RunOnePass(console, pass.record, pass.shelf);
  EXPECT_EQ(host.keys_left(), 0U);
  EXPECT_EQ(pass.screen.mode(), platform::ScreenMode::kGraphics);
  EXPECT_EQ(pass.record.Q1, "2N5089");
  EXPECT_EQ(pass.record.designCase, 3.0F);
  EXPECT_EQ(pass.record.swamped, 1.0F);
  EXPECT_EQ(pass.screen.RowText(11).substr(2, 2), "Q1");
  EXPECT_NE(pass.screen.RowText(11).find("2N5089"), std::string::npos);
  EXPECT_NE(pass.screen.RowText(28).find("Do you wish to do another Y/N"), std::string::npos);
}

// S at any of the six prompts: nothing is computed, drawn, rounded or asked;
// the next screen is the empty form again.
TEST(MainLoop, RestartAtEveryPromptSkipsEveryStage) {
  const Keys restart_at[] = {
      Keys().Line("S"),
      Keys().Line("N").Line("s"),
      Keys().Line("N").Line("12").Line("Sixty"),
      Keys().Line("P").Line("-12").Enter().Line("start"),
      Keys().Line("N").Line("12").Enter().Line("0.1").Line("S"),
      Keys().Line("N").Line("12").Enter().Line("0.1").Enter().Line("s"),
  };
  for (std::size_t prompt = 0; prompt < std::size(restart_at); ++prompt) {
    Pass pass;
    ScriptedHost host(restart_at[prompt]);
    platform::Console console(pass.screen, host);
    RunOnePass(console, pass.record, pass.shelf);
    EXPECT_EQ(pass.record.restart, "TRUE") << prompt;
    EXPECT_EQ(pass.record.designCase, 0.0F) << prompt;
    EXPECT_EQ(pass.shelf.counters().opens, 0U) << prompt;
    EXPECT_EQ(pass.screen.mode(), platform::ScreenMode::kText) << prompt;
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(pass.screen.RowText(row).find("COMPUTING VALUES"), std::string::npos) << prompt;
    }
  }
}

// Nothing of one design reaches the next: after a swamped PNP design the
// second form starts from an all-zero record.
TEST(MainLoop, NothingOfOneDesignReachesTheNext) {
  Pass pass;
  bool checked = false;
  bool seen_result_screen = false;
  // A PNP design, y, then Q at the second form.
  ScriptedHost host(
      Keys().Line("P").Line("-12").Enter().Line("0.1").Enter().Line("5").Type("y").Line("Q"));
  // The first wait in text mode after the result screen is the second form's.
  host.set_on_wait([&](const Screen& screen) {
    if (screen.mode() == platform::ScreenMode::kGraphics) seen_result_screen = true;
    if (!seen_result_screen || checked || screen.mode() != platform::ScreenMode::kText) return;
    checked = true;
    EXPECT_EQ(pass.record.designCase, 0.0F);
    EXPECT_EQ(pass.record.swamped, 0.0F);
    EXPECT_EQ(pass.record.pnp, 0.0F);
    EXPECT_EQ(pass.record.Q1, "");
    EXPECT_EQ(pass.record.REb, 0.0F);
    EXPECT_EQ(pass.record.restart, "");
  });
  platform::Console console(pass.screen, host);
  RunOnePass(console, pass.record, pass.shelf);
  EXPECT_EQ(pass.record.pnp, 1.0F);
  EXPECT_EQ(pass.record.swamped, 1.0F);
  EXPECT_THROW(RunOnePass(console, pass.record, pass.shelf), platform::ProgramExit);
  EXPECT_TRUE(checked);
}

// A swamped emitter that cannot be built (0.1 V into 1 ohm): the notice, the
// bell, one line read, and the pass ends with nothing drawn or asked.
TEST(MainLoop, SwampFailureShowsItsNoticeAndStartsOver) {
  Pass pass;
  Screen at_notice;
  ScriptedHost host(Keys().Line("N").Line("12").Enter().Line("0.1").Line("1").Line("5").Enter());
  host.set_on_wait([&](const Screen& screen) {
    if (screen.RowText(10).find("too large") != std::string::npos) at_notice = screen;
  });
  platform::Console console(pass.screen, host);
  RunOnePass(console, pass.record, pass.shelf);
  EXPECT_EQ(host.keys_left(), 0U);
  EXPECT_EQ(pass.record.restart, "TRUE");
  EXPECT_EQ(pass.screen.mode(), platform::ScreenMode::kText);
  EXPECT_EQ(pass.record.C1, 0.0F) << "no capacitor is selected";
  EXPECT_EQ(host.bells(), 1);
  const struct {
    int row;
    int column;
    const char* text;
  } kNotice[] = {
      {10, 10, "This input signal is too large for this load resistance."},
      {12, 10, "Lower the input signal or raise the load, then try again."},
      {16, 25, "Press <ENTER> to start over."},
  };
  for (const auto& line : kNotice) {
    EXPECT_EQ(at_notice.RowText(line.row).find(line.text),
              static_cast<std::size_t>(line.column - 1))
        << line.text;
    EXPECT_EQ(at_notice.CellAt(line.row, line.column).foreground, platform::kBrightWhite);
    EXPECT_EQ(at_notice.CellAt(line.row, line.column).background, platform::kBlue);
  }
}

TEST(MainLoop, QuitAndNoEndWithStatusZero) {
  const Keys endings[] = {
      Keys().Enter().Line("q"), Keys().Enter().Line("N").Line("Quit"),
      WorkedExample(Keys().Enter()).Type("n"),
      Keys().Enter(),  // the end of input
  };
  for (const Keys& keys : endings) {
    values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
    ScriptedHost host(keys);
    EXPECT_EQ(RunProgram(host, shelf), 0);
  }
}

}  // namespace
}  // namespace vord::control
