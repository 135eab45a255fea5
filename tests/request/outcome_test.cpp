// The outcome's verdict sentence, and the typed view a classic design gives
// the simulation.
#include "request/outcome.h"

#include <gtest/gtest.h>

#include <string>

#include "support/error_text.h"

namespace vord::request {
namespace {

class OutcomeTest : public ::testing::Test {
 protected:
  // Designs without a simulator, so a test writes the simulation figures it needs into the
  // returned outcome by hand.
  Outcome Worked() {
    const Expected<Request> request =
        TakeAnswers({"N", "12", "60", "0.1", "1000", "5"}, Method::kClassic, 10);
    EXPECT_TRUE(request.ok());
    return DesignRequest(*request, shelf_, nullptr);
  }

  values::TableShelf shelf_{VORD_TEST_DATA_FOLDER};
};

TEST_F(OutcomeTest, TheVerdictSentenceSaysWhatTheSimulationFound) {
  // Builds an outcome as if simulated: the gain is fixed, while distortion, lowest VCE and verdict
  // vary by case. The sentence shows three significant digits, so 25.5186 reads 25.5 and 42.43
  // reads 42.4.
  const auto simulated = [&](double thd, double vce, simulate::Verdict meets) {
    Outcome outcome = Worked();
    outcome.simulation_asked = true;
    outcome.measurement.response.midband_gain = 25.5186;
    outcome.measurement.waveform.thd_percent = thd;
    outcome.measurement.corner_summary.vce_min_V = vce;
    outcome.meets = std::move(meets);
    return outcome;
  };
  // Made before the table because SimulateOutcome changes the outcome in place and so needs a
  // named one, which is then moved in.
  Outcome no_simulator = Worked();
  SimulateOutcome(no_simulator, Error{"libngspice is not installed"});
  // Reasons opening with THD or VCE are reworded, with 0.0787 V taken from the measurement since
  // the reason text holds no figure. The -3 dB reason is repeated as it stands.
  const struct {
    Outcome outcome;
    const char* sentence;
  } kCases[] = {
      {RefusedOutcome(Method::kClassic, "N,1", "Beyond design range."),
       "Refused: Beyond design range."},
      {Worked(), "Designed: gain 28.6, not simulated"},
      {std::move(no_simulator), "Designed: gain 28.6, not simulated (libngspice is not installed)"},
      {simulated(0.5, 2, {.ok = true, .reasons = {}}),
       "Simulated: gain 25.5, THD 0.5 % at 0.1 V: it meets the request"},
      {simulated(42.43, 0.0787, {.ok = false, .reasons = {"THD ...", "VCE ..."}}),
       "Simulated: gain 25.5, THD 42.4 % at 0.1 V: it distorts; VCE falls to 0.0787 V at a "
       "tolerance corner"},
      {simulated(0.5, 2, {.ok = false, .reasons = {"the lower -3 dB point is 90 Hz"}}),
       "Simulated: gain 25.5, THD 0.5 % at 0.1 V: the lower -3 dB point is 90 Hz"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(VerdictSentence(c.outcome), c.sentence);
  }
}

TEST_F(OutcomeTest, AClassicDesignsViewIsTyped) {
  const Outcome outcome = Worked();
  ASSERT_EQ(test_support::ErrorText(outcome.design.status), "");
  const design::AmplifierView& view = outcome.view;
  EXPECT_EQ(view.design_case, design::DesignCase::kSwamped);
  EXPECT_TRUE(view.swamped);
  EXPECT_FALSE(view.pnp());
  EXPECT_EQ(view.transistor, "2N5089");
  // The emitter the panel shows, REb, and RES, from the 1 % table that rounds
  // them; the bias resistors from the 5 % one.
  EXPECT_EQ(view.RE.value, outcome.design.record.REb);
  EXPECT_EQ(view.RES.value, outcome.design.record.RES);
  EXPECT_EQ(view.RES.series, "E96");
  EXPECT_EQ(view.R1.series, "E24");
  EXPECT_EQ(view.C3.series, "E6");
  // The simulated amplifier must carry the emitter resistor that the panel shows. For these
  // answers the record's plain RE is 1200 while the panel shows 665, so taking the wrong field
  // would simulate a different circuit.
  EXPECT_EQ(outcome.amplifier.RE, outcome.design.record.REb);
  EXPECT_EQ(outcome.amplifier.RES, outcome.design.record.RES);
  EXPECT_EQ(outcome.panel.AV, outcome.design.record.AV);
}

}  // namespace
}  // namespace vord::request
