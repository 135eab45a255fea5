// The sound method end to end with the real simulator: hand-checked designs,
// requests that cannot be met, the tolerance corners with the minimum-gain
// model, and the classic design of the same request beside it.
#include "sound/sound_method.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "design/design_view.h"
#include "design/engine_pass.h"
#include "design/transistor.h"
#include "simulate/amplifier.h"
#include "simulate/ngspice_simulator.h"
#include "sound/junction_distortion.h"
#include "sound/part_catalogue.h"
#include "sound/stock_values.h"
#include "support/simulated_shelf_test.h"
#include "support/worked_example.h"
#include "values/rounding.h"
#include "values/table_choice.h"

namespace vord::sound {
namespace {

SoundRequest Request(bool pnp, double Vcc, double fLow, double Vin, double RL, float tol) {
  SoundRequest request;
  request.pnp = pnp;
  request.Vcc = Vcc;
  request.fLow = fLow;
  request.Vin = Vin;
  request.RL = RL;
  request.tol = tol;
  return request;
}

class SoundMethodTest : public test_support::SimulatedShelfTest {
 protected:
  // Every resistor a value of the tolerance's table, every capacitor one of
  // the capacitor table, and the series named for each.
  void ExpectStocked(const SoundOutcome& outcome, float tol) {
    const values::TableId table = values::ResistorTableFor(tol);
    const StockValues resistors(shelf_, table);
    const StockValues capacitors(shelf_, values::TableId::kCapacitors);
    const design::AmplifierView& v = outcome.design;
    for (const design::StockedPart* part : {&v.R1, &v.R2, &v.RC, &v.RES, &v.RE}) {
      const auto value = static_cast<float>(part->value);
      EXPECT_EQ(resistors.Nearest(value), value) << value;
      EXPECT_EQ(part->series, SeriesName(table, 1000)) << value;
    }
    for (const design::StockedPart* part : {&v.C1, &v.C2, &v.C3}) {
      const auto value = static_cast<float>(part->value);
      EXPECT_EQ(capacitors.Nearest(value), value) << value;
      EXPECT_EQ(part->series, SeriesName(values::TableId::kCapacitors, value)) << value;
    }
  }
};

// NPN, 12 V, 60 Hz, 0.1 V RMS into 1000 ohm, 5 %, checked by hand:
//   divider 3.3 k / 910: Vth = 12 x 910 / 4210 = 2.594 V, Rth = 713 ohm; with
//   IB near 0.16 mA (a gain of 160) the base sits at 2.48 V, one VBE (0.76 V
//   at 26 mA) above the emitter's 1.72 V, so IE = 1.72 / 66 = 26.1 mA;
//   divider current 2.48 V / 910 = 2.72 mA, at least 10 x 25.9 mA / 100 (the
//   table's gain) = 2.59 mA;
//   VCE = 12 - 25.9 mA x (200 + 1) - 1.72 = 5.07 V;
//   gain = (200 || 1000 || rout) / (re + RES + RB / beta), with the output
//   resistance ro = (VAF + VCE) / IC = (74 + 5.1) / 25.9 mA = 3.05 k raised
//   by the emitter's feedback, rout = ro + (1 + gm ro) (15 || (beta / gm +
//   RB)) = 3.05 k + 3057 x 13.8 = 45.2 k: 166.0 / (1.0 + 15 + 0.06) = 10.34
//   (10.28 with alpha; ro alone, without the feedback, would give 9.78);
//   degeneration T = 25.9 mA x 15.06 / 25.85 mV = 15.1. The emitter sits at
//   1.72 V, not lower: the part's spread moves VBE by about 75 mV either
//   way and the divider's 5 % ends the base by about 10 %, which the
//   current must follow by little enough that VCE keeps 1 V at the hottest
//   corner and the junction its distortion at the coolest.
// (The request names the 2N3904; unnamed, the catalogue gives more: below.)
TEST_F(SoundMethodTest, WorkedExample) {
  SoundRequest request = Request(false, 12, 60, 0.1, 1000, 5);
  request.part = "2N3904";
  const SoundOutcome outcome = DesignSound(request, shelf_, simulator_);
  const design::DesignRecord r = design::RecordOfView(outcome.design);
  ASSERT_TRUE(outcome.met) << outcome.reason_text;
  EXPECT_EQ(outcome.reason, SoundReason::kNone);
  EXPECT_EQ(outcome.simulations, 1);
  EXPECT_EQ(r.Q1, "2N3904");
  EXPECT_EQ(r.R1, 3300);
  EXPECT_EQ(r.R2, 910);
  EXPECT_EQ(r.RC, 200);
  EXPECT_EQ(r.RES, 15);
  EXPECT_EQ(r.REb, 51);
  EXPECT_NEAR(r.VB, 2.48, 0.02);
  EXPECT_NEAR(r.VE, 1.72, 0.01);
  EXPECT_NEAR(r.ICQ, 0.0259, 0.0005);
  EXPECT_NEAR(r.VCEQ, 5.07, 0.05);
  EXPECT_NEAR(r.AV, 10.28, 0.1);
  EXPECT_GE(r.VB / r.R2, 10 * r.ICQ / 100);
  ExpectStocked(outcome, 5);
  EXPECT_EQ(outcome.design.C1.series, "E6");  // 47 uF

  // The simulation: gain within 5 % of the prediction, THD within 1 % at the
  // largest input, the lower -3 dB point below 60 Hz, VCE above 1 V.
  const simulate::Measurement& m = outcome.measurement;
  EXPECT_NEAR(m.response.midband_gain, r.AV, 0.05 * r.AV);
  EXPECT_LE(m.waveform.thd_percent, 1.0);
  EXPECT_LE(m.response.fLow3dB_Hz, 60);
  EXPECT_GE(m.corner_summary.vce_min_V, 1.0);
  EXPECT_TRUE(outcome.agrees_with_panel.ok);
  // Peak, not RMS: the output peaks near Vin x sqrt(2) x gain.
  const double peak = 0.1 * std::numbers::sqrt2 * m.response.midband_gain;
  EXPECT_NEAR(0.5 * (m.waveform.out_peak_pos_V + m.waveform.out_peak_neg_V), peak, 0.05 * peak);
}

// Unnamed, the worked example takes the best design of the catalogue's NPN
// parts rated for 12 V: the BC337-25 at about 33 mA (its low base and
// emitter resistances and its high-current gain), more gain than the
// 2N3904's, met in simulation; every part named in turn designs no more.
TEST_F(SoundMethodTest, TheWorkedExampleTakesTheBestPartOfTheCatalogue) {
  const SoundRequest request = Request(false, 12, 60, 0.1, 1000, 5);
  const SoundOutcome best = DesignSound(request, shelf_, simulator_);
  ASSERT_TRUE(best.met) << best.reason_text;
  const design::DesignRecord r = design::RecordOfView(best.design);
  EXPECT_EQ(r.Q1, "BC337-25");
  EXPECT_EQ(r.R1, 3900);
  EXPECT_EQ(r.R2, 1000);
  EXPECT_EQ(r.RC, 160);
  ExpectStocked(best, 5);
  for (const PartContext& part : PartsFor(PartCatalogue(), request)) {
    SoundRequest named = request;
    named.part = std::string(part.part_name);
    const SoundOutcome one = DesignSound(named, shelf_, nullptr);
    SCOPED_TRACE(named.part);
    EXPECT_LE(one.design.predicted.AV, best.design.predicted.AV * 1.0001);
  }
}

// A few requests of the everyday range, each checked for the rules the
// method must keep, prediction against simulation.
TEST_F(SoundMethodTest, EverydayRequestsKeepEveryRule) {
  const SoundRequest kRequests[] = {
      Request(true, 24, 1000, 0.01, 10e3, 1),
      Request(false, 9, 20e3, 0.001, 100e3, 10),
      Request(true, 15, 60, 0.1, 2200, 5),
      Request(false, 30, 300, 0.05, 47e3, 1),
  };
  for (const SoundRequest& request : kRequests) {
    SCOPED_TRACE(testing::Message()
                 << (request.pnp ? "PNP " : "NPN ") << request.Vcc << " V " << request.fLow
                 << " Hz " << request.Vin << " V " << request.RL << " ohm " << request.tol << " %");
    const SoundOutcome outcome = DesignSound(request, shelf_, simulator_);
    ASSERT_TRUE(outcome.met) << outcome.reason_text;
    const design::DesignRecord r = design::RecordOfView(outcome.design);
    EXPECT_EQ(r.pnp, request.pnp ? 1.0F : 0.0F);
    ExpectStocked(outcome, request.tol);
    const std::optional<PartRating> rating = RatingOf(r.Q1);
    ASSERT_TRUE(rating);
    EXPECT_GE(rating->VCEO_volts, request.Vcc);
    EXPECT_GE(r.VB / r.R2, 10 * r.ICQ / r.beta * 0.999);  // stiff at the table's gain
    EXPECT_GT(r.AV, 1);
    const simulate::Measurement& m = outcome.measurement;
    EXPECT_LE(m.waveform.thd_percent, request.thd_limit_percent);
    EXPECT_LE(m.response.fLow3dB_Hz, request.fLow);
    EXPECT_GE(m.corner_summary.vce_min_V, 1.0);
    EXPECT_NEAR(m.response.midband_gain, r.AV, 0.15 * r.AV);
  }
}

// The corners with the minimum-gain model: every corner of both models
// keeps VCE above 1 V at the largest input, and the minimum-gain model
// carries less current than the typical one at the same corner.
TEST_F(SoundMethodTest, ToleranceCornersWithTheMinimumGainModel) {
  const SoundOutcome outcome =
      DesignSound(Request(false, 12, 60, 0.1, 1000, 10), shelf_, simulator_);
  ASSERT_TRUE(outcome.met) << outcome.reason_text;
  const std::vector<simulate::Corner>& corners = outcome.measurement.corners;
  ASSERT_EQ(corners.size(), 2U * 32U);  // R1, R2, RC, RES, REB at +-10 %, two models
  int minimum_gain = 0;
  for (const simulate::Corner& corner : corners) {
    EXPECT_GE(corner.vce_min_V, 1.0);
    if (corner.variant != simulate::ModelVariant::kMinimumGain) continue;
    ++minimum_gain;
    for (const simulate::Corner& typical : corners) {
      if (typical.variant == simulate::ModelVariant::kTypical && typical.signs == corner.signs) {
        EXPECT_LT(corner.ICQ, typical.ICQ);
      }
    }
  }
  EXPECT_EQ(minimum_gain, 32);
  EXPECT_GE(outcome.measurement.corner_summary.vce_min_V, 1.0);
}

// A simulator whose every run fails, as one that does not converge does.
class FailingSimulator : public simulate::Simulator {
 public:
  simulate::CircuitRun Run(std::string_view, std::span<const simulate::SimulationStep>,
                           const simulate::RunLimits&) override {
    simulate::CircuitRun run;
    run.status = vord::Error{"the transient did not converge: timestep too small"};
    return run;
  }
};

// The real simulator with a distorting output stage added after it: every
// transient's v(out) gains a square term worth 20 % second harmonic, so that
// no design can meet a 1 % limit.
class DistortingSimulator : public simulate::Simulator {
 public:
  explicit DistortingSimulator(simulate::Simulator& real) : real_(real) {}
  simulate::CircuitRun Run(std::string_view netlist,
                           std::span<const simulate::SimulationStep> steps,
                           const simulate::RunLimits& limits) override {
    simulate::CircuitRun run = real_.Run(netlist, steps, limits);
    for (std::size_t i = 0; i < run.steps.size() && i < steps.size(); ++i) {
      if (!steps[i].command.starts_with("tran")) continue;
      for (simulate::Vector& vector : run.steps[i].vectors) {
        if (vector.name != "v(out)" || vector.values.empty()) continue;
        double peak = 0;
        for (const double v : vector.values) peak = std::max(peak, std::abs(v));
        for (double& v : vector.values) v += 0.4 * v * v / std::max(peak, 1e-12);
      }
    }
    return run;
  }

