// The report page's section on the part's spread: the same figures and
// corners as vord-batch's JSON (sound.spread), for a designed circuit and a
// checked one; no section where nothing was simulated across the spread.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_stream.h"
#include "report/figure_text.h"
#include "report/html_text.h"
#include "report/report_arguments.h"
#include "report/report_tool.h"
#include "request/answer_line.h"
#include "request/outcome.h"
#include "request/outcome_json.h"
#include "request/request.h"
#include "support/simulated_shelf_test.h"

namespace vord::report {
namespace {

std::string Page(std::vector<std::string_view> arguments) {
  platform::TextSource in("");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunReportTool(arguments, in, out, err, VORD_TEST_DATA_FOLDER), kExitDone) << err.str();
  return out.str();
}

// The text of the element with `id`, from its start tag to the end of its
// section.
std::string Part(const std::string& page, std::string_view id) {
  const std::size_t at = page.find("id=\"" + std::string(id) + "\"");
  if (at == std::string::npos) return {};
  return page.substr(at, page.find("</section>", at) - at);
}

class SpreadPageTest : public test_support::SimulatedShelfTest {
 protected:
  // vord-batch's JSON of `line` by `method`.
  nlohmann::json Json(const std::string& line, request::Method method) {
    const request::ParsedLine parsed = request::ParseAnswerLine(line);
    Expected<request::Request> taken = request::TakeAnswers(
        parsed.answers, method, request::DefaultThdLimit(method), parsed.fields);
    EXPECT_TRUE(taken.ok()) << taken.error();
    if (!taken) return {};
    const request::Outcome outcome = request::DesignRequest(*taken, shelf_, simulator_);
    return nlohmann::json::parse(request::OutcomeJson({.file = {}, .line = 1}, outcome));
  }
};

TEST_F(SpreadPageTest, ThePageShowsTheJsonsWorstFiguresWithTheirCorners) {
  struct Case {
    std::string line;
    request::Method method;
    std::vector<std::string_view> arguments;
  };
  const std::string checked =
      "N,12,60,0.1,1000,5,Q=BC337-25,R1=3.9k,R2=1k,RC=160,RE=39,RES=11,C1=33u,C2=22u,C3=680u";
  const Case cases[] = {
      {"N,12,60,0.1,1000,5", request::Method::kSound, {"N,12,60,0.1,1000,5", "--method", "sound"}},
      {checked, request::Method::kCheck, {"--check", checked}},
      // Two stages: the whole chain's spread, then each stage's alone.
      {"N,12,100,0.01,8,5,gain=10",
       request::Method::kSound,
       {"N,12,100,0.01,8,5,gain=10", "--method", "sound"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const nlohmann::json spread = Json(c.line, c.method)["sound"]["spread"];
    ASSERT_TRUE(spread.is_object());
    const std::string page = Page(c.arguments);
    const std::string verdict = Part(page, "spread-verdict");
    ASSERT_FALSE(verdict.empty()) << "no spread verdict";
    EXPECT_NE(verdict.find(spread["ok"].get<bool>() ? ">yes<" : ">no<"), std::string::npos);
    const std::string worst = Part(page, "spread-worst");
    const std::pair<const char*, std::string> rows[] = {
        {"VCEmin", Number(spread["VCEmin"]["value"].get<double>()) + " V"},
        {"THDmax", Number(spread["THDmax"]["value"].get<double>(), 3) + " %"},
        {"gainMin", Number(spread["gainMin"]["value"].get<double>())},
        {"gainMax", Number(spread["gainMax"]["value"].get<double>())},
        {"ZinMin", Engineering(spread["ZinMin"]["value"].get<double>(), "\u03a9")},
    };
    for (const auto& [key, figure] : rows) {
      const std::string row = "<td class=\"num\">" + EscapeHtml(figure) +
                              "</td><td class=\"words\">" +
                              EscapeHtml(spread[key]["corner"].get<std::string>()) + "</td>";
      EXPECT_NE(worst.find(row), std::string::npos) << key << ": " << row;
    }
    const nlohmann::json stages = Json(c.line, c.method)["sound"]["stages"];
    for (std::size_t k = 0; k < stages.size(); ++k) {
      const std::string id = "spread-stage" + std::to_string(k + 1);
      const std::string stage = Part(page, id + "-worst");
      ASSERT_FALSE(stage.empty()) << id;
      const nlohmann::json& own = stages[k]["spread"];
      EXPECT_NE(stage.find(EscapeHtml(own["VCEmin"]["corner"].get<std::string>())),
                std::string::npos)
          << id;
    }
    // Every corner simulated has its row.
    const std::string corners = Part(page, "spread-corners");
    for (const nlohmann::json& corner : spread["corners"]) {
      EXPECT_NE(corners.find(EscapeHtml(corner["corner"].get<std::string>())), std::string::npos)
          << corner["corner"];
    }
  }
}

TEST_F(SpreadPageTest, NoSpreadSimulatedNoSection) {
  // The classic method's page, and a circuit that misses with its own card.
  const std::string classic = Page({"N,12,60,0.1,1000,5"});
  EXPECT_EQ(classic.find("id=\"spread-section\""), std::string::npos);
  const std::string short_one = Page(
      {"--check",
       "N,12,60,0.1,1000,5,Q=2N3904,R1=100k,R2=18k,RC=4.7k,RE=680,RES=15,C1=6.8u,C2=4.7u,C3=680u"});
  EXPECT_EQ(short_one.find("id=\"spread-section\""), std::string::npos);
}

}  // namespace
}  // namespace vord::report
