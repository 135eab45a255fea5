#include "batch/batch_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vord::batch {
namespace {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

ToolRun RunTool(std::vector<std::string_view> arguments, const std::string& input,
                const std::filesystem::path& data_folder = VORD_TEST_DATA_FOLDER) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  ToolRun run;
  run.status = RunBatchTool(arguments, in, out, err, data_folder);
  run.out = out.str();
  run.err = err.str();
  return run;
}

std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

TEST(BatchToolTest, AnswersEveryDesignLineAndNumbersLinesFromOne) {
  const ToolRun run = RunTool({},
                              "# polarity, supply, frequency, input, load, tolerance\n"
                              "N, 12, 60, 0.1, 1000, 5\n"
                              "\n"
                              "N, 50, 60, 0.1, 1000, 5\r\n"
                              "P, -12, , 0.05, , 10\n"
                              "N, 12\n"
                              "N, 12, 60, 0.1, 1, 5");
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.err, "");
  const std::vector<nlohmann::json> lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 5U);
  EXPECT_EQ(lines[0]["line"], 2);
  EXPECT_EQ(lines[0]["Q1"], "2N5089");
  EXPECT_EQ(lines[1], nlohmann::json::parse(
                          R"({"line":4,"error":"Must be 40 volts or less for this design."})"));
  EXPECT_EQ(lines[2]["line"], 5);
  EXPECT_EQ(lines[2]["Q1"], "2N5087");
  EXPECT_EQ(lines[3]["line"], 6);
  EXPECT_TRUE(lines[3].contains("error"));
  EXPECT_EQ(
      lines[4],
      nlohmann::json::parse(
          R"({"line":7,"error":"This input signal is too large for this load resistance."})"));
}

TEST(BatchToolTest, EmptyInputWritesNothing) {
  const ToolRun run = RunTool({}, "");
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.out, "");
}

TEST(BatchToolTest, HelpPrintsTheUsage) {
  const ToolRun run = RunTool({"--help"}, "N, 12, 60, 0.1, 1000, 5\n");
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.out, kUsage);
  EXPECT_EQ(run.err, "");
}

TEST(BatchToolTest, AnyOtherArgumentIsAUsageError) {
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{"-h"}, {"--help", "x"}, {"designs.txt"}, {""}}) {
    const ToolRun run = RunTool(arguments, "N, 12, 60, 0.1, 1000, 5\n");
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Usage: vord-batch"), std::string::npos);
  }
}

TEST(BatchToolTest, DamagedTablesEndTheToolBeforeAnyDesign) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("vord-batch-tool-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const char* name : {"CAPTRARY.DAT", "1RESARY.DAT", "5RESARY.DAT", "10RESARY.DAT"}) {
    std::filesystem::copy_file(std::filesystem::path(VORD_TEST_DATA_FOLDER) / name, folder / name);
  }
  std::filesystem::resize_file(folder / "5RESARY.DAT", 12);  // not a whole number of records
  const ToolRun run = RunTool({}, "N, 12, 60, 0.1, 1000, 5\n", folder);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(run.status, kExitDamagedTables);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("5RESARY.DAT"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
}

}  // namespace
}  // namespace vord::batch
