#include "verdict/verdict_host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/main_loop.h"
#include "hosts/scripted/scripted_host.h"
#include "pc/screen_rgb.h"
#include "values/standard_value_table.h"
#include "verdict/child_process.h"

namespace vord::verdict {
namespace {

using platform::AsideLine;
using platform::Keys;
using platform::ScriptedHost;

// A scripted host that keeps what it was asked to show beside the screen,
// and the screen's text at each of those moments.
class AsideHost : public ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  void ShowAside(const std::vector<AsideLine>& lines) override { shown.push_back(lines); }
  std::vector<std::vector<AsideLine>> shown;
};

// A folder with an executable script standing in for vord-batch.
class FakeBatch {
 public:
  explicit FakeBatch(const std::string& body) {
    char name[] = "/tmp/vord-verdict-test-XXXXXX";
    folder_ = ::mkdtemp(name);
    std::ofstream(program()) << "#!/bin/sh\n" << body << "\n";
    ::chmod(program().c_str(), 0755);
  }
  ~FakeBatch() { std::filesystem::remove_all(folder_); }
  std::filesystem::path program() const { return folder_ / "vord-batch"; }
  std::filesystem::path folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

Keys WorkedExample(Keys keys = Keys()) {
  return keys.Line("N").Line("12").Enter().Line("0.1").Enter().Line("5");
}

// The frame's pixels as one string, to compare.
std::string Pixels(const platform::Screen& screen) {
  int width = 0;
  int height = 0;
  const std::vector<std::uint8_t> rgb = platform::RenderRgb(screen, &width, &height);
  return std::string(rgb.begin(), rgb.end());
}

// Polls enough for a child process to answer before the script goes on.
Keys Waiting(Keys keys) {
  return keys.Idle(400);
}

std::vector<std::string> ReadAll(ChildProcess& child) {
  std::vector<std::string> lines;
  for (int i = 0; i < 500 && !child.finished(); ++i) {
    for (std::string& line : child.ReadLines()) lines.push_back(std::move(line));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return lines;
}

TEST(ChildProcess, GivesItsInputAndReadsItsLines) {
  Expected<ChildProcess> child =
      ChildProcess::Start("/bin/sh", {"-c", "tr a-z A-Z; printf end"}, "first\nsecond\n");
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(ReadAll(*child), (std::vector<std::string>{"FIRST", "SECOND", "end"}));
}

TEST(ChildProcess, SaysWhyAProgramCannotStart) {
  const Expected<ChildProcess> child = ChildProcess::Start("/nonexistent/vord-batch", {}, "");
  ASSERT_FALSE(child);
  EXPECT_NE(child.error().find("/nonexistent/vord-batch"), std::string::npos) << child.error();
}

TEST(ChildProcess, EndsAChildStillAtWork) {
  pid_t pid = 0;
  {
    Expected<ChildProcess> child = ChildProcess::Start("/bin/sh", {"-c", "echo $$; sleep 100"}, "");
    ASSERT_TRUE(child);
    const std::vector<std::string> lines = [&] {
      for (int i = 0; i < 500; ++i) {
        std::vector<std::string> got = child->ReadLines();
        if (!got.empty()) return got;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      return std::vector<std::string>{};
    }();
    ASSERT_EQ(lines.size(), 1U);
    pid = std::stoi(lines[0]);
  }
  EXPECT_NE(::kill(pid, 0), 0) << "the child outlived its object";
}

TEST(AnswerLine, TheFewestDigitsThatGiveTheStoredAnswers) {
  struct Case {
    bool pnp;
    float Vcc, fLow, Vin, RL, tol;
    const char* line;
  } const cases[] = {
      {false, 12, 60, 0.1F, 1000, 5, "N,12,60,0.1,1000,5"},
      {true, 24, 250e6F, 1e-6F, 33000, 10, "P,-24,2.5e+08,1e-06,33000,10"},
  };
  for (const Case& c : cases) {
    design::DesignRecord record;
    record.pnp = c.pnp ? 1 : 0;
    record.Vcc = c.Vcc;
    record.fLow = c.fLow;
    record.Vin = c.Vin;
    record.RL = c.RL;
    record.tol = c.tol;
    EXPECT_EQ(AnswerLine(record), c.line);
  }
}

TEST(ParseVerdictLine, LinesTonesSummaryAndErrors) {
  const Expected<DesignVerdict> verdict = ParseVerdictLine(
      R"({"aside":[{"text":"It distorts","tone":"bad"},{"text":"plain"}],"summary":"distorts"})");
  ASSERT_TRUE(verdict);
  ASSERT_EQ(verdict->aside.size(), 2U);
  EXPECT_EQ(verdict->aside[0].text, "It distorts");
  EXPECT_EQ(verdict->aside[0].tone, AsideLine::Tone::kBad);
  EXPECT_EQ(verdict->aside[1].tone, AsideLine::Tone::kPlain);
  EXPECT_EQ(verdict->summary, "distorts");

  const Expected<DesignVerdict> error = ParseVerdictLine(R"({"error":"no simulator"})");
  ASSERT_FALSE(error);
  EXPECT_EQ(error.error(), "no simulator");
  EXPECT_FALSE(ParseVerdictLine("not json"));
}

TEST(VerdictHost, ShowsTheVerdictBesideAnUnchangedScreenAndSumsUp) {
  const FakeBatch batch(
      R"(read answers; printf '{"aside":[{"text":"got %s","tone":"bad"}],"summary":"it distorts"}\n' "$answers")");
  const Keys keys = Waiting(WorkedExample(Keys().Enter()));

  values::TableShelf plain_shelf{VORD_TEST_DATA_FOLDER};
  ScriptedHost plain(Keys(keys).Type("n"));
  std::string plain_screen;
  plain.set_on_wait([&](const platform::Screen& screen) { plain_screen = Pixels(screen); });
  control::RunProgram(plain, plain_shelf);

  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  AsideHost inner(Keys(keys).Type("n"));
  std::string watched_screen;
  inner.set_on_wait([&](const platform::Screen& screen) { watched_screen = Pixels(screen); });
  VerdictHost host(inner, batch.program(), true);
  EXPECT_EQ(control::RunProgram(host, shelf, &host), 0);

  ASSERT_FALSE(inner.shown.empty());
  ASSERT_EQ(inner.shown[0].size(), 1U);
  EXPECT_EQ(inner.shown[0][0].text, "got N,12,60,0.1,1000,5");
  EXPECT_EQ(inner.shown[0][0].tone, AsideLine::Tone::kBad);
  EXPECT_EQ(watched_screen, plain_screen);

  std::ostringstream summary;
  host.WriteSummary(summary);
  EXPECT_EQ(summary.str(),
            "vord: N,12,60,0.1,1000,5: it distorts (vord-report N,12,60,0.1,1000,5; "
            "vord-report --method sound N,12,60,0.1,1000,5)\n");
}

TEST(VerdictHost, AMissingSimulatorIsNamedOnceAndTheNextDesignClearsTheAside) {
  const FakeBatch batch("exit 0");  // a child that says nothing
  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  AsideHost inner(Waiting(WorkedExample(Waiting(WorkedExample(Keys().Enter())).Type("y"))));
  VerdictHost host(inner, batch.folder() / "no-such-program", true);
  control::RunProgram(host, shelf, &host);

  int named = 0;
  int cleared = 0;
  for (const std::vector<AsideLine>& lines : inner.shown) {
    if (lines.empty()) ++cleared;
    if (!lines.empty() && lines[0].text.find("No simulator was found") == 0) ++named;
  }
  EXPECT_EQ(named, 1);
  EXPECT_EQ(cleared, 1);
  std::ostringstream summary;
  host.WriteSummary(summary);
  EXPECT_NE(summary.str().find("no verdict"), std::string::npos) << summary.str();
}

TEST(VerdictHost, OffShowsNothingAndSumsNothing) {
  const FakeBatch batch(R"(printf '{"aside":[{"text":"x"}],"summary":"y"}\n')");
  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  AsideHost inner(Waiting(WorkedExample(Keys().Enter())).Type("n"));
  VerdictHost host(inner, batch.program(), false);
  control::RunProgram(host, shelf, &host);
  EXPECT_TRUE(inner.shown.empty());
  std::ostringstream summary;
  host.WriteSummary(summary);
  EXPECT_EQ(summary.str(), "");
}

}  // namespace
}  // namespace vord::verdict
