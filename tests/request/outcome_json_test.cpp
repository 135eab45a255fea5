/*
 * Checks the text that designs, refusals and simulations are written as, by parsing the JSON back
 * and comparing keys, or by comparing raw text where order and number form matter. The fixture's
 * Design takes six answers through TakeAnswers and DesignRequest with the classic method and no
 * simulator, so OutcomeJson is given the result of a real design made from the tables in the test
 * data folder. Refusals need no design: ErrorJson and ErrorCsv are called directly with a line
 * number, a message and the input, and their repairs of that input are compared with one another.
 */
#include "request/outcome_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "record/record_fields.h"
#include "request/outcome.h"
#include "request/outcome_csv.h"
#include "support/error_text.h"

namespace vord::request {
namespace {

class BatchJsonTest : public ::testing::Test {
 protected:
  // The answers must be ones that TakeAnswers accepts, because the request is used right after the
  // check. The null argument stands where the other fixtures pass a simulator.
  Outcome Design(const Answers& answers) {
    const Expected<Request> request = TakeAnswers(answers, Method::kClassic, 10);
    EXPECT_TRUE(request.ok());
    Outcome outcome = DesignRequest(*request, shelf_, nullptr);
    EXPECT_EQ(test_support::ErrorText(outcome.design.status), "");
    return outcome;
  }