 private:
  simulate::Simulator& real_;
};

// A design the simulation never confirms ends after the rounds allowed, with
// what the last simulation found, and never claims the request.
TEST_F(SoundMethodTest, TheRoundsAreBounded) {
  DistortingSimulator distorting(*simulator_);
  const SoundOutcome outcome =
      DesignSound(Request(false, 12, 60, 0.1, 1000, 5), shelf_, &distorting);
  EXPECT_FALSE(outcome.met);
  EXPECT_EQ(outcome.reason, SoundReason::kNotConfirmed) << outcome.reason_text;
  EXPECT_LE(outcome.simulations, kMostSimulations);
  EXPECT_GT(outcome.simulations, 1);
  EXPECT_NE(outcome.reason_text.find("THD"), std::string::npos) << outcome.reason_text;
  EXPECT_FALSE(outcome.meets_request.ok);
}

// A simulation that cannot run ends the request with that reason and the
// design, never with a claim that it meets the request.
TEST_F(SoundMethodTest, ASimulationThatFailsIsTheReason) {
  FailingSimulator failing;
  const SoundOutcome outcome = DesignSound(Request(false, 12, 60, 0.1, 1000, 5), shelf_, &failing);
  EXPECT_FALSE(outcome.met);
  EXPECT_TRUE(outcome.simulated);
  EXPECT_EQ(outcome.simulations, 1);
  EXPECT_EQ(outcome.reason, SoundReason::kSimulationFailed);
  EXPECT_NE(outcome.reason_text.find("did not converge"), std::string::npos) << outcome.reason_text;
  EXPECT_EQ(outcome.design.R1.value, 3900);  // the worked example's BC337-25 design
}

// The classic method on the same request: its design, simulated, distorts
// far beyond 1 %, while the sound design meets the limit with less gain.
TEST_F(SoundMethodTest, ClassicAgainstSoundOnTheSameRequest) {
  design::DesignRecord classic = test_support::WorkedExampleParameters();
  design::ChooseTransistor(classic);
  ASSERT_TRUE(design::RunEngine(classic, shelf_));
  ASSERT_EQ(classic.designCase, 3);
  const simulate::Amplifier built = simulate::AmplifierFromView(design::ViewOfDesign(classic));
  const simulate::Measurement classic_sim = simulate::MeasureAmplifier(*simulator_, built);
  ASSERT_TRUE(classic_sim.status.ok()) << classic_sim.status.error();
  simulate::RequestLimits one_percent;
  one_percent.thd_percent = 1;
  EXPECT_FALSE(simulate::MeetsRequest(classic_sim, built, one_percent).ok);
  EXPECT_GT(classic_sim.waveform.thd_percent, 10);

  const SoundOutcome sound = DesignSound(
      RequestFromParameters(design::ParametersOf(test_support::WorkedExampleParameters()), 1.0),
      shelf_, simulator_);
  ASSERT_TRUE(sound.met);
  EXPECT_LT(sound.measurement.waveform.thd_percent, 1);
  EXPECT_LT(sound.design.predicted.AV, classic.AV);
  // The classic design takes the swamped emitter's parts from the 1 % table
  // for this 5 % design; the sound design stays with the E24 series.
  EXPECT_EQ(sound.design.RES.series, "E24");
  EXPECT_EQ(design::ViewOfDesign(classic).RES.series, "E96");
}

// A larger THD limit lets the method keep more gain.
TEST_F(SoundMethodTest, TheThdLimitIsSettable) {
  SoundRequest strict = Request(false, 12, 60, 0.1, 1000, 5);
  SoundRequest loose = strict;
  loose.thd_limit_percent = 5;
  const SoundOutcome at_1 = DesignSound(strict, shelf_, simulator_);
  const SoundOutcome at_5 = DesignSound(loose, shelf_, simulator_);
  ASSERT_TRUE(at_1.met);
  ASSERT_TRUE(at_5.met) << at_5.reason_text;
  EXPECT_GT(at_5.measurement.response.midband_gain, 1.2 * at_1.measurement.response.midband_gain);
  EXPECT_LE(at_5.measurement.waveform.thd_percent, 5);
  SoundRequest strictest = strict;
  strictest.thd_limit_percent = 0.3;
  const SoundOutcome at_03 = DesignSound(strictest, shelf_, simulator_);
  ASSERT_TRUE(at_03.met) << at_03.reason_text;
  EXPECT_LE(at_03.measurement.waveform.thd_percent, 0.3);
  EXPECT_LT(at_03.measurement.response.midband_gain, at_1.measurement.response.midband_gain);
}

// Requests no design can meet, each with a bound that does not depend on the
// method: its reason, and a nearest design that claims no more than it does.
TEST_F(SoundMethodTest, RequestsThatCannotBeMet) {
  const struct {
    SoundRequest request;
    SoundReason reason;
  } kCases[] = {
      // 1 V RMS peaks at 1.41 V: a class A stage needs at least 2 x 1.41 + 1 V
      // (both swings and VCE of 1 V) = 3.83 V, more than 3 V.
      {Request(false, 3, 60, 1, 1000, 5), SoundReason::kSupplyTooLow},
      // 0.5 V RMS into 1 ohm: a gain of 1 needs IC / (VT (1 + T)) >= 1 S.
      {Request(false, 12, 1000, 0.5, 1, 5), SoundReason::kLoadTooLow},
      // 100 MHz: the band to 1 GHz is beyond every part's transition frequency.
      {Request(true, 12, 100e6, 0.01, 1000, 5), SoundReason::kTooFast},
      // A THD limit of 1e-10 %: the simulation itself reads more from a stage
      // that hardly distorts (below).
      {[] {
         SoundRequest r = Request(false, 12, 60, 0.1, 1000, 5);
         r.thd_limit_percent = 1e-10;
         return r;
       }(),
       SoundReason::kThdTooLow},
  };
  for (const auto& c : kCases) {
    const SoundOutcome outcome = DesignSound(c.request, shelf_, simulator_);
    SCOPED_TRACE(outcome.reason_text);
    EXPECT_FALSE(outcome.met);
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_FALSE(outcome.reason_text.empty());
    ASSERT_FALSE(outcome.design.transistor.empty());  // a nearest design that can be built
    // The nearest design never claims the request: it takes a smaller input,
    // or its simulation (at the input it takes) fails the request or the
    // gain of 1.
    const bool smaller_input = outcome.design.Vin < c.request.Vin * 0.999;
    EXPECT_TRUE(smaller_input || !outcome.meets_request.ok);
  }
  // The bounds themselves.
  const double peak = 1 * std::numbers::sqrt2;
  EXPECT_GT(2 * peak + 1, 3.0);
  // The current a part may carry: half its rating (the derating every design
  // keeps), of the parts that request may use.
  const SoundRequest one_ohm = Request(false, 12, 1000, 0.5, 1, 5);
  double most_current = 0;
  for (const PartContext& part : PartsFor(PartCatalogue(), one_ohm)) {
    most_current = std::max(most_current, DesignRules{}.derating * part.rating.IC_max_amps);
  }
  EXPECT_GT(LeastCurrentForUnityGain(one_ohm), most_current);
  double fastest = 0;
  for (const PartContext& part :
       PartsFor(PartCatalogue(), Request(true, 12, 100e6, 0.01, 1000, 5))) {
    fastest = std::max(fastest, TransitionFrequencyAt(*part.model, 0.1));
  }
  EXPECT_LT(fastest, 1e9);
  // The THD the simulation reads from the design for the least limit, where
  // the junction hardly distorts: still far above 1e-10 %.
  SoundRequest faint = Request(false, 12, 60, 0.1, 1000, 5);
  faint.thd_limit_percent = 1e-10;
  const SoundOutcome below = DesignSound(faint, shelf_, simulator_);
  ASSERT_TRUE(below.simulated);
  EXPECT_GT(below.measurement.waveform.thd_percent, 1e-10);
  EXPECT_NE(below.reason_text.find("1e-10 %"), std::string::npos) << below.reason_text;
}

// A first design the simulation finds short (THD above the limit at 8 MHz,
// where the collector capacitance distorts too) is designed again with
// tighter rules, and the later round meets the request with less gain.
TEST_F(SoundMethodTest, AShortSimulationIsDesignedAgain) {
  const SoundRequest request = Request(false, 23.092, 834600, 0.4822, 200600, 1);
  const SoundOutcome outcome = DesignSound(request, shelf_, simulator_);
  EXPECT_TRUE(outcome.met) << outcome.reason_text;
  EXPECT_GT(outcome.simulations, 1);
  EXPECT_LE(outcome.simulations, kMostSimulations);
  EXPECT_LE(outcome.measurement.waveform.thd_percent, 1.0);
  const SoundOutcome predicted = DesignSound(request, shelf_, nullptr);
  EXPECT_LT(outcome.design.predicted.AV, predicted.design.predicted.AV);
}

TEST_F(SoundMethodTest, WithoutASimulatorTheDesignStandsOnItsPredictions) {
  const SoundOutcome outcome = DesignSound(Request(false, 12, 60, 0.1, 1000, 5), shelf_, nullptr);
  EXPECT_FALSE(outcome.simulated);
  EXPECT_FALSE(outcome.met);
  EXPECT_EQ(outcome.reason, SoundReason::kNone);
  EXPECT_EQ(outcome.design.R1.value, 3900);  // the worked example's BC337-25 design
  EXPECT_EQ(outcome.simulations, 0);
}

}  // namespace
}  // namespace vord::sound

