// Requests and outcomes as fields and back, as they travel to and from the
// batch tool's workers: every output made from the outcome read back is the
// one made from the outcome sent, whatever bytes the input line holds, and a
// damaged message is refused, never half read.
#include "request/outcome_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "request/outcome_csv.h"
#include "request/outcome_json.h"
#include "support/error_text.h"

namespace vord::request {
namespace {

// Every byte a line could hold, the field separators of old among them.
const std::string kAwkwardInput =
    std::string("N, 12,\x1F 60, \"0,1\"\r\n\t\x01\0\x7F", 18) + "\xff";

class OutcomeFieldsTest : public ::testing::Test {
 protected:
  Outcome Designed(const Answers& answers, Method method) {
    Expected<Request> request = TakeAnswers(answers, method, DefaultThdLimit(method));
    EXPECT_TRUE(request.ok());
    request->input = kAwkwardInput;
    Outcome outcome = DesignRequest(*request, shelf_, nullptr);
    EXPECT_EQ(test_support::ErrorText(outcome.design.status), "");
    return outcome;
  }

  // A simulation as a worker would give it, its figures made up.
  static void Measured(Outcome& outcome) {
    outcome.simulation_asked = true;
    simulate::Measurement& m = outcome.measurement;
    m.op.VB = 1.8013326;
    m.op.VE = 1.1182222;
    m.op.VCEQ = 3.1584666;
    m.op.ICQ = 0.0016432577;
    m.response.midband_gain = 25.518646;
    m.response.Zin_ohm = 9749.819;
    m.response.fLow3dB_Hz = 11.828704;
    m.response.fHigh3dB_Hz = 5.2641196e7;
    m.waveform.thd_percent = 42.43145;
    m.waveform.out_peak_pos_V = 1.3380526;
    m.waveform.out_peak_neg_V = 2.8558195;
    m.VinFor1pctTHD = 0.1 / 3;  // no short decimal
    m.corner_summary.vce_min_V = 0.0787;
    outcome.agrees = {.ok = true, .reasons = {}};
    outcome.meets = {.ok = false, .reasons = {"THD \"high\"\x1F", "VCE; low\n"}};
  }

  static void ExpectSameOutputs(const Outcome& sent) {
    const Fields fields = OutcomeToFields(sent);
    const Expected<Outcome> got = OutcomeFromFields(fields);
    ASSERT_TRUE(got.ok()) << got.error();
    const LineOrigin origin{.file = "a\x1F.txt", .line = 7, .input = 2};
    EXPECT_EQ(OutcomeJson(origin, *got), OutcomeJson(origin, sent));
    for (const CsvColumns columns : {CsvColumns{}, CsvColumns{.sound = true, .simulation = true}}) {
      EXPECT_EQ(OutcomeCsv(origin, *got, columns), OutcomeCsv(origin, sent, columns));
    }
    EXPECT_EQ(VerdictSentence(*got), VerdictSentence(sent));
    EXPECT_EQ(got->designed(), sent.designed());
    if (sent.designed()) {
      EXPECT_EQ(OutcomeNetlist(*got), OutcomeNetlist(sent));
    }
  }

