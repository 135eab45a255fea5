// Designs of two stages end to end with the real simulator: requests one
// stage cannot serve (a low load, a gain beyond one stage's reach), the
// follower against the textbook's formulas, and the chain's netlist run by
// the ngspice program on its own.
#include "sound/stage_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "simulate/chain_measurement.h"
#include "simulate/chain_netlist.h"
#include "simulate/ngspice_simulator.h"
#include "sound/emitter_follower.h"
#include "sound/part_catalogue.h"
#include "sound/transistor_model.h"
#include "support/simulated_shelf_test.h"

namespace vord::sound {
namespace {

SoundRequest Request(double Vcc, double fLow, double Vin, double RL, float tol, double gain,
                     double Rs = 0) {
  SoundRequest request;
  request.Vcc = Vcc;
  request.fLow = fLow;
  request.Vin = Vin;
  request.RL = RL;
  request.tol = tol;
  request.target_gain = gain;
  request.Rs = Rs;
  return request;
}

class StageChainTest : public test_support::SimulatedShelfTest {};

// Requests one stage cannot meet, each met by the stages expected: the
// gain from the source within 5 % of the target, THD within the limit,
// every stage's VCE at least 1 V at its worst corner. Into a low load where
// one gain stage cannot give the gain into the follower's input impedance,
// two gain stages before it.
TEST_F(StageChainTest, WhatOneStageCannotDoTwoStagesDo) {
  using simulate::StageKind;
  const struct {
    const char* name;
    SoundRequest request;
    std::vector<StageKind> kinds;
  } kCases[] = {
      {"8 ohm",
       Request(12, 100, 0.01, 8, 5, 10),
       {StageKind::kCommonEmitter, StageKind::kEmitterFollower}},
      {"32 ohm",
       Request(15, 60, 0.005, 32, 5, 40),
       {StageKind::kCommonEmitter, StageKind::kEmitterFollower}},
      {"100 ohm",
       Request(15, 60, 0.01, 100, 1, 60),
       {StageKind::kCommonEmitter, StageKind::kEmitterFollower}},
      {"gain 200 at 10 mV",
       Request(24, 60, 0.01, 10000, 5, 200),
       {StageKind::kCommonEmitter, StageKind::kCommonEmitter}},
      {"gain 300 from 600 ohm",
       Request(20, 60, 0.001, 10000, 1, 300, 600),
       {StageKind::kCommonEmitter, StageKind::kCommonEmitter}},
      {"82 ohm at 4 kHz from 600 ohm, gain 22",
       Request(13.8, 4000, 0.027, 82, 10, 22, 600),
       {StageKind::kCommonEmitter, StageKind::kCommonEmitter, StageKind::kEmitterFollower}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const SoundOutcome outcome = DesignSound(c.request, shelf_, simulator_);
    ASSERT_TRUE(outcome.met) << outcome.reason_text;
    ASSERT_EQ(outcome.stages.size(), c.kinds.size());
    for (std::size_t k = 0; k < c.kinds.size(); ++k) {
      EXPECT_EQ(outcome.stages[k].kind, c.kinds[k]) << k;
    }
    // Only the last stage has an output capacitor; the next stage's C1
    // couples each one before it.
    for (std::size_t k = 0; k + 1 < outcome.stages.size(); ++k) {
      EXPECT_EQ(outcome.stages[k].view.C2.value, 0) << k;
    }
    EXPECT_GT(outcome.stages.back().view.C2.value, 0);
    const simulate::Measurement& m = outcome.measurement;
    EXPECT_NEAR(m.response.midband_gain / c.request.target_gain, 1, kGainTolerance);
    EXPECT_LE(m.waveform.thd_percent, c.request.thd_limit_percent);
    EXPECT_LE(m.response.fLow3dB_Hz, c.request.fLow);
    for (const simulate::StageMeasurement& stage : outcome.chain_measurement.stages) {
      EXPECT_GE(stage.corner_summary.vce_min_V, 1.0);
      EXPECT_FALSE(stage.corners.empty());
    }
    // Every value stocked: the series named.
    for (const SoundStage& stage : outcome.stages) {
      for (const design::StockedPart* part : {&stage.view.R1, &stage.view.R2, &stage.view.RE}) {
        EXPECT_FALSE(part->series.empty());
      }
    }
  }
}

// Two gain stages whose first design misses the target come back to it:
// one whose simulated gain rose above the target round after round as the
// rounds tightened its stages for the spread (90 against 83.2), one whose
// corrections went to and fro between a design below the target and one
// above it (58 and 91 against 72; the first stage's collector loaded by the
// second stage's input capacitance at 160 kHz).
TEST_F(StageChainTest, TwoStagesThatMissTheTargetComeBackToIt) {
  SoundRequest rising = Request(15.2715, 5485.16, 0.00367988, 3236.52, 1, 83.2363, 600);
  SoundRequest to_and_fro = Request(26.014, 16344.1, 0.00430609, 65374.9, 5, 72.0497, 600);
  to_and_fro.pnp = true;
  for (const SoundRequest& request : {rising, to_and_fro}) {
    SCOPED_TRACE(request.target_gain);
    const SoundOutcome outcome = DesignSound(request, shelf_, simulator_);
    ASSERT_TRUE(outcome.met) << outcome.reason_text;
    ASSERT_EQ(outcome.stages.size(), 2U);
    EXPECT_NEAR(outcome.measurement.response.midband_gain / request.target_gain, 1, kGainTolerance);
  }
}

// Every stage of a met chain holds across its part's spread (IS x3 and /3,
// the datasheet's gain range, 0 to 50 C, at the tolerance corners), driven
// as in the chain and into what follows it.
TEST_F(StageChainTest, EveryStageHoldsAcrossTheSpread) {
  const struct {
    const char* name;
    SoundRequest request;
  } kCases[] = {
      {"follower into 8 ohm", Request(12, 100, 0.01, 8, 5, 10)},
      {"follower into 32 ohm", Request(15, 60, 0.005, 32, 5, 40)},
      {"gain 200 at 10 mV", Request(24, 60, 0.01, 10000, 5, 200)},
      {"two gain stages and a follower", Request(13.8, 4000, 0.027, 82, 10, 22, 600)},
  };
  const DesignRules rules;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const SoundOutcome outcome = DesignSound(c.request, shelf_, simulator_);
    ASSERT_TRUE(outcome.met) << outcome.reason_text;
    ASSERT_GE(outcome.stages.size(), 2U);
    for (const SoundStage& stage : outcome.stages) {
      const simulate::SpreadCheck& spread = stage.spread;
      ASSERT_TRUE(spread.checked);
      EXPECT_TRUE(spread.verdict.ok);
      ASSERT_GE(spread.measurement.results.size(), 2U);
      EXPECT_GE(spread.measurement.results[spread.lowest_vce].vce_min_V, rules.vce_floor_volts);
      // The hottest corner carries more current than the stage's own card.
      double most = 0;
      for (const simulate::SpreadResult& r : spread.measurement.results)
        most = std::max(most, r.ICQ);
      EXPECT_GT(most, stage.view.predicted.ICQ);
    }
  }
}

// A chain checked as given whose second stage keeps its VCE at the
// tolerance corners with its own card, but not at the spread's hottest
// corner: the reason names the stage, worded as one stage's.
TEST_F(StageChainTest, AStageShortAcrossTheSpreadIsNamed) {
  const SoundRequest request = Request(24, 60, 0.01, 10000, 5, 200);
  const SoundOutcome designed = DesignSound(request, shelf_, simulator_);
  ASSERT_TRUE(designed.met) << designed.reason_text;
  ASSERT_EQ(designed.stages.size(), 2U);
  std::vector<Circuit> circuits = CircuitsOf(designed.stages);
  circuits[0].C2 = 0;
  circuits[1].C2 = designed.stages[1].view.C2.value;
  // Checked for the most gain: the target's tolerance does not stop the
  // steps first.
  SoundRequest most = request;
  most.target_gain = 0;
  EXPECT_TRUE(CheckStages(most, circuits, shelf_, simulator_).met);
  // The second stage's lower divider resistor raised step by step, its
  // current with it: the first circuit that falls short falls short across
  // the spread.
  std::string reason;
  for (int step = 0; step < 40 && reason.empty(); ++step) {
    circuits[1].R2 *= 1.02;
    const SoundOutcome checked = CheckStages(most, circuits, shelf_, simulator_);
    if (!checked.met) reason = checked.reason_text;
  }
  EXPECT_NE(reason.find("stage 2: VCE falls to "), std::string::npos) << reason;
  EXPECT_NE(reason.find("IS x3"), std::string::npos) << reason;
}

// One stage into 8 ohm meets this only at tens of milliamperes: a follower
// after a small gain stage meets it, across the spread too, drawing about
// half.
TEST_F(StageChainTest, OneStageThatBurnsAmperesGivesWayToAFollower) {
  const SoundOutcome outcome = DesignSound(Request(24, 100, 0.01, 8, 5, 5), shelf_, simulator_);
  ASSERT_TRUE(outcome.met) << outcome.reason_text;
  ASSERT_EQ(outcome.stages.size(), 2U);
  EXPECT_EQ(outcome.stages[1].kind, simulate::StageKind::kEmitterFollower);
  EXPECT_LT(outcome.chain_measurement.supply_current_A, 0.06);
}

// Into 16 ohm at 0.6 V RMS the follower's emitter resistor dissipates more
// than 1 W: it may take up to kFollowerResistorWatts, and the simulated
// operating point says what it takes (its worst corner within it).
TEST_F(StageChainTest, AFollowersEmitterResistorMayTakeWatts) {
  const SoundOutcome outcome = DesignSound(Request(15, 60, 0.05, 16, 5, 12), shelf_, simulator_);
  ASSERT_TRUE(outcome.met) << outcome.reason_text;
  ASSERT_EQ(outcome.stages.back().kind, simulate::StageKind::kEmitterFollower);
  const design::AmplifierView& f = outcome.stages.back().view;
  const simulate::StageMeasurement& m = outcome.chain_measurement.stages.back();
  const double watts = m.op.VE * m.op.VE / f.RE.value;
  EXPECT_GT(watts, 1.0);
  // At the corner of most current, the emitter resistor at its lowest end;
  // a tenth for the equations' error.
  const double IE = m.corner_summary.ICQmax * 1.01;
  EXPECT_LE(IE * IE * f.RE.value * (1 + 0.05), 1.1 * kFollowerResistorWatts);
}

// A class A follower the supply's power cannot feed: the reason gives the
// least bias current and what it draws against what the transistor and
// the emitter resistor may dissipate together.
TEST_F(StageChainTest, AFollowerThatWouldBurnMoreThanItsPartsMayIsRefusedWithTheWatts) {
  const SoundOutcome outcome = DesignSound(Request(24, 100, 0.1, 8, 5, 7), shelf_, simulator_);
  EXPECT_FALSE(outcome.met);
  for (const char* words :
       {"class A needs a bias current of at least 0.155 A",
        "which draws 3.71 W from the supply of 24 V",
        "more than the 3.12 W the transistor and its emitter resistor may dissipate together"}) {
    EXPECT_NE(outcome.reason_text.find(words), std::string::npos) << outcome.reason_text;
  }
}

// A request one stage meets keeps its one stage.
TEST_F(StageChainTest, OneStageStaysOneStage) {
  const SoundOutcome outcome = DesignSound(Request(12, 60, 0.01, 10000, 5, 20), shelf_, simulator_);
  EXPECT_TRUE(outcome.met) << outcome.reason_text;
  EXPECT_TRUE(outcome.stages.empty());
}

// Where even two stages cannot, the reason says so with its figures.
TEST_F(StageChainTest, WhatTwoStagesCannotDoIsSaid) {
  const SoundOutcome outcome = DesignSound(Request(9, 60, 0.1, 8, 10, 10), shelf_, simulator_);
  EXPECT_FALSE(outcome.met);
  EXPECT_NE(outcome.reason_text.find("with an emitter follower after the gain stage"),
            std::string::npos)
      << outcome.reason_text;
  EXPECT_FALSE(outcome.design.transistor.empty());
}

// The follower alone, driven by an ideal source, against the textbook: its
// gain (RE || RL) / (re + RE || RL) and its input impedance R1 || R2 ||
// (hfe + 1) (re + RE || RL), with re = VT / IE (and the part's ohmic
// resistances), beta and hfe from the simulated operating points.
TEST_F(StageChainTest, TheFollowerMatchesTheTextbook) {
  const struct {
    double Vcc, RL, out_peak;
  } kCases[] = {{24, 8, 0.07}, {15, 32, 0.3}, {12, 100, 0.5}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.RL);
    SoundRequest request = Request(c.Vcc, 60, 0.1, c.RL, 5, 0);
    const values::TableId table = values::ResistorTableFor(request.tol);
    const StockValues resistors(shelf_, table);
    const StockValues capacitors(shelf_, values::TableId::kCapacitors);
    FollowerAsk ask;
    ask.out_peak_volts = c.out_peak;
    ask.source_ohm = 1000;
    ask.thd_fraction = 0.005;
    std::optional<FollowerDesign> design;
    for (const PartContext& part : PartsFor(PartCatalogue(), request)) {
      FollowerDesign d =
          DesignFollower(part, request, ask, FollowerRules({}), resistors, capacitors);
      if (d.found) {
        design = d;
        break;
      }
    }
    ASSERT_TRUE(design.has_value());
    simulate::Amplifier a;
    a.kind = simulate::StageKind::kEmitterFollower;
    a.part = std::string(design->part.part_name);
    a.Vcc = c.Vcc;
    a.R1 = design->stock.R1;
    a.R2 = design->stock.R2;
    a.RE = design->stock.REb;
    a.C1 = design->C1;
    a.C2 = design->C2;
    a.RL = c.RL;
    a.Vin = c.out_peak / std::sqrt(2.0);
    a.fLow = 60;
    a.tol = 5;
    const simulate::ChainMeasurement m = simulate::MeasureChain(*simulator_, {a});
    ASSERT_TRUE(m.whole.status.ok()) << m.whole.status.error();
    const simulate::OperatingPoint& op = m.stages[0].op;
    const double IE = op.VE / a.RE;
    const double beta = op.ICQ / op.IB;
    // re with the transistor's own ohmic resistances, the emitter's and the
    // base's seen through the current gain.
    const TransistorModel& model = *design->part.model;
    const double re = kThermalVoltage / IE + model.RE + model.RB / (beta + 1);
    const double Rac = a.RE * c.RL / (a.RE + c.RL);
    const double gain = Rac / (re + Rac);
    // The base's impedance lies between the one with the small-signal
    // current gain, the slope dIC / dIB (the operating point again with R1
    // a little lower), and the one with IC / IB: at a follower's current
    // high injection holds the slope well below the ratio, and the
    // follower's divider, not stiff, shows it.
    simulate::Amplifier nudged = a;
    nudged.R1 *= 0.99;
    const simulate::ChainMeasurement n = simulate::MeasureChain(*simulator_, {nudged});
    ASSERT_TRUE(n.whole.status.ok()) << n.whole.status.error();
    const double hfe = (n.stages[0].op.ICQ - op.ICQ) / (n.stages[0].op.IB - op.IB);
    const double Rth = a.R1 * a.R2 / (a.R1 + a.R2);
    auto zin = [&](double current_gain) {
      const double Zbase = (current_gain + 1) * (re + Rac);
      return Rth * Zbase / (Rth + Zbase);
    };
    // High injection at the follower's current takes a few percent more.
    EXPECT_NEAR(m.whole.response.midband_gain / gain, 1, 0.04);
    EXPECT_GE(m.whole.response.Zin_ohm, 0.9 * zin(std::min(hfe, beta)));
    EXPECT_LE(m.whole.response.Zin_ohm, 1.05 * zin(beta));
    // The design's own prediction is as close.
    EXPECT_NEAR(m.whole.response.midband_gain / design->figures.base_gain, 1, 0.04);
    // Class A at the largest output: the output's two peaks alike.
    EXPECT_NEAR(m.whole.waveform.out_peak_pos_V / m.whole.waveform.out_peak_neg_V, 1, 0.05);
  }
}

// The chain's netlist, as written, run by the ngspice program on its own:
// the same mid-band gain as the measurement in process.
TEST_F(StageChainTest, TheChainNetlistRunsInNgspiceAlone) {
  const SoundOutcome outcome = DesignSound(Request(12, 100, 0.01, 8, 5, 10), shelf_, simulator_);
  ASSERT_EQ(outcome.stages.size(), 2U);
  const std::vector<simulate::Amplifier> chain = ChainOf(outcome.stages, 0);
  std::string deck = simulate::ChainNetlist(chain);
  // The analyses as the netlist gives them, and a measurement of the gain.
  deck.replace(deck.rfind(".end"), 4,
               ".control\nrun\nsetplot ac1\nmeas ac gmax max vm(out)\nquit\n.endc\n.end");
  const std::string path = ::testing::TempDir() + "/chain_alone.cir";
  std::ofstream(path) << deck;
  FILE* pipe = popen(("ngspice -b " + path + " 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  std::smatch match;
  ASSERT_TRUE(std::regex_search(output, match, std::regex(R"(gmax\s*=\s*([-+0-9.eE]+))")))
      << output;
  const double gain = std::stod(match[1].str());
  EXPECT_NEAR(gain / outcome.measurement.response.midband_gain, 1, 0.005) << output;
}

// The chain's netlist names every stage's elements and couples stage 2
// from stage 1's collector; a follower's collector is the supply.
TEST(ChainNetlist, EveryStageItsOwnNames) {
  simulate::Amplifier gain;
  gain.part = "2N3904";
  gain.Vcc = 12;
  gain.R1 = 47e3;
  gain.R2 = 10e3;
  gain.RC = 2.2e3;
  gain.RE = 470;
  gain.RES = 22;
  gain.C1 = 1e-6;
  gain.C3 = 1e-4;
  gain.Vin = 0.01;
  gain.fLow = 60;
  gain.tol = 5;
  gain.Rs = 600;
  simulate::Amplifier follower = gain;
  follower.kind = simulate::StageKind::kEmitterFollower;
  follower.RC = follower.RES = follower.C3 = 0;
  follower.C2 = 1e-3;
  follower.RL = 8;
  simulate::ChainNetlistOptions options;
  options.analyses = false;
  const std::string deck = simulate::ChainNetlist({gain, follower}, options);
  for (const char* line :
       {"RS in s 6e+02\n", "C1_1 s b1 1e-06\n", "RES_1 e1 m1 2.2e+01\n", "C3_1 m1 0 1e-04\n",
        "Q1 c1 b1 e1 2N3904\n", "C1_2 c1 b2 1e-06\n", "RE_2 e2 0 4.7e+02\n",
        "Q2 vcc b2 e2 2N3904\n", "C2_2 e2 out 1e-03\n", "RL out 0 8e+00\n"}) {
    EXPECT_NE(deck.find(line), std::string::npos) << line << deck;
  }
  EXPECT_EQ(deck.find("C2_1"), std::string::npos);
  EXPECT_EQ(deck.find(".model 2N3904"), deck.rfind(".model 2N3904"));  // one card
}

}  // namespace
}  // namespace vord::sound
