// vord-report through its entry: the page written whole or not at all,
// refusals as vord-batch words them, wrong arguments and inputs.
#include "report/report_tool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_stream.h"
#include "report/plot.h"
#include "report/report_arguments.h"
#include "request/answer_reader.h"

namespace vord::report {
namespace {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

ToolRun RunTool(std::vector<std::string_view> arguments, const std::string& input = "") {
  platform::TextSource in(input);
  std::ostringstream out;
  std::ostringstream err;
  ToolRun run;
  run.status = RunReportTool(arguments, in, out, err, VORD_TEST_DATA_FOLDER);
  run.out = out.str();
  run.err = err.str();
  return run;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class ReportToolTest : public ::testing::Test {
 protected:
  ReportToolTest()
      : folder_(std::filesystem::temp_directory_path() /
                ("vord_report_test_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_);
  }
  ~ReportToolTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  [[nodiscard]] std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  std::filesystem::path folder_;
};

TEST_F(ReportToolTest, WritesTheWorkedExamplesPageToTheFileAlone) {
  const std::string path = (folder_ / "amp.html").string();
  const ToolRun run = RunTool({"N,12,60,0.1,1000,5", "-o", path});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"amp.html"});
  const std::string page = ReadFile(path);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0U);
  EXPECT_NE(page.find("2N5089"), std::string::npos);
  EXPECT_NE(page.find("src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);
  EXPECT_NE(page.find("id=\"netlist\""), std::string::npos);
  EXPECT_EQ(page.rfind("</html>\n"), page.size() - 8);
}

TEST_F(ReportToolTest, EachMethodsPageShowsTheOtherMethodsDesignBesideIt) {
  const ToolRun classic = RunTool({"N,12,60,0.1,1000,5"});
  const ToolRun sound = RunTool({"N,12,60,0.1,1000,5", "--method", "sound"});
  ASSERT_EQ(classic.status, kExitDone) << classic.err;
  ASSERT_EQ(sound.status, kExitDone) << sound.err;
  EXPECT_NE(classic.out.find("id=\"methods-table\""), std::string::npos);
  EXPECT_NE(sound.out.find("id=\"methods-table\""), std::string::npos);
  // The sound design's own word stands on its page; the classic page quotes it
  // in the comparison only. Each design is judged against its own method's
  // THD limit, on either page.
  EXPECT_NE(sound.out.find("id=\"sound-word\""), std::string::npos);
  EXPECT_EQ(classic.out.find("id=\"sound-word\""), std::string::npos);
  EXPECT_NE(classic.out.find("id=\"methods-sound-word\""), std::string::npos);
  EXPECT_NE(classic.out.find(", classic method</p>"), std::string::npos);
  EXPECT_NE(sound.out.find(", sound method</p>"), std::string::npos);
  for (const std::string* page : {&classic.out, &sound.out}) {
    EXPECT_NE(page->find("<tr><td>THD limit of the request</td><td>10 %</td><td>1 %</td></tr>"),
              std::string::npos);
    EXPECT_NE(page->find("above the limit of 10 %"), std::string::npos);
  }
  const ToolRun both = RunTool({"N,12,60,0.1,1000,5", "--thd-limit", "5"});
  EXPECT_NE(both.out.find("<tr><td>THD limit of the request</td><td>5 %</td><td>5 %</td></tr>"),
            std::string::npos);
}

TEST_F(ReportToolTest, TheFirstAnswerLineOfStandardInputGoesToStandardOutput) {
  const ToolRun run = RunTool({}, "# a comment\n\nP, -12, , 0.05, , 10\n");
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.out.rfind("<!DOCTYPE html>", 0), 0U);
  EXPECT_NE(run.out.find("P, -12, , 0.05, , 10"), std::string::npos);
}

TEST_F(ReportToolTest, ARefusedLineLeavesNoPageAndTheOldFileAsItWas) {
  const std::filesystem::path old_page = folder_ / "old.html";
  std::ofstream(old_page) << "old";
  const struct {
    std::vector<std::string_view> arguments;
    std::string input;
    std::string err;
  } cases[] = {
      {{"N,2,60,0.1,1000,5"},
       "",
       "{\"line\":1,\"error\":\"Supply voltage should not less then 3 volts.\","
       "\"input\":\"N,2,60,0.1,1000,5\"}\n"},
      {{},
       "\n# answers\nN, 12\n",
       "{\"line\":3,\"error\":\"expected 6 comma-separated answers, found 2\","
       "\"input\":\"N, 12\"}\n"},
      {{},
       "\n" + std::string(request::kMaxLineBytes + 1, 'x') + "\n",
       "{\"line\":2,\"error\":\"line too long\"}\n"},
  };
  for (const auto& c : cases) {
    for (const std::filesystem::path& target : {old_page, folder_ / "new.html"}) {
      std::vector<std::string_view> arguments = c.arguments;
      const std::string path = target.string();
      arguments.push_back("-o");
      arguments.push_back(path);
      const ToolRun run = RunTool(arguments, c.input);
      EXPECT_EQ(run.status, kExitRefused);
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"old.html"});
      EXPECT_EQ(ReadFile(old_page), "old");
    }
  }
}

