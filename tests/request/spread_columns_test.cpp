// The CSV's spread columns: the same figures and corners as the JSON's
// sound.spread, empty where the spread was not simulated.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "request/answer_line.h"
#include "request/outcome.h"
#include "request/outcome_csv.h"
#include "request/outcome_json.h"
#include "request/request.h"
#include "support/csv_fields.h"
#include "support/simulated_shelf_test.h"

namespace vord::request {
namespace {

class SpreadColumnsTest : public test_support::SimulatedShelfTest {
 protected:
  Outcome Design(const std::string& line, Method method) {
    const ParsedLine parsed = ParseAnswerLine(line);
    Expected<Request> request =
        TakeAnswers(parsed.answers, method, DefaultThdLimit(method), parsed.fields);
    EXPECT_TRUE(request.ok()) << request.error();
    // A refused line has already been recorded as a failure; the empty outcome then stops the test
    // at its own check of sound.
    if (!request) return {};
    // Set before designing, because the outcome is built from the request and the row is written
    // with the request columns turned on.
    request->input = line;
    return DesignRequest(*request, shelf_, simulator_);
  }

  // The row's fields by column name.
  static std::map<std::string, std::string> Row(const Outcome& outcome) {
    // One set of choices serves both the header and the row; with different ones the names and
    // values would not line up.
    const CsvColumns columns{.sound = true, .request = true, .simulation = false};
    const std::vector<std::string> names = test_support::CsvFields(CsvHeader(columns));
    const std::vector<std::string> values =
        test_support::CsvFields(OutcomeCsv({.file = {}, .line = 1}, outcome, columns));
    EXPECT_EQ(names.size(), values.size());
    std::map<std::string, std::string> row;
    // Stops at the shorter list, so a mismatch is reported by the check above without reading past
    // the end.
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) row[names[i]] = values[i];
    return row;
  }
};

TEST_F(SpreadColumnsTest, TheSpreadColumnsHoldTheJsonsFigures) {
  // One stage, and a gain stage with a follower into a speaker (the whole
  // chain's spread).
  for (const std::string line : {"N,12,60,0.1,1000,5", "N,12,100,0.01,8,5,gain=10"}) {
    SCOPED_TRACE(line);
    const Outcome outcome = Design(line, Method::kSound);
    // Both parts are asserted because the comparisons below need them: an outcome without a spread
    // has empty columns, which std::stof would throw on.
    ASSERT_TRUE(outcome.sound && outcome.sound->spread.checked);
    const nlohmann::json spread =
        nlohmann::json::parse(OutcomeJson({.file = {}, .line = 1}, outcome))["sound"]["spread"];
    std::map<std::string, std::string> row = Row(outcome);
    // The column holds the word "false" for a spread that failed, which keeps it apart from the
    // empty text of one that was not simulated.
    EXPECT_EQ(row["spreadOk"], spread["ok"].get<bool>() ? "true" : "false");
    EXPECT_EQ(row["spreadCorners"], std::to_string(spread["corners"].size()));
    // Pairs the JSON's key with the CSV's column. The corner's column is that name with "Corner"
    // added, so VCEmin is checked against spreadVCEmin and spreadVCEminCorner.
    const std::pair<const char*, std::string> keys[] = {{"VCEmin", "spreadVCEmin"},
                                                        {"THDmax", "spreadTHDmax"},
                                                        {"gainMin", "spreadGainMin"},
                                                        {"gainMax", "spreadGainMax"},
                                                        {"ZinMin", "spreadZinMin"}};
    for (const auto& [key, column] : keys) {
      // The same single-precision number, the same corner.
      EXPECT_EQ(std::stof(row[column]), spread[key]["value"].get<float>()) << key;
      EXPECT_EQ(row[column + "Corner"], spread[key]["corner"].get<std::string>()) << key;
    }
    std::string reasons;
    for (const auto& reason : spread["reasons"]) {
      // The CSV puts the JSON's list into one field: reasons a and b become "a; b", and an empty
      // list gives an empty field.
      reasons += (reasons.empty() ? "" : "; ") + reason.get<std::string>();
    }
    EXPECT_EQ(row["spreadReasons"], reasons);
  }
}

TEST_F(SpreadColumnsTest, NoSpreadLeavesTheColumnsEmpty) {
  // A circuit that misses with its own card is not simulated across the spread.
  const Outcome outcome = Design(
      "N,12,60,0.1,1000,5,Q=2N3904,R1=100k,R2=18k,RC=4.7k,RE=680,RES=15,C1=6.8u,C2=4.7u,C3=680u",
      Method::kCheck);
  ASSERT_TRUE(outcome.sound);
  // The check has a sound result but no spread, which is the state whose columns must be empty.
  ASSERT_FALSE(outcome.sound->spread.checked);
  for (const auto& [name, value] : Row(outcome)) {
    // Matching on the prefix takes in the corner and reason columns too, and would cover a new
    // spread column without a change here.
    if (name.starts_with("spread")) {
      EXPECT_EQ(value, "") << name;
    }
  }
}

}  // namespace
}  // namespace vord::request
