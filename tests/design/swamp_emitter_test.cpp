#include "design/swamp_emitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "values/standard_value_table.h"

namespace vord::design {
namespace {

// The gain reduction one step at a time, as written: AV = AV - 1, Vout =
// AV x Vin, until Vout is below both limits; it also ends once AV is no
// longer above 0.
GainReduction StepByStep(float AV, float Vin, float VCEQ, float ICQrC) {
  GainReduction g;
  g.AV = AV;
  do {
    g.AV = static_cast<float>(double{g.AV} - 1.0);
    g.Vout = static_cast<float>(double{g.AV} * double{Vin});
    ++g.steps;
  } while (!(g.Vout < 2.0 * double{VCEQ} && g.Vout < 2.0 * double{ICQrC}) && g.AV > 0);
  g.outcome = g.AV > 0 ? GainOutcome::kFits : GainOutcome::kExhausted;
  return g;
}

void ExpectSameReduction(float AV, float Vin, float VCEQ, float ICQrC) {
  const GainReduction expected = StepByStep(AV, Vin, VCEQ, ICQrC);
  const GainReduction got = ReduceGain(AV, Vin, VCEQ, ICQrC);
  EXPECT_EQ(got.AV, expected.AV) << AV << " " << Vin << " " << VCEQ << " " << ICQrC;
  EXPECT_EQ(got.Vout, expected.Vout) << AV << " " << Vin << " " << VCEQ << " " << ICQrC;
  EXPECT_EQ(got.steps, expected.steps) << AV << " " << Vin << " " << VCEQ << " " << ICQrC;
  EXPECT_EQ(got.outcome, expected.outcome) << AV << " " << Vin << " " << VCEQ << " " << ICQrC;
}

struct Reduction {
  float AV;
  float Vin;
  float VCEQ;
  float ICQrC;
};

TEST(ReduceGainTest, ReachesWhatTheStepsReach) {
  const Reduction kCases[] = {
      {60.016754F, 0.1F, 2.0975709F, 1.5004189F},  // the 12 V design: 31 steps
      {29.5F, 0.1F, 2.0F, 1.5F},                   // output exactly 2 x ICQrC is reduced further
      {31.0F, 0.1F, 1.5F, 2.0F},                   // exactly 2 x VCEQ likewise
      {10.0F, 0.1F, 6.0F, 6.0F},                   // fits after the one step that always runs
      {6.0F, 0.5F, 0.01F, 0.01F},                  // spent at exactly 0
      {2.14659F, 0.1F, 0.0073F, 0.0073F},          // to a fraction above 0
      {0.0858F, 0.1F, 0.001F, 0.001F},             // below 1 at the start
      {-3.0F, 0.1F, 1.0F, 1.0F},                   // at or below 0 already
      {0.0F, 0.1F, 1.0F, 1.0F},
      {1280.0F, 0.001F, 0.01F, 0.02F},
      {5000.5F, 1e-6F, 1e-4F, 1e-3F},
      {16777215.0F, 1e-7F, 0.5F, 0.5F},        // the largest exact start
      {16777218.0F, 1e-7F, 0.8388606F, 1.0F},  // lowered by 2 to 2^24, then exact
      {100.0F, -0.1F, 1.0F, 1.0F},             // a negative input fits at once
      {100.0F, 0.0F, 1.0F, 1.0F},
      {100.0F, 0.1F, std::numeric_limits<float>::quiet_NaN(), 1.0F},
  };
  for (const Reduction& c : kCases) {
    ExpectSameReduction(c.AV, c.Vin, c.VCEQ, c.ICQrC);
  }
}

TEST(ReduceGainTest, ReachesWhatTheStepsReachForManyDesigns) {
  std::mt19937 random(20240611U);
  std::uniform_real_distribution<float> gain(-5.0F, 3000.0F);
  std::uniform_real_distribution<float> log_input(-6.0F, 0.0F);
  std::uniform_real_distribution<float> limit(0.0F, 20.0F);
  for (int i = 0; i < 2000; ++i) {
    ExpectSameReduction(gain(random), std::pow(10.0F, log_input(random)), limit(random),
                        limit(random));
  }
}

TEST(ReduceGainTest, AGainThatOneStepCannotLowerIsStuck) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float kStuck[] = {33554432.0F, 16777220.0F, 1e30F, kInf,
                          std::numeric_limits<float>::quiet_NaN()};
  for (const float AV : kStuck) {
    const GainReduction g = ReduceGain(AV, 1.0F, 1.0F, 1.0F);
    EXPECT_EQ(g.outcome, GainOutcome::kStuck) << AV;
    EXPECT_LE(g.steps, 2) << AV;
  }
  // A stuck gain whose output already fits ends there like the steps do.
  EXPECT_EQ(ReduceGain(1e30F, 1e-40F, 1.0F, 1.0F).outcome, GainOutcome::kFits);
}

// The last centring step of a design that is to be swamped.
DesignRecord Centred() {
  DesignRecord record;
  record.polarity = "NPN";
  record.Vcc = 12;
  record.VE = 1.2F;
  record.Vin = 0.1F;
  record.RCcalc = 4800;
  record.Zout = 104;
  record.beta = 450;
  record.Rth = 15991.667F;
  record.re = 10;
  record.REq = 100;
  record.VCEQ = 0.6F;
  record.ICQrC = 0.6F;
  record.AV = 11;
  record.designCase = 3;
  record.swamped = 1;
  return record;
}

TEST(SwampEmitterTest, SwampingResistorBelowOneOhmIsRoundedFromOneOhm) {
  DesignRecord record = Centred();
  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  ASSERT_TRUE(SwampEmitter(record, shelf));
  // One step to AV 10: REScalc = 104 / 10 - 10 = 0.4 ohm.
  EXPECT_EQ(record.REScalc, 1.0F);
  // The bypassed part and the operating point are worked out with the 0.4
  // ohm, not with the 1 ohm taken for rounding: REb = 100 - 0.4 = 99.6 ohm,
  // IC = 1.2 V / (99.6 + 0.4) ohm = 12 mA, re = 25 mV / 12 mA = 2.0833 ohm,
  // Zbase = (2.0833 + 0.4) ohm x 450 = 1117.5 ohm.
  EXPECT_NEAR(record.REbcalc, 99.6, 1e-5);
  EXPECT_NEAR(record.IC, 0.012, 1e-8);
  EXPECT_NEAR(record.re, 2.08333, 1e-5);
  EXPECT_NEAR(record.Zbase, 1117.5, 1e-2);
  EXPECT_EQ(record.RES, 1.0F);
  EXPECT_EQ(record.REb, 100.0F);
  EXPECT_EQ(record.designCase, 3.0F);
  EXPECT_EQ(record.swamped, 1.0F);
  EXPECT_EQ(record.REq, 100.0F);
}

TEST(SwampEmitterTest, AGainSpentToZeroCannotBeBuiltAndRoundsNothing) {
  DesignRecord record = Centred();
  record.AV = 6;  // exactly whole: the steps reach 0, where Zout / AV would divide by zero
  record.Vin = 0.5F;
  record.VCEQ = 0.01F;
  record.ICQrC = 0.01F;
  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  EXPECT_EQ(SwampEmitter(record, shelf).error(), kCannotBuildNotice);
  EXPECT_EQ(record.AV, 0.0F);
  EXPECT_EQ(record.REScalc, 0.0F);
  EXPECT_EQ(record.RES, 0.0F);
  EXPECT_EQ(record.REb, 0.0F);
  EXPECT_EQ(shelf.counters().opens, 0U);
}

TEST(SwampEmitterTest, ASwampingResistorNotBelowREqCannotBeBuilt) {
  DesignRecord record = Centred();
  record.AV = 1.5F;  // one step to 0.5: REScalc = 104 / 0.5 - 10 = 198 ohm
  record.Vin = 0.1F;
  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  EXPECT_EQ(SwampEmitter(record, shelf).error(), kCannotBuildNotice);
  EXPECT_EQ(record.REScalc, 198.0F);
  EXPECT_EQ(record.REbcalc, 0.0F);
  EXPECT_EQ(record.RES, 0.0F);
  EXPECT_EQ(shelf.counters().opens, 0U);
}

TEST(SwampEmitterTest, ASwampingResistorEqualToREqCannotBeBuilt) {
  DesignRecord record = Centred();
  record.AV = 2;  // one step to 1: REScalc = 104 / 1 - 4 = 100 ohm = REq
  record.re = 4;
  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  EXPECT_EQ(SwampEmitter(record, shelf).error(), kCannotBuildNotice);
  EXPECT_EQ(record.REScalc, 100.0F);
}

TEST(SwampEmitterTest, RestartChangesNothing) {
  DesignRecord record = Centred();
  record.restart = kRestartPending;
  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  EXPECT_TRUE(SwampEmitter(record, shelf));  // a restart pending is no failure
  EXPECT_EQ(record.AV, 11.0F);
  EXPECT_EQ(record.REScalc, 0.0F);
  EXPECT_EQ(shelf.counters().opens, 0U);
}

}  // namespace
}  // namespace vord::design