TEST_F(ReportToolTest, APlotPlplotCouldNotDrawGivesNoPage) {
  const std::string path = (folder_ / "amp.html").string();
  FailPlotsForTests("plinit: Insufficient memory");
  const ToolRun run = RunTool({"N,12,60,0.1,1000,5", "-o", path});
  FailPlotsForTests(nullptr);
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_EQ(run.err,
            "vord-report: the plots could not be drawn: PLplot: plinit: Insufficient memory\n");
  EXPECT_TRUE(FilesInFolder().empty());
  EXPECT_TRUE(TakePlotFailure());
}

TEST_F(ReportToolTest, AnUnwritablePageIsReported) {
  const std::string path = (folder_ / "no such folder" / "amp.html").string();
  const ToolRun run = RunTool({"N,12,60,0.1,1000,5", "-o", path});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_NE(run.err.find("no such folder"), std::string::npos) << run.err;
  EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(ReportToolTest, WrongUseEndsWithStatusTwo) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string input;
    std::string_view err_part;
  } cases[] = {
      {{"--bogus"}, "", "unknown argument '--bogus'"},
      {{}, "", "no answer line given"},
      {{}, "# only a comment\n", "no answer line given"},
      {{}, "N,12,60,0.1,1000,5\nN,15,60,0.1,1000,5\n", "more than one answer line"},
      {{"--sweep"},
       std::string(1001, '\n') +
           [] {
             std::string lines;
             for (int i = 0; i < 1001; ++i)
               lines += "N,12,60,0.1," + std::to_string(100 + i) + ",5\n";
             return lines;
           }(),
       "more than 1000 answer lines"},
      {{"--sweep"}, "N,12,60,0.1,1000,5\nN,12,60,0.1,1000,5\n", "do not differ"},
      {{"--sweep"}, "N,12,60,0.1,1000,5\nN,15,70,0.2,1000,5\n", "vary 3 answers"},
      {{"--sweep"}, "N,12,60,0.1,1000,5\nP,-12,60,0.1,1000,5\n", "numeric answer to vary"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.arguments, c.input);
    EXPECT_EQ(run.status, kExitUsage) << c.err_part;
    EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(ReportToolTest, HelpGoesToStandardOutput) {
  const ToolRun run = RunTool({"--help"});
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.out, ReportUsage());
}

TEST_F(ReportToolTest, ASweepRefusesEveryRefusedLineAndWritesNothing) {
  const std::string path = (folder_ / "sweep.html").string();
  const ToolRun run = RunTool({"--sweep", "-o", path},
                              "N,12,60,0.1,100,5\nN,2,60,0.1,1000,5\nN,12,60,0.1,1000,5\nN,12\n");
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_EQ(run.err,
            "{\"line\":2,\"error\":\"Supply voltage should not less then 3 volts.\","
            "\"input\":\"N,2,60,0.1,1000,5\"}\n"
            "{\"line\":4,\"error\":\"expected 6 comma-separated answers, found 2\","
            "\"input\":\"N,12\"}\n");
  EXPECT_TRUE(FilesInFolder().empty());
}

// The plot models a page carries, by plot id.
std::map<std::string, nlohmann::json> PlotModels(const std::string& page) {
  const std::string open = "<script type=\"application/json\" class=\"plot-model\">";
  std::map<std::string, nlohmann::json> models;
  for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at)) {
    at += open.size();
    const nlohmann::json model =
        nlohmann::json::parse(page.substr(at, page.find("</script>", at) - at));
    models[model["id"]] = model;
  }
  return models;
}

