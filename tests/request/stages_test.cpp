// Designs of two stages through the request layer: a circuit of two stages
// checked (--check's fields with "_2"), the JSON's and CSV's stages, and the
// chain across the worker processes' fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "request/answer_line.h"
#include "request/outcome.h"
#include "request/outcome_csv.h"
#include "request/outcome_fields.h"
#include "request/outcome_json.h"
#include "request/request.h"
#include "simulate/ngspice_simulator.h"
#include "support/csv_fields.h"

namespace vord::request {
namespace {

class StagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These tests need a real simulator. A fatal failure in SetUp keeps the test body from
    // running, so the pointer is not used unset.
    const Expected<simulate::Simulator*> opened = simulate::ProcessSimulator();
    ASSERT_TRUE(opened) << opened.error();
    simulator_ = *opened;
  }

  // Gives back a refusal as it is, for tests about refusals; Design below goes through it but
  // counts a refusal as a failure.
  Expected<Request> Take(const std::string& line, Method method) {
    const ParsedLine parsed = ParseAnswerLine(line);
    return TakeAnswers(parsed.answers, method, DefaultThdLimit(method), parsed.fields);
  }

  Outcome Design(const std::string& line, Method method) {
    Expected<Request> request = Take(line, method);
    EXPECT_TRUE(request.ok()) << request.error();
    if (!request) return {};
    request->input = line;
    return DesignRequest(*request, shelf_, simulator_);
  }

  values::TableShelf shelf_{VORD_TEST_DATA_FOLDER};
  // Borrowed from ProcessSimulator, and not deleted here.
  simulate::Simulator* simulator_ = nullptr;
};

// The fields of a designed chain, as a user would write them to check it.
std::string CircuitFields(const Outcome& outcome) {
  auto number = [](double value) { return NumberText(static_cast<float>(value)); };
  std::string fields;
  // Meant for one or two stages, since each stage after the first gets the suffix "_2". A gain
  // stage with a follower gives Q, R1, R2, RE, C1, RC and C3, then Q_2, R1_2, R2_2, RE_2, C1_2 and
  // C2_2.
  for (std::size_t k = 0; k < outcome.stages.size(); ++k) {
    const design::AmplifierView& v = outcome.stages[k].view;
    const std::string n = k == 0 ? "" : "_2";
    fields += ",Q" + n + "=" + v.transistor + ",R1" + n + "=" + number(v.R1.value) + ",R2" + n +
              "=" + number(v.R2.value) + ",RE" + n + "=" + number(v.RE.value) + ",C1" + n + "=" +
              number(v.C1.value);
    // A follower has no collector resistor or emitter bypass to write. Leaving RC_2 and C3_2 out
    // is also what tells the check that the second stage is a follower, as no field names its
    // kind.
    if (outcome.stages[k].kind == simulate::StageKind::kCommonEmitter) {
      fields += ",RC" + n + "=" + number(v.RC.value) + ",C3" + n + "=" + number(v.C3.value);
      // A zero RES means that the emitter is not split, so the field is left out.
      if (v.RES.value > 0) fields += ",RES" + n + "=" + number(v.RES.value);
    }
    // Only the last stage has an output capacitor of its own; an earlier one is coupled by the C1
    // of the stage after it.
    if (k + 1 == outcome.stages.size()) fields += ",C2" + n + "=" + number(v.C2.value);
  }
  return fields;
}

TEST_F(StagesTest, ATwoStageDesignIsCheckedAsItWasDesigned) {
  for (const char* line : {"N,12,100,0.01,8,5,gain=10", "N,24,60,0.01,10000,5,gain=200"}) {
    SCOPED_TRACE(line);
    const Outcome designed = Design(line, Method::kSound);
    ASSERT_TRUE(designed.sound && designed.sound->met) << designed.sound->reason_text;
    ASSERT_EQ(designed.stages.size(), 2U);
    // Cuts the line at ",gain", leaving "N,12,100,0.01,8,5" from the first one. The call below
    // adds the rest back, so the check is asked for the same gain as the design was.
    const std::string answers = std::string(line).substr(0, std::string(line).find(",gain"));
    const Outcome checked =
        Design(answers + std::string(line).substr(answers.size()) + CircuitFields(designed),
               Method::kCheck);
    ASSERT_TRUE(checked.sound.has_value()) << checked.design.status.error();
    EXPECT_TRUE(checked.sound->met) << checked.sound->reason_text;
    ASSERT_EQ(checked.stages.size(), 2U);
    // The kind is not written in the fields, so this shows that it was worked out again from the
    // values given.
    EXPECT_EQ(checked.stages[1].kind, designed.stages[1].kind);
    // A ratio near 1, not equality, because the values went through text and single precision on
    // their way to the second simulation.
    EXPECT_NEAR(
        checked.measurement.response.midband_gain / designed.measurement.response.midband_gain, 1,
        1e-3);
  }
}

