// The sound method on requests that ask for more than the six answers: a
// target gain from a source, the least input impedance, the band's top, a
// supply current limit and a part insisted on, each honoured as simulated or
// refused with its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "simulate/ngspice_simulator.h"
#include "sound/sound_method.h"
#include "support/simulated_shelf_test.h"

namespace vord::sound {
namespace {

// The worked example's six answers: N, 12 V, 60 Hz, 0.1 V, 1000 ohm, 5 %.
SoundRequest WorkedExample() {
  SoundRequest request;
  request.Vcc = 12;
  request.fLow = 60;
  request.Vin = 0.1;
  request.RL = 1000;
  request.tol = 5;
  return request;
}

class RequestFieldsTest : public test_support::SimulatedShelfTest {
 protected:
  SoundOutcome Design(const SoundRequest& request) {
    return DesignSound(request, shelf_, simulator_);
  }
};

TEST_F(RequestFieldsTest, TargetGainsFromASourceAreMetWithinTheTolerance) {
  struct {
    double gain, Rs;
    float tol;
  } const cases[] = {{5, 600, 5}, {5.3, 600, 10}, {10, 0, 1}, {3, 10000, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "gain " << c.gain << " from " << c.Rs << " ohm, " << c.tol << " %");
    SoundRequest request = WorkedExample();
    request.tol = c.tol;
    request.target_gain = c.gain;
    request.Rs = c.Rs;
    const SoundOutcome outcome = Design(request);
    ASSERT_TRUE(outcome.met) << outcome.reason_text;
    // The simulation measures from the source's EMF, the source impedance
    // in the circuit.
    const double gain = outcome.measurement.response.midband_gain;
    EXPECT_NEAR(gain / c.gain, 1, kGainTolerance) << gain;
    // The prediction too: one stage's, or the product of two stages' (a
    // gain of 3 from 10 kohm, whose input impedance the part's gain range
    // moves, is held across the spread by two).
    double predicted = outcome.design.predicted.AV;
    if (outcome.stages.size() > 1) {
      predicted = 1;
      for (const SoundStage& stage : outcome.stages) predicted *= stage.view.predicted.AV;
    }
    EXPECT_NEAR(predicted / c.gain, 1, kGainTolerance);
  }
}

TEST_F(RequestFieldsTest, TheInputImpedanceTheBandAndThePartAreHonoured) {
  SoundRequest request = WorkedExample();
  request.target_gain = 5;
  request.Rs = 600;
  request.Zin_least = 2500;
  request.fHigh = 20000;
  request.part = "2n3904";
  const SoundOutcome outcome = Design(request);
  ASSERT_TRUE(outcome.met) << outcome.reason_text;
  EXPECT_EQ(outcome.design.transistor, "2N3904");
  EXPECT_GE(outcome.measurement.Zin_min_gain_ohm, 2500);
  const double top = simulate::GainAt(outcome.measurement.response, 20000);
  EXPECT_GE(top, outcome.measurement.response.midband_gain / std::sqrt(2.0));
  // The distortion is measured at the band's top.
  EXPECT_NEAR(outcome.measurement.waveform.frequency_Hz, 20000, 1);
}

TEST_F(RequestFieldsTest, WhatNoDesignCanGiveIsRefusedWithItsReason) {
  struct {
    const char* name;
    void (*change)(SoundRequest&);
    SoundReason reason;
    const char* says;
  } const cases[] = {
      {"an unknown part", [](SoundRequest& r) { r.part = "BC999"; }, SoundReason::kPartUnfit,
       "no part BC999 in the catalogue; it holds "},
      {"a part of the other polarity", [](SoundRequest& r) { r.part = "2N3906"; },
       SoundReason::kPartUnfit, "the 2N3906 is a PNP part; the request is for NPN"},
      {"a part not rated for the supply",
       [](SoundRequest& r) {
         r.Vcc = 30;
         r.part = "2N918";
       },
       SoundReason::kPartUnfit, "the 2N918 is rated for a VCEO of 15 V, below the supply of 30 V"},
      {"an input impedance beyond the divider", [](SoundRequest& r) { r.Zin_least = 1e7; },
       SoundReason::kInputImpedance, "no design gives an input impedance of at least 1e+07 ohm"},
      {"a supply current too small for the load",
       [](SoundRequest& r) { r.supply_current_limit = 20e-6; }, SoundReason::kSupplyCurrent,
       "no design draws at most 2e-05 A from the supply"},
      {"a gain only with less input impedance",
       [](SoundRequest& r) {
         r.target_gain = 5;
         r.Rs = 600;
         r.Zin_least = 5000;
         r.part = "2N3904";
       },
       SoundReason::kInputImpedance,
       "no design gives a gain of 5 with an input impedance of at least 5e+03 ohm"},
      {"a gain beyond one stage", [](SoundRequest& r) { r.target_gain = 400; },
       SoundReason::kGainOutOfReach, "no design reaches a gain of 400 within 5 %"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SoundRequest request = WorkedExample();
    c.change(request);
    const SoundOutcome outcome = Design(request);
    EXPECT_FALSE(outcome.met);
    EXPECT_EQ(outcome.reason, c.reason) << outcome.reason_text;
    EXPECT_EQ(outcome.reason_text.rfind(c.says, 0), 0U) << outcome.reason_text;
    if (c.reason == SoundReason::kGainOutOfReach) {
      // The nearest design, the one of most gain, simulated short of it.
      ASSERT_TRUE(outcome.simulated);
      EXPECT_LT(outcome.measurement.response.midband_gain, 400 * 0.95);
      EXPECT_FALSE(outcome.meets_request.ok);
    }
  }
}

TEST_F(RequestFieldsTest, ACircuitCheckedIsJudgedAsTheDesignWas) {
  SoundRequest request = WorkedExample();
  request.target_gain = 5;
  request.Rs = 600;
  const SoundOutcome designed = Design(request);
  ASSERT_TRUE(designed.met) << designed.reason_text;
  const design::AmplifierView& d = designed.design;
  const Circuit circuit{.part = d.transistor,
                        .R1 = d.R1.value,
                        .R2 = d.R2.value,
                        .RC = d.RC.value,
                        .RE = d.RE.value,
                        .RES = d.RES.value,
                        .C1 = d.C1.value,
                        .C2 = d.C2.value,
                        .C3 = d.C3.value};
  const SoundOutcome checked = CheckCircuit(request, circuit, shelf_, simulator_);
  EXPECT_TRUE(checked.met) << checked.reason_text;
  EXPECT_EQ(checked.measurement.response.midband_gain, designed.measurement.response.midband_gain);
  EXPECT_EQ(checked.measurement.waveform.thd_percent, designed.measurement.waveform.thd_percent);
  EXPECT_EQ(checked.design.predicted.AV, designed.design.predicted.AV);

  // Half the collector resistor: the gain falls short of the target, and
  // the reason says so with the figures.
  Circuit smaller = circuit;
  smaller.RC /= 2;
  const SoundOutcome short_one = CheckCircuit(request, smaller, shelf_, simulator_);
  EXPECT_FALSE(short_one.met);
  EXPECT_EQ(short_one.reason, SoundReason::kCircuitShort);
  EXPECT_NE(short_one.reason_text.find("from the target of 5"), std::string::npos)
      << short_one.reason_text;

  // An emitter all bypassed is a circuit without RES.
  Circuit bypassed = circuit;
  bypassed.RE += bypassed.RES;
  bypassed.RES = 0;
  const SoundOutcome plain = CheckCircuit(request, bypassed, shelf_, simulator_);
  EXPECT_FALSE(plain.design.swamped);
  EXPECT_TRUE(plain.simulated);

  Circuit other_polarity = circuit;
  other_polarity.part = "2N3906";
  EXPECT_EQ(CheckCircuit(request, other_polarity, shelf_, simulator_).reason,
            SoundReason::kPartUnfit);
}

}  // namespace
}  // namespace vord::sound