  values::TableShelf shelf_{VORD_TEST_DATA_FOLDER};
};

TEST_F(OutcomeFieldsTest, EveryKindOfOutcomeComesBackTheSame) {
  Outcome classic = Designed({"N", "12", "60", "0.1", "1000", "5"}, Method::kClassic);
  ExpectSameOutputs(classic);
  Measured(classic);
  ExpectSameOutputs(classic);
  classic.measurement.VinFor1pctTHD_unknown = "no input under 1 % THD";
  ExpectSameOutputs(classic);
  LoseSimulation(classic, "the worker ended by signal 9 (Killed)");
  ExpectSameOutputs(classic);

  Outcome no_simulator = Designed({"P", "-12", "60", "0.1", "1000", "5"}, Method::kClassic);
  SimulateOutcome(no_simulator, Error{"libngspice is not installed"});
  ExpectSameOutputs(no_simulator);

  Outcome sound = Designed({"P", "-12", "60", "0.1", "1000", "5"}, Method::kSound);
  ASSERT_TRUE(sound.sound.has_value());
  ExpectSameOutputs(sound);
  Measured(sound);
  sound.sound->simulated = true;
  sound.sound->simulations = 2;
  ExpectSameOutputs(sound);
  // The part's spread as the method checked it: every corner, the worst of
  // each figure and the verdict (a broken one, the reason with its corner).
  simulate::SpreadCheck& spread = sound.sound->spread;
  spread.checked = true;
  spread.measurement.results = {
      {.label = "IS x3, hFE 300, 50 C, R1-5 % R2+5 % RC+5 % RES-5 % REB-5 %",
       .VCEQ = 1.7744526,
       .ICQ = 0.013746333,
       .gain = 190.72296,
       .gain_low = 150.1,
       .gain_top = 180.2,
       .Zin_ohm = 419.66403,
       .thd_percent = 0.5606794,
       .vce_min_V = 0.1 / 3,
       .nominal = false,
       .stages = {},
       .vce_stage = 0},
      {.label = "IS /3, hFE 100, 0 C, nominal resistors\x1F\n",
       .VCEQ = 4.05,
       .ICQ = 0.0117,
       .gain = 187.3,
       .gain_low = 150,
       .gain_top = 170,
       .Zin_ohm = 238.6,
       .thd_percent = 0.63,
       .vce_min_V = 3.47,
       .nominal = true,
       // A chain's corner: each stage's own figures, the second's VCE the least.
       .stages = {{.VCEQ = 5.2, .ICQ = 0.0031, .vce_min_V = 4.9},
                  {.VCEQ = 4.05, .ICQ = 0.0117, .vce_min_V = 3.47}},
       .vce_stage = 1}};
  spread.verdict = {.ok = false,
                    .reasons = {"VCE falls to 0.0333 V at the largest input at IS x3"}};
  spread.lowest_vce = 0;
  spread.highest_thd = 1;
  spread.lowest_gain = spread.highest_gain = spread.lowest_zin = 1;
  ExpectSameOutputs(sound);
  spread.measurement.status = Error{"across the part's spread, the transient left no waveform"};
  spread.measurement.results.clear();
  spread.lowest_vce = spread.highest_thd = spread.lowest_gain = spread.highest_gain =
      spread.lowest_zin = 0;
  ExpectSameOutputs(sound);

  ExpectSameOutputs(RefusedOutcome(Method::kSound, kAwkwardInput, "Beyond design range."));
  Outcome table = RefusedOutcome(Method::kClassic, kAwkwardInput, "R1 lies beyond the table");
  table.design.table_failure = true;
  const Expected<Outcome> got = OutcomeFromFields(OutcomeToFields(table));
  ASSERT_TRUE(got.ok());
  EXPECT_TRUE(got->design.table_failure);
}

TEST_F(OutcomeFieldsTest, TheTypedViewTravelsWhole) {
  const Outcome sound = Designed({"N", "12", "60", "0.1", "1000", "5"}, Method::kSound);
  const Expected<Outcome> got = OutcomeFromFields(OutcomeToFields(sound));
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got->view.design_case, design::DesignCase::kSwamped);
  EXPECT_TRUE(got->view.swamped);
  EXPECT_EQ(got->view.RES.series, sound.view.RES.series);
  EXPECT_EQ(got->view.predicted.Zbase, sound.view.predicted.Zbase);  // every bit
  EXPECT_EQ(got->sound->series, sound.sound->series);
}

TEST_F(OutcomeFieldsTest, ARequestComesBackTheSame) {
  Expected<Request> sent = TakeAnswers({"P", "-24", "", "0.05", "330", "10"}, Method::kSound, 2.5);
  ASSERT_TRUE(sent.ok());
  sent->input = kAwkwardInput;
  const Expected<Request> got = RequestFromFields(RequestToFields(*sent));
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got->input, kAwkwardInput);
  EXPECT_EQ(got->answers, sent->answers);
  EXPECT_EQ(got->method, Method::kSound);
  EXPECT_EQ(got->thd_limit_percent, 2.5);
  EXPECT_EQ(got->entered.Q1, sent->entered.Q1);
  EXPECT_EQ(got->entered.Vcc, sent->entered.Vcc);
  EXPECT_EQ(got->entered.tol, sent->entered.tol);
}

TEST_F(OutcomeFieldsTest, ADamagedMessageIsRefused) {
  Outcome classic = Designed({"N", "12", "60", "0.1", "1000", "5"}, Method::kClassic);
  Measured(classic);
  const Fields whole = OutcomeToFields(classic);
  Fields short_one = whole;
  short_one.pop_back();
  Fields long_one = whole;
  long_one.emplace_back("1");
  Fields bad_number = whole;
  bad_number[bad_number.size() - 8] = "1.5x";
  Fields bad_flag = whole;
  bad_flag[9] = "yes";  // the design's status, after the method, the input and the answers
  const Fields request =
      RequestToFields(*TakeAnswers({"N", "12", "", "0.1", "", "5"}, Method::kClassic, 10));
  for (const Fields& damaged : {short_one, long_one, bad_number, bad_flag, request, Fields{}}) {
    const Expected<Outcome> got = OutcomeFromFields(damaged);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().rfind("a damaged message: ", 0), 0U) << got.error();
  }
  EXPECT_FALSE(RequestFromFields(whole).ok());
  Fields cut = request;
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(RequestFromFields(cut).ok());
}

}  // namespace
}  // namespace vord::request