namespace vord::sound {
namespace {

// Tiny inputs, down to the smallest the form takes: every design meets the
// request, proven in one round, with a distortion that shrinks with the
// input as the second harmonic of the small-signal limit does.
TEST_F(SoundMethodTest, TinyInputsMeetTheRequestInOneRound) {
  double thd_per_volt = 0;
  for (const double vin : {1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10, 1e-12, 1e-15, 1e-20}) {
    SCOPED_TRACE(vin);
    const SoundOutcome outcome =
        DesignSound(Request(false, 12, 60, vin, 1000, 5), shelf_, simulator_);
    EXPECT_TRUE(outcome.met) << outcome.reason_text;
    EXPECT_EQ(outcome.reason, SoundReason::kNone);
    EXPECT_EQ(outcome.simulations, 1);
    const double ratio = outcome.measurement.waveform.thd_percent / vin;
    if (thd_per_volt == 0) thd_per_volt = ratio;
    EXPECT_NEAR(ratio, thd_per_volt, 0.1 * thd_per_volt);
  }
}

// A target gain from 600 ohm is held across the part's spread: at every
// model corner of the spread with nominal resistors (IS x3 and /3, the
// datasheet's least and most gain, 0 and 50 C) the simulated gain lies
// within the tolerance of the target. Designed for the part's own card
// alone, the first gave 37.2 (-5.5 %) at IS x3, the least gain, 50 C, the
// second 18.8 (+5.1 %) at IS x3, the most gain, 0 C.
TEST_F(SoundMethodTest, ATargetGainHoldsAcrossThePartsSpread) {
  struct Case {
    SoundRequest request;
    double target;
  };
  Case cases[] = {{Request(true, 29.6225338, 7208.22021, 0.00755541818, 5723.72314, 1), 39.407},
                  {Request(true, 19.5525761, 78.7543335, 0.0393644907, 58263.793, 5), 17.8945}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.target);
    c.request.Rs = 600;
    c.request.target_gain = c.target;
    const SoundOutcome outcome = DesignSound(c.request, shelf_, simulator_);
    ASSERT_TRUE(outcome.met) << outcome.reason_text;
    ASSERT_TRUE(outcome.spread.checked);
    int judged = 0;
    for (const simulate::SpreadResult& r : outcome.spread.measurement.results) {
      if (!r.nominal) continue;
      ++judged;
      EXPECT_NEAR(r.gain / c.target, 1, kGainTolerance) << r.label;
    }
    EXPECT_GE(judged, 8);
  }
}

// Requests the method's first rules refuse and its wider ones meet, each
// proven in simulation: microvolts into an ohm, met only with the emitter
// all bypassed; an input impedance of half a megohm without a target,
// below the grid's first current; a band to 250 MHz, whose transition
// frequency rule of three times no part keeps.
TEST_F(SoundMethodTest, TheWiderRulesMeetWhatTheFirstRulesRefuse) {
  const struct {
    const char* what;
    SoundRequest request;
  } kCases[] = {
      {"emitter all bypassed", Request(false, 16.57, 1258.3, 1.78e-5, 1.1715, 10)},
      {"input impedance without a target",
       [] {
         SoundRequest r = Request(false, 37.69, 346.07, 0.01574, 50712, 10);
         r.Rs = 1413.6;
         r.Zin_least = 517e3;
         r.fHigh = 16180;
         return r;
       }()},
      {"band to 250 MHz",
       [] {
         SoundRequest r = Request(false, 22.21, 47.67e6, 0.002376, 17.54e6, 5);
         r.fHigh = 2.5e8;
         return r;
       }()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const SoundOutcome outcome = DesignSound(c.request, shelf_, simulator_);
    ASSERT_TRUE(outcome.met) << outcome.reason_text;
    EXPECT_TRUE(outcome.meets_request.ok);
    EXPECT_TRUE(outcome.stages.size() <= 1);
    const simulate::Measurement& m = outcome.measurement;
    if (c.request.Zin_least > 0) {
      EXPECT_GE(m.Zin_min_gain_ohm, c.request.Zin_least);
      EXPECT_LT(m.op.ICQ, 50e-6);
    } else if (c.request.fHigh > 0) {
      EXPECT_TRUE(m.response.fHigh3dB_Hz <= 0 || m.response.fHigh3dB_Hz >= c.request.fHigh);
      EXPECT_GE(m.response.midband_gain, 1.0);
    } else {
      EXPECT_FALSE(outcome.design.swamped);
      EXPECT_EQ(outcome.design.RES.value, 0);
      EXPECT_GE(m.response.midband_gain, 1.0);
    }
  }
}

}  // namespace
}  // namespace vord::sound
