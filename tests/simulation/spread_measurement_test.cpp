// The spread's simulation with the real libngspice: the corners' resistors
// moved in the order the tolerance corners take them, a follower measured as
// the follower it is, and the whole chain at its stages' corners against the
// chain's own measurement.
#include "simulate/spread_measurement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "request/answer_line.h"
#include "request/outcome.h"
#include "request/request.h"
#include "simulate/amplifier.h"
#include "simulate/chain_measurement.h"
#include "simulate/measurement.h"
#include "simulate/transistor_models.h"
#include "sound/model_spread.h"
#include "support/simulated_shelf_test.h"

namespace vord::simulate {
namespace {

class SpreadMeasurementTest : public test_support::SimulatedShelfTest {
 protected:
  // The sound method's chain for `line`.
  std::vector<Amplifier> Chain(const std::string& line) {
    const request::ParsedLine parsed = request::ParseAnswerLine(line);
    const Expected<request::Request> taken =
        request::TakeAnswers(parsed.answers, request::Method::kSound,
                             request::DefaultThdLimit(request::Method::kSound), parsed.fields);
    EXPECT_TRUE(taken.ok()) << taken.error();
    if (!taken) return {};
    return request::DesignRequest(*taken, shelf_, simulator_).chain;
  }

  // A case that leaves `a` as it is: its own card under a name of its own,
  // at the cards' temperature, every resistor nominal.
  static SpreadCase Unmoved(const Amplifier& a, const std::string& name) {
    SpreadCase c;
    c.label = "own card";
    c.model_name = name;
    c.card = VariedCard(ModelCard(a.part, ModelVariant::kTypical).value_or(""), name, {});
    c.temp_C = 27;
    c.signs.assign(StageResistors(a).size(), 0);
    return c;
  }

  static SpreadFrequencies At(const Measurement& own, const Amplifier& first) {
    SpreadFrequencies f;
    f.low_Hz = first.fLow;
    f.top_Hz = f.signal_Hz = 10 * first.fLow;
    std::size_t best = 0;
    for (std::size_t i = 0; i < own.response.gain.size(); ++i) {
      if (own.response.gain[i] > own.response.gain[best]) best = i;
    }
    f.mid_Hz = own.response.frequency_Hz.at(best);
    return f;
  }
};

TEST(SpreadCorners, EachStageKindsResistorsMoveInTheTolerancesOrder) {
  Amplifier swamped{
      .part = "2N3904", .R1 = 10e3, .R2 = 2e3, .RC = 1e3, .RE = 200, .RES = 20, .tol = 5};
  Amplifier plain = swamped;
  plain.RES = 0;
  Amplifier follower{.kind = StageKind::kEmitterFollower,
                     .part = "BC337-25",
                     .R1 = 560,
                     .R2 = 2e3,
                     .RE = 130,
                     .tol = 5};
  struct Case {
    const Amplifier* a;
    std::vector<double> moved;  // R1, R2, RC, RES, RE at the corner of highest current
    std::string text;
  };
  const Case cases[] = {
      {&swamped, {9500, 2100, 1050, 19, 190}, "R1-5 % R2+5 % RC+5 % RES-5 % REB-5 %"},
      {&plain, {9500, 2100, 1050, 0, 190}, "R1-5 % R2+5 % RC+5 % RE-5 %"},
      {&follower, {532, 2100, 0, 0, 123.5}, "R1-5 % R2+5 % RE-5 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<int> signs =
        sound::ResistorSigns(*c.a, sound::ResistorCorner::kHighestCurrent);
    ASSERT_EQ(signs.size(), StageResistors(*c.a).size());
    const Amplifier moved = AtCorner(*c.a, signs);
    const double values[] = {moved.R1, moved.R2, moved.RC, moved.RES, moved.RE};
    for (std::size_t i = 0; i < std::size(values); ++i) EXPECT_NEAR(values[i], c.moved[i], 1e-9);
    EXPECT_EQ(ResistorEndsText(*c.a, signs), c.text);
  }
}

TEST_F(SpreadMeasurementTest, AtItsOwnCardEachStageAndTheWholeChainGiveTheChainsFigures) {
  // A gain stage and a follower into a speaker.
  const std::vector<Amplifier> chain = Chain("N,12,100,0.01,8,5,gain=10");
  ASSERT_EQ(chain.size(), 2U);
  ASSERT_TRUE(chain[1].follower());
  const ChainMeasurement own = MeasureChain(*simulator_, chain);
  ASSERT_TRUE(own.whole.status) << own.whole.status.error();
  const SpreadFrequencies at = At(own.whole, chain.front());
  const std::vector<SpreadCase> cases = {Unmoved(chain[0], "STAGE1_OWN"),
                                         Unmoved(chain[1], "STAGE2_OWN")};
  const SpreadMeasurement whole =
      MeasureChainSpread(*simulator_, chain, PairedChainCases({{cases[0]}, {cases[1]}}), at);
  ASSERT_TRUE(whole.status) << whole.status.error();
  ASSERT_EQ(whole.results.size(), 1U);
  const SpreadResult& r = whole.results.front();
  EXPECT_NEAR(r.gain / own.whole.response.midband_gain, 1, 0.01);
  EXPECT_NEAR(r.Zin_ohm / own.whole.response.Zin_ohm, 1, 0.02);
  ASSERT_EQ(r.stages.size(), 2U);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(r.stages[k].VCEQ, own.stages[k].op.VCEQ, 1e-3) << k;
    // A follower's current is its emitter's, its base current more.
    EXPECT_NEAR(r.stages[k].ICQ / own.stages[k].op.ICQ, 1, 0.01) << k;
  }
  EXPECT_EQ(r.label,
            "stage 1 at own card, nominal resistors; stage 2 at own card, nominal resistors");
  // The follower alone, driven from the gain stage's collector resistor:
  // a follower's gain, a little below 1 into its own load (not the
  // collector's AC ground of a common-emitter deck).
  Amplifier follower = chain[1];
  follower.Rs = chain[0].RC;
  const SpreadMeasurement alone = MeasureSpread(*simulator_, follower, {cases[1]}, at);
  ASSERT_TRUE(alone.status) << alone.status.error();
  const double Rb = follower.R1 * follower.R2 / (follower.R1 + follower.R2);
  // At most the divider's share of the EMF behind the collector resistor.
  const double most = Rb / (Rb + follower.Rs);
  EXPECT_GT(alone.results.front().gain, 0.3 * most);
  EXPECT_LT(alone.results.front().gain, most);
  EXPECT_NEAR(alone.results.front().VCEQ, own.stages[1].op.VCEQ, 1e-3);
}

TEST(SpreadCorners, AStageWithFewerCornersKeepsItsLastWhenTheyArePaired) {
  auto named = [](const char* label) {
    SpreadCase c;
    c.label = label;
    return c;
  };
  const std::vector<ChainSpreadCase> paired =
      PairedChainCases({{named("hot"), named("cold"), named("distorted")},
                        {named("follower hot"), named("follower cold")}});
  ASSERT_EQ(paired.size(), 3U);
  const char* expected[][2] = {
      {"hot", "follower hot"}, {"cold", "follower cold"}, {"distorted", "follower cold"}};
  for (std::size_t i = 0; i < paired.size(); ++i) {
    EXPECT_EQ(paired[i][0].label, expected[i][0]);
    EXPECT_EQ(paired[i][1].label, expected[i][1]);
  }
  // A stage with no corners leaves the chain none.
  EXPECT_TRUE(PairedChainCases({{named("hot")}, {}}).empty());
}

}  // namespace
}  // namespace vord::simulate