// Only the worst corner's least VCE is simulated: every other corner's is an
// estimate, which the corner plot names as such and never draws below 0 V; the
// simulated point stands at the corner of lowest VCEQ, with the figure the
// verdict quotes for the worst corner.
TEST_F(ReportToolTest, TheCornerPlotShowsNoEstimateAsSimulatedAndNoneBelowZero) {
  const ToolRun run = RunTool({"N,12,60,0.1,1000,5"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  const nlohmann::json corners = PlotModels(run.out).at("corners");
  const nlohmann::json* simulated = nullptr;
  double lowest_VCEQ = 1e9;
  for (const nlohmann::json& series : corners["series"]) {
    const std::string name = series["name"];
    for (const double y : series["y"]) {
      EXPECT_GE(y, 0.0) << name;
      if (name.starts_with("VCEQ,")) lowest_VCEQ = std::min(lowest_VCEQ, y);
    }
    if (name.find("simulated") != std::string::npos) {
      simulated = &series;
    } else {
      EXPECT_TRUE(name.starts_with("VCEQ,") || name.find("(estimate") != std::string::npos) << name;
    }
  }
  ASSERT_NE(simulated, nullptr);
  ASSERT_EQ((*simulated)["x"].size(), 1U);
  const double worst_x = (*simulated)["x"][0];
  const double least_V = (*simulated)["y"][0];
  bool lowest_at_worst = false;
  for (const nlohmann::json& series : corners["series"]) {
    if (!series["name"].get<std::string>().starts_with("VCEQ,")) continue;
    for (std::size_t i = 0; i < series["x"].size(); ++i) {
      lowest_at_worst |= series["x"][i] == worst_x && series["y"][i] == lowest_VCEQ;
    }
  }
  EXPECT_TRUE(lowest_at_worst) << "the simulated point stands at corner " << worst_x;
  std::array<char, 32> figure{};
  std::snprintf(figure.data(), figure.size(), "%.3g", least_V);
  std::string verdict = "VCE falls to ";
  verdict += figure.data();
  verdict += " V at the largest input at the worst tolerance corner";
  EXPECT_NE(run.out.find(verdict), std::string::npos) << verdict;
}

TEST_F(ReportToolTest, TwoVariedAnswersGiveASeriesPerValueOfTheOne) {
  std::string lines;
  for (const char* tolerance : {"1", "10"}) {
    for (const char* load : {"100", "1000", "10000"}) {
      lines += std::string("N,12,60,0.1,") + load + ",5" + "\n";
      lines.replace(lines.rfind(",5\n"), 3, std::string(",") + tolerance + "\n");
    }
  }
  const ToolRun run = RunTool({"--sweep"}, lines);
  ASSERT_EQ(run.status, kExitDone) << run.err;
  const std::map<std::string, nlohmann::json> models = PlotModels(run.out);
  ASSERT_EQ(models.size(), 5U);
  const nlohmann::json& gain = models.at("sweep-gain");
  EXPECT_EQ(gain["x"], "load (\u03a9)");
  EXPECT_TRUE(gain["logX"]);
  ASSERT_EQ(gain["series"].size(), 4U);  // simulated and panel AV for each tolerance
  EXPECT_EQ(gain["series"][0]["name"], "simulated, tolerance 1 %");
  EXPECT_EQ(gain["series"][3]["name"], "panel AV, tolerance 10 %");
  for (const nlohmann::json& series : gain["series"]) {
    EXPECT_EQ(series["x"], nlohmann::json::parse("[100.0, 1000.0, 10000.0]")) << series["name"];
  }
}

TEST_F(ReportToolTest, ADesignThatCannotBeBuiltLeavesAGapInTheSweep) {
  const ToolRun run =
      RunTool({"--sweep"}, "N,12,60,0.1,1,5\nN,12,60,0.1,100,5\nN,12,60,0.1,1000,5\n");
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_NE(run.out.find("This input signal is too large for this load resistance."),
            std::string::npos);
  const nlohmann::json gain = PlotModels(run.out).at("sweep-gain");
  EXPECT_EQ(gain["series"][0]["x"], nlohmann::json::parse("[1.0, 100.0, 1000.0]"));
  EXPECT_TRUE(gain["series"][0]["y"][0].is_null());
  EXPECT_FALSE(gain["series"][0]["y"][1].is_null());
}

// A sweep of designs none of which can be built has nothing to draw: each
// line is refused, and there is no page.
TEST_F(ReportToolTest, ASweepWithNoDesignIsRefusedLineByLine) {
  const std::string path = (folder_ / "sweep.html").string();
  const ToolRun run = RunTool({"--sweep", "-o", path}, "N,12,60,0.1,1,5\nN,12,60,0.1,2,5\n");
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_EQ(run.err,
            "{\"line\":1,\"error\":\"This input signal is too large for this load "
            "resistance.\",\"input\":\"N,12,60,0.1,1,5\"}\n"
            "{\"line\":2,\"error\":\"This input signal is too large for this load "
            "resistance.\",\"input\":\"N,12,60,0.1,2,5\"}\n");
  EXPECT_TRUE(FilesInFolder().empty());
}

// The answers are read through the bounded line reader: a line too long is
// refused as soon as its bound is passed, and one page needs no more input.
TEST_F(ReportToolTest, ALineTooLongIsRefusedWithoutReadingOn) {
  const ToolRun run = RunTool({}, std::string(1 << 20, '\0'));
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_EQ(run.err, "{\"line\":1,\"error\":\"line too long\"}\n");
  EXPECT_EQ(run.out, "");
}

TEST_F(ReportToolTest, ADesignThatCannotBeBuiltIsRefusedForOnePage) {
  const ToolRun run = RunTool({"N,12,60,0.1,1,5"});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_EQ(run.err,
            "{\"line\":1,\"error\":\"This input signal is too large for this load "
            "resistance.\",\"input\":\"N,12,60,0.1,1,5\"}\n");
  EXPECT_EQ(run.out, "");
}

TEST_F(ReportToolTest, ALoadSweepDrawsOnePointPerLine) {
  const ToolRun run = RunTool({"--sweep"},
                              "N,12,60,0.1,100,5\nN,12,60,0.1,1000,5\n"
                              "N,12,60,0.1,10000,5\nN,12,60,0.1,100000,5\n");
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_NE(run.out.find("against the load"), std::string::npos);
  EXPECT_NE(run.out.find("\"x\":[100.0,1000.0,10000.0,100000.0]"), std::string::npos);
}

}  // namespace
}  // namespace vord::report