  // gtest builds a new fixture for each test, so the designs within one test share this shelf and
  // the next test starts with its own.
  values::TableShelf shelf_{VORD_TEST_DATA_FOLDER};
};

TEST_F(BatchJsonTest, TheWorkedExample) {
  const Outcome design = Design({"N", "12", "60", "0.1", "1000", "5"});
  const std::string text = OutcomeJson({.line = 7}, design);
  // The object stays on one line, panel included, so a reader can take one object per line of
  // output.
  EXPECT_EQ(text.find('\n'), std::string::npos);
  const nlohmann::json json = nlohmann::json::parse(text);
  EXPECT_EQ(json["line"], 7);
  EXPECT_EQ(json["polarity"], "NPN");
  EXPECT_EQ(json["Q1"], "2N5089");
  EXPECT_EQ(json["designCase"], 3);
  // Both flags are numbers, not booleans: nlohmann's comparison does not take true as equal to 1.
  EXPECT_EQ(json["swamped"], 1);
  EXPECT_EQ(json["pnp"], 0);
  EXPECT_EQ(json["centringSteps"], 813);
  EXPECT_EQ(json["Vcc"], 12.0);
  EXPECT_EQ(json["tol"], 5.0);
  // The shortest text for the single, not the double's 17 digits.
  EXPECT_NE(text.find("\"Vin\":0.1,"), std::string::npos) << text;
  EXPECT_FALSE(json.contains("error"));

  // Each inner pair starts with a string, so nlohmann builds an object from the list. Its default
  // type sorts the keys, so this comparison checks the texts, blanks included, but cannot see
  // their order; the ordered_json parse below does that.
  const nlohmann::json expected_panel = {
      {"RES", " 14.7 \u03a9"},  {"R1", " 100 K\u03a9"},  {"R2", " 18 K\u03a9"},
      {"RC", " 4.7 K\u03a9"},   {"RE", " 665 \u03a9"},   {"C1", " 6.8 uf"},
      {"C2", " 4.7 uf"},        {"C3", " 680 uf"},       {"Q1", "2N5089"},
      {"Vcc", " 12 Vdc"},       {"Vin", " .1 Volts"},    {"AV", " 28.63779 "},
      {"Vout", "  2.86 volts"}, {"VB", " 1.9 Vdc"},      {"VE", " 1.2 Vdc"},
      {"VCEQ", " 2.33  Vdc"},   {"ICQrC", " 1.46  Vdc"}, {"ICQ", " 1.764706 ma"},
      {"Zin", " 7172 \u03a9"},  {"Zout", " 828 \u03a9"},
  };
  EXPECT_EQ(json["panel"], expected_panel);
  // Top row first, as the panel lists them.
  const nlohmann::ordered_json in_order = nlohmann::ordered_json::parse(text);
  std::vector<std::string> labels;
  for (const auto& item : in_order["panel"].items()) {
    labels.push_back(item.key());
  }
  const std::vector<std::string> kRowOrder = {"RES", "R1",   "R2",    "RC",  "RE",  "C1",   "C2",
                                              "C3",  "Q1",   "Vcc",   "Vin", "AV",  "Vout", "VB",
                                              "VE",  "VCEQ", "ICQrC", "ICQ", "Zin", "Zout"};
  EXPECT_EQ(labels, kRowOrder);
}

TEST_F(BatchJsonTest, EveryNumberReadsBackAsTheSameSingle) {
  // The second and third designs press on the ends of single precision: 1e39 is above its largest
  // value, about 3.4e38, and 1e-38 is below its smallest normal one, about 1.18e-38.
  const Answers kDesigns[] = {
      {"N", "12", "60", "0.1", "1000", "5"},
      {"P", "-80", "2.5e8", "1", "1e39", "1"},
      {"N", "3", "", "1e-38", "", ""},
  };
  for (const Answers& answers : kDesigns) {
    const Outcome design = Design(answers);
    const nlohmann::json json = nlohmann::json::parse(OutcomeJson({.line = 1}, design));
    for (const design::RecordField& field : design::kNumericFields) {
      ASSERT_TRUE(json.contains(field.name)) << field.name;
      // JSON has no number for infinity or NaN, so a field that had overflowed could not pass
      // here.
      ASSERT_TRUE(json[field.name].is_number()) << field.name;
      // The text is read as a double and must be narrowed before comparing: "0.1" gives the double
      // 0.1, which differs from the single 0.1 widened to a double, but narrows to that same
      // single.
      EXPECT_EQ(static_cast<float>(json[field.name].get<double>()),
                design.design.record.*(field.member))
          << field.name << " of " << answers[1];
    }
  }
}

TEST_F(BatchJsonTest, PanelLabelsFollowPolarityAndSwamping) {
  const nlohmann::json case1 = nlohmann::json::parse(
      OutcomeJson({.line = 1}, Design({"N", "12", "60", "0.01", "1000", "5"})));
  EXPECT_EQ(case1["designCase"], 1);
  EXPECT_FALSE(case1["panel"].contains("RES"));
  EXPECT_EQ(case1["panel"]["RE"], " 1.2 K\u03a9");

  // The sign of a PNP supply moves into the panel's label and texts, so a reader of the panel must
  // look for "-Vcc" instead of "Vcc".
  const nlohmann::json pnp = nlohmann::json::parse(
      OutcomeJson({.line = 1}, Design({"P", "-12", "60", "0.1", "1000", "5"})));
  EXPECT_EQ(pnp["pnp"], 1);
  EXPECT_FALSE(pnp["panel"].contains("Vcc"));
  EXPECT_EQ(pnp["panel"]["-Vcc"], "- 12 Vdc");
  EXPECT_EQ(pnp["panel"]["VCEQ"], "- 2.33 Vdc");
}

// The input level alone moves these answers between the cases: 0.01 gives case 1, 0.05 case 2 and
// 0.1 case 3.
TEST_F(BatchJsonTest, PanelReIsTheEmitterResistorThePanelShows) {
  struct EmitterCase {
    Answers answers;
    int design_case;
    float panel_re;
    const char* panel_text;
  };
  const EmitterCase kCases[] = {
      {{"N", "12", "60", "0.01", "1000", "5"}, 1, 1200, " 1.2 K\u03a9"},
      {{"N", "12", "60", "0.1", "1000", "5"}, 3, 665, " 665 \u03a9"},
      {{"N", "12", "60", "0.05", "1000", "5"}, 2, 0, ""},
  };
  for (const EmitterCase& c : kCases) {
    const Outcome design = Design(c.answers);
    const nlohmann::json json = nlohmann::json::parse(OutcomeJson({.line = 1}, design));
    ASSERT_EQ(json["designCase"], c.design_case) << c.answers[3];
    // Case 2 has no fixed figure in the table, its 0 being a filler; the expected value is the
    // design's own REq.
    const float shown = c.design_case == 2 ? design.design.record.REq : c.panel_re;
    // Compared without narrowing, which passes only where the printed text is exact in binary, as
    // 1200 and 665 are.
    EXPECT_EQ(json["panelRE"].get<double>(), shown) << c.answers[3];
    if (c.design_case != 2) {
      EXPECT_EQ(json["panel"]["RE"], c.panel_text);
      // The old field stays what it was: the design's first RE.
      EXPECT_EQ(json["RE"].get<double>(), 1200.0);
    }
  }
}

TEST_F(BatchJsonTest, ANamedFileFollowsTheLineNumber) {
  const std::string text =
      OutcomeJson({.file = "a.txt", .line = 2}, Design({"N", "12", "60", "0.1", "1000", "5"}));
  // A reverse search from position 0 can match only at the start, so this tests the prefix and
  // leaves the rest of the object open.
  EXPECT_EQ(text.rfind(R"({"line":2,"file":"a.txt","polarity":"NPN",)", 0), 0U) << text;
}

TEST(ErrorJsonTest, LineMessageAndTheInputRepeated) {
  // With no input given, the "input" key is left out altogether.
  EXPECT_EQ(ErrorJson({.line = 3}, "Beyond design range."),
            R"({"line":3,"error":"Beyond design range."})");
  EXPECT_EQ(ErrorJson({.line = 4}, "a \"quoted\" word", "N,\"2\",,,,"),
            R"({"line":4,"error":"a \"quoted\" word","input":"N,\"2\",,,,"})");
  EXPECT_EQ(ErrorJson({.file = "x", .line = 5}, "line too long"),
            R"({"line":5,"file":"x","error":"line too long"})");
  // Bytes that are not UTF-8 are replaced, never thrown on.
  EXPECT_EQ(ErrorJson({.line = 6}, "e", "N,\xff"),
            "{\"line\":6,\"error\":\"e\",\"input\":\"N,\xef\xbf\xbd\"}");
}

// The CSV's input column repeats the line as the JSON does: bytes that are
// not UTF-8 replaced by the same repair; control bytes, ESC among them,
// escaped as in every CSV field.
TEST(ErrorCsvTest, TheInputIsRepairedAndEscapedAsInTheJson) {
  // In the second case C3 opens a two-byte sequence that 28, a plain "(", cannot finish: C3 alone
  // is replaced and "(" is kept. Fields holding a comma come out quoted, and the valid micro sign
  // passes unchanged.
  const struct {
    std::string_view input;
    std::string_view field;
  } cases[] = {
      {"N,\xff", "\"N,\xef\xbf\xbd\""},
      {"N,\xc3\x28,1", "\"N,\xef\xbf\xbd(,1\""},
      {"N \x1b[31m", "N \\x1B[31m"},
      {"N \xc2\xb5 ok", "N \xc2\xb5 ok"},
  };
  for (const auto& c : cases) {
    const std::string row = ErrorCsv({.line = 1}, "e", c.input);
    std::string expected = ",1,e,";
    expected += c.field;
    // The row opens with an empty file column, then line, error and input; the columns after that
    // are empty, so the first ",," marks the input's end. An input holding ",," itself would break
    // this cut.
    EXPECT_EQ(row.substr(0, row.find(",,")), expected) << c.input;
    const std::string in_json =
        nlohmann::json::parse(ErrorJson({.line = 1}, "e", c.input))["input"];
    // ESC is left out because parsing the JSON gives back the raw byte, where the CSV holds the
    // visible text \x1B. The others are searched for, not compared whole, since the CSV field may
    // be quoted.
    if (c.input.find('\x1b') == std::string_view::npos) {
      EXPECT_NE(std::string(c.field).find(in_json), std::string::npos) << c.input;
    }
  }
}

TEST_F(BatchJsonTest, AMissingSimulatorGivesItsReasonAsTheSimulation) {
  Outcome design = Design({"N", "12", "60", "0.1", "1000", "5"});
  // An error can stand in the simulator's place, giving the reason that there is none.
  SimulateOutcome(design, Error{"libngspice is not installed"});
  EXPECT_EQ(SimulationJson(design), "{\"error\":\"no simulator: libngspice is not installed\"}");
}

}  // namespace
}  // namespace vord::request