TEST_F(StagesTest, ACheckedSecondStageThatFallsShortSaysWhere) {
  // A follower whose emitter resistor leaves its VCE below the floor.
  const Outcome checked = Design(
      "N,12,100,0.01,1000,5,gain=10,Q=2N3904,R1=100k,R2=22k,RC=4.7k,RE=1k,RES=100,"
      "C1=4.7u,C3=100u,Q_2=2N3904,R1_2=1k,R2_2=47k,RE_2=1k,C1_2=10u,C2_2=100u",
      Method::kCheck);
  ASSERT_TRUE(checked.sound.has_value()) << checked.design.status.error();
  EXPECT_FALSE(checked.sound->met);
  // The key is fixed and can be compared whole; the sentence also holds other words, so it is
  // searched for the stage's number and kind.
  EXPECT_EQ(checked.sound->reason_key, "check");
  EXPECT_NE(checked.sound->reason_text.find("stage 2 (emitter follower)"), std::string::npos)
      << checked.sound->reason_text;
}

TEST_F(StagesTest, ASecondStagesFieldsAreTakenWhole) {
  // A full first stage but for C2, which a following stage makes unnecessary and a single stage
  // must have.
  const std::string first =
      "N,12,100,0.01,1000,5,Q=2N3904,R1=100k,R2=22k,RC=4.7k,RE=1k,C1=4.7u,C3=100u";
  // The first two cases are the two kinds of second stage: without RC_2 and C3_2 a follower, with
  // both a gain stage. C3_2 alone is neither and is refused.
  const struct {
    std::string fields;
    const char* error;  // empty: taken
  } kCases[] = {
      {",Q_2=2N3904,R1_2=10k,R2_2=47k,RE_2=1k,C1_2=10u,C2_2=100u", ""},
      {",Q_2=2N3904,R1_2=10k,R2_2=47k,RC_2=1k,RE_2=1k,C1_2=10u,C2_2=100u,C3_2=100u", ""},
      {",Q_2=2N3904,R1_2=10k,R2_2=47k,RE_2=1k,C1_2=10u,C2_2=100u,C3_2=1u", "RC_2 is an emitter"},
      {",Q_2=2N3904,R1_2=10k,R2_2=47k,C1_2=10u,C2_2=100u", "missing RE_2"},
      {",Q_2=2N3904,R1_2=-1,R2_2=47k,RE_2=1k,C1_2=10u,C2_2=100u", "R1_2: a resistance"},
      {",Q_2=XYZ,R1_2=10k,R2_2=47k,RE_2=1k,C1_2=10u,C2_2=100u", "Q_2: no transistor"},
      {",C2=1u", "needs a second stage"},  // one stage needs its C2: see below
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fields);
    const Expected<Request> request = Take(first + c.fields, Method::kCheck);
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(request.ok()) << request.error();
    } else if (std::string(c.error) != "needs a second stage") {
      ASSERT_FALSE(request.ok());
      // Searched for, not compared whole, since the table holds only a telling part of each
      // message.
      EXPECT_NE(request.error().find(c.error), std::string::npos) << request.error();
    } else {
      // The text "needs a second stage" is a marker and not an expected error: C2=1u completes the
      // single stage, so the request is taken.
      EXPECT_TRUE(request.ok()) << request.error();
    }
  }
  // One stage without its C2 is refused as before.
  const Expected<Request> short_one = Take(first, Method::kCheck);
  ASSERT_FALSE(short_one.ok());
  EXPECT_NE(short_one.error().find("missing C2"), std::string::npos) << short_one.error();
  // A second stage's field without --check is refused as a first stage's is.
  EXPECT_FALSE(Take("N,12,100,0.01,1000,5,R1_2=10k", Method::kSound).ok());
}

