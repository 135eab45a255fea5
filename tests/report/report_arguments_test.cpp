#include "report/report_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vord::report {
namespace {

TEST(ReportArgumentsTest, TakesTheLineTheOutputAndTheOptions) {
  const std::vector<std::string_view> arguments = {"N,12,60,0.1,1000,5", "-o",    "amp.html",
                                                   "--method",           "sound", "--thd-limit=5"};
  const auto parsed = ParseReportArguments(arguments);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const ReportArguments& a = *parsed;
  EXPECT_EQ(a.answers, "N,12,60,0.1,1000,5");
  EXPECT_EQ(a.output_path, "amp.html");
  EXPECT_EQ(a.method, Method::kSound);
  EXPECT_EQ(a.thd_limit_percent, 5);
  EXPECT_FALSE(a.sweep);
  EXPECT_FALSE(a.help);
}

TEST(ReportArgumentsTest, NothingGivenReadsStandardInputToStandardOutput) {
  const auto parsed = ParseReportArguments({});
  ASSERT_TRUE(parsed.ok());
  const ReportArguments& a = *parsed;
  EXPECT_FALSE(a.answers);
  EXPECT_FALSE(a.output_path);
  EXPECT_EQ(a.method, Method::kClassic);
}

TEST(ReportArgumentsTest, ADashIsStandardInputOrStandardOutput) {
  const struct {
    std::vector<std::string_view> arguments;
    bool answers;
    bool output_path;
  } cases[] = {
      {{"-o", "-"}, false, false},
      {{"--output=-", "-"}, false, false},
      {{"-", "--output", "amp.html"}, false, true},
      {{"N,12,60,0.1,1000,5", "-o-"}, true, false},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseReportArguments(c.arguments);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->answers.has_value(), c.answers) << c.arguments.front();
    EXPECT_EQ(parsed->output_path.has_value(), c.output_path) << c.arguments.front();
  }
}

TEST(ReportArgumentsTest, TheLastOfARepeatedOptionCounts) {
  const auto parsed = ParseReportArguments(
      std::vector<std::string_view>{"--method=sound", "--method", "classic", "-o", "a", "-ob"});
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->method, Method::kClassic);
  EXPECT_EQ(parsed->output_path, "b");
}

TEST(ReportArgumentsTest, WrongArgumentsSayWhatIsWrong) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string_view error_part;
  } cases[] = {
      {{"--frobnicate"}, "unknown argument '--frobnicate'"},
      {{"-o"}, "-o needs a file name"},
      {{"--output="}, "--output needs a file name"},
      {{"--method", "best"}, "--method takes classic or sound"},
      {{"--method"}, "--method takes classic or sound"},
      {{"--thd-limit", "0"}, "--thd-limit takes"},
      {{"--thd-limit", "5x"}, "--thd-limit takes"},
      {{"--thd-limit", "nan"}, "--thd-limit takes"},
      {{"N,12,60,0.1,1000,5", "P,-12,60,0.1,1000,5"}, "one answer line only"},
      {{"--sweep", "N,12,60,0.1,1000,5"}, "--sweep reads its answer lines from standard input"},
      {{"--sweep=no"}, "--sweep takes no value"},
      {{"--sweep=true"}, "--sweep takes no value"},
      {{"--help=yes"}, "--help takes no value"},
      {{"-o", ""}, "-o needs a file name"},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseReportArguments(c.arguments);
    ASSERT_FALSE(parsed.ok()) << c.error_part;
    EXPECT_NE(parsed.error().find(c.error_part), std::string::npos) << parsed.error();
  }
}

}  // namespace
}  // namespace vord::report