// A gain stage and a follower, and two gain stages and a follower: the
// JSON, the CSV and the workers' fields describe every stage.
TEST_F(StagesTest, TheOutputsDescribeEveryStage) {
  // The list of kinds also gives the number of stages expected. A tolerance of 5 % goes with the
  // E24 series and 10 % with E12.
  const struct {
    const char* answers;
    std::vector<const char*> kinds;
    const char* series;  // the resistors' of the tolerance
  } kCases[] = {
      {"N,12,100,0.01,8,5,gain=10", {"commonEmitter", "emitterFollower"}, "E24"},
      {"N,13.8,4000,0.027,82,10,gain=22,rs=600",
       {"commonEmitter", "commonEmitter", "emitterFollower"},
       "E12"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answers);
    const std::size_t count = c.kinds.size();
    const std::size_t last = count - 1;
    Outcome outcome = Design(c.answers, Method::kSound);
    ASSERT_EQ(outcome.stages.size(), count);
    // Fills the outcome in place, so it has to run before the JSON, the CSV and the workers'
    // fields are made from it.
    SimulateOutcome(outcome, simulator_, Depth::kBrief);
    const nlohmann::json json =
        nlohmann::json::parse(OutcomeJson({.file = {}, .line = 1}, outcome));
    const nlohmann::json& stages = json["sound"]["stages"];
    ASSERT_EQ(stages.size(), count);
    for (std::size_t k = 0; k < count; ++k) {
      EXPECT_EQ(stages[k]["kind"], c.kinds[k]) << k;
      // The next stage's C1 couples each stage before the last.
      EXPECT_EQ(stages[k]["values"].contains("C2"), k == last) << k;
    }
    // The last stage is a follower in both cases, so its values have no RC.
    EXPECT_FALSE(stages[last]["values"].contains("RC"));
    EXPECT_EQ(stages[last]["values"]["RE"]["series"], c.series);
    EXPECT_GE(stages[last]["simulated"]["VCEmin"].get<double>(), 1.0);
    // The hand prediction and the simulated current may differ by up to 20 %, compared as a ratio
    // so that the size of the current does not matter.
    EXPECT_NEAR(stages[last]["predicted"]["ICQ"].get<double>() /
                    stages[last]["simulated"]["ICQ"].get<double>(),
                1, 0.2);
    const std::string n = std::to_string(count);
    // A SPICE transistor line names collector, base and emitter in that order, so "Q2 vcc b2 e2"
    // is a follower with its collector straight on the supply. The digit is the stage's number,
    // here the last.
    EXPECT_NE(outcome.netlist.find("Q" + n + " vcc b" + n + " e" + n), std::string::npos);
    // The CSV counts the stages.
    const CsvColumns columns{.sound = true, .request = true, .simulation = true};
    const std::string header = CsvHeader(columns);
    const std::vector<std::string> names = test_support::CsvFields(header);
    const std::vector<std::string> values =
        test_support::CsvFields(OutcomeCsv({.file = {}, .line = 1}, outcome, columns));
    ASSERT_EQ(names.size(), values.size());
    const auto at = std::find(names.begin(), names.end(), "stages");
    // Must stop the test when the column is not found, since the offset taken from names is used
    // to index values.
    ASSERT_NE(at, names.end());
    EXPECT_EQ(values[static_cast<std::size_t>(at - names.begin())], n);
    // Across the workers' fields: the stages, their figures and the chain's netlist.
    const Expected<Outcome> back = OutcomeFromFields(OutcomeToFields(outcome));
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_EQ(back->stages.size(), count);
    EXPECT_EQ(back->chain.size(), count);
    EXPECT_EQ(back->netlist, outcome.netlist);
    EXPECT_EQ(OutcomeJson({.file = {}, .line = 1}, *back),
              OutcomeJson({.file = {}, .line = 1}, outcome));
  }
}

}  // namespace
}  // namespace vord::request
