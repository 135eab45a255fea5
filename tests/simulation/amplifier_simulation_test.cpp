// Designs simulated as built with the real libngspice: hand-calculated
// cross-checks, the minimum-gain models' fit, and a regression over a dozen
// designs of both polarities, every part and all three design cases.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "design/design_view.h"
#include "design/transistor_table.h"
#include "simulate/amplifier.h"
#include "simulate/measurement.h"
#include "simulate/netlist.h"
#include "simulate/ngspice_simulator.h"
#include "simulate/spice_number.h"
#include "simulate/verdict.h"
#include "support/designed_line.h"

namespace vord::simulate {
namespace {

Simulator& Sim() {
  const Expected<Simulator*> opened = ProcessSimulator();
  EXPECT_TRUE(opened) << (opened ? "" : opened.error());
  return **opened;
}

design::DesignRecord Design(const char* answers) {
  return test_support::DesignedLine(answers);
}

// A finished record as built, through its typed view.
Amplifier AmplifierFromDesign(const design::DesignRecord& record) {
  return AmplifierFromView(design::ViewOfDesign(record));
}

PanelFigures PanelFiguresFromDesign(const design::DesignRecord& record) {
  return PanelFiguresFromView(design::ViewOfDesign(record));
}

double Value(const CircuitRun& run, const std::string& name) {
  const Vector* vector = FindVector(run.steps.at(0), name);
  return vector != nullptr && !vector->values.empty() ? vector->values.front() : -1e99;
}

// The base sits where the Thevenin divider puts it less the drop of the base
// current the model draws across the divider's resistance; the emitter one
// VBE of the model below it; the measured ICQ is the model's collector current.
TEST(AmplifierSimulation, TheBaseVoltageIsTheTheveninDividersLessTheBaseCurrentsDrop) {
  for (const char* answers : {"N, 12, 60, 0.1, 1000, 5", "N, 20, 1000, 0.01, 10000, 1",
                              "P, -24, , 0.05, 330, 10", "P, -9, 100, 0.003, 2000, 10"}) {
    SCOPED_TRACE(answers);
    const Amplifier a = AmplifierFromDesign(Design(answers));
    const SimulationStep steps[] = {{"save all @q1[ib] @q1[ic] @q1[vbe]", {}},
                                    {"op", {"v(b)", "v(e)", "@q1[ib]", "@q1[ic]", "@q1[vbe]"}}};
    NetlistOptions loaded;
    loaded.analyses = false;
    const CircuitRun run = Sim().Run(AmplifierNetlist(a, loaded), steps);
    ASSERT_TRUE(run.status.ok()) << run.status.error();
    const double sign = a.pnp ? -1 : 1;
    const double Vth = a.Vcc * a.R2 / (a.R1 + a.R2);
    const double Rth = a.R1 * a.R2 / (a.R1 + a.R2);
    const CircuitRun& r = run;
    const auto at = [&r](const std::string& name) {
      const Vector* vector = FindVector(r.steps.at(1), name);
      return vector != nullptr && !vector->values.empty() ? vector->values.front() : -1e99;
    };
    // ngspice gives the device's currents and VBE as magnitudes for PNP.
    const double IB = std::abs(at("@q1[ib]"));
    const double VB = sign * at("v(b)");
    EXPECT_NEAR(VB, Vth - Rth * IB, 0.01 * VB);
    EXPECT_NEAR(sign * at("v(e)"), VB - std::abs(at("@q1[vbe]")), 0.01 * VB);
    MeasureOptions op_only;
    op_only.frequency_response = false;
    op_only.waveform = false;
    op_only.vin_for_1pct_thd = false;
    op_only.corners = false;
    const Measurement m = MeasureAmplifier(Sim(), a, op_only);
    ASSERT_TRUE(m.status.ok()) << m.status.error();
    EXPECT_NEAR(m.op.VB, VB, 1e-9);
    EXPECT_NEAR(m.op.ICQ, std::abs(at("@q1[ic]")), 0.001 * m.op.ICQ);
    EXPECT_NEAR(m.op.IB, IB, 0.01 * IB);
  }
}

// The minimum-gain card's DC gain at the table's current, the collector at
// 5 V, is the table's gain.
TEST(AmplifierSimulation, TheMinimumGainModelsHaveTheTablesGainAtItsCurrent) {
  for (const design::TransistorRow& row : design::kTransistorTable) {
    SCOPED_TRACE(std::string(row.part_name));
    const bool pnp = row.polarity == "PNP";
    const std::string card = *ModelCard(row.part_name, ModelVariant::kMinimumGain);
    const auto collector_current = [&](double ib) {
      const std::string netlist =
          std::string("gain\n") + (pnp ? "VC c 0 DC -5\n" : "VC c 0 DC 5\n") +
          (pnp ? "IB b 0 DC " : "IB 0 b DC ") + SpiceNumber(ib) + "\n" + "Q1 c b 0 " +
          ModelName(row.part_name, ModelVariant::kMinimumGain) + "\n" + card + "\n.end\n";
      const SimulationStep steps[] = {{"op", {"vc#branch"}}};
      const CircuitRun run = Sim().Run(netlist, steps);
      EXPECT_TRUE(run.status.ok()) << run.status.error();
      return std::abs(Value(run, "vc#branch"));
    };
    double low = row.IC / 1e5;
    double high = row.IC;
    for (int i = 0; i < 40; ++i) {
      const double middle = std::sqrt(low * high);
      (collector_current(middle) < row.IC ? low : high) = middle;
    }
    EXPECT_NEAR(row.IC / low, row.beta, 0.01 * row.beta);
  }
}

TEST(AmplifierSimulation, APartWithoutAModelIsAnError) {
  Amplifier a = AmplifierFromDesign(Design("N, 12, 60, 0.1, 1000, 5"));
  a.part = "BC547";
  const Measurement m = MeasureAmplifier(Sim(), a);
  ASSERT_FALSE(m.status.ok());
  EXPECT_EQ(m.status.error(), "there is no transistor model for 'BC547'");
}

// A dozen designs against the figures this simulation gave when it was
// checked by hand (ngspice 39). The bands are what a change to the netlist
// or the measurements must not move: the operating point 2 %, the gain 3 %,
// the lower -3 dB point 5 %, THD 5 % of itself, the 1 % THD input 10 %
// (its search stops within 5 % of the target), and the worst corner's VCE
// 0.1 V; the verdicts exactly.
struct Expected {
  const char* answers;
  double VB, VCEQ, ICQ, gain, fLow3dB, thd, vin_1pct, vce_worst;
  bool agrees, meets;
};

constexpr Expected kDozen[] = {
    {"N, 20, 1000, 0.01, 10000, 1", 2.515, 10.72, 0.0009213, 149.4, 866.6, 11.88, 0.000821, 7.935,
     true, false},
    {"N, 5, 60, 0.05, 1000, 5", 1.161, 1.613, 0.001453, 33.96, 10.67, 50.28, 0.0008661, 0.08026,
     true, false},
    {"N, 12, 60, 0.1, 1000, 5", 1.801, 3.158, 0.001643, 25.52, 11.83, 42.43, 0.00294, 0.07874, true,
     false},
    {"P, -9, 100, 0.003, 2000, 10", 1.577, 4.439, 0.001106, 51.47, 32.32, 3.796, 0.0007704, 1.837,
     true, true},
    {"P, -5, 60, 0.05, 4700, 5", 1.141, 2.504, 0.00101, 52.81, 16.66, 51.85, 0.0007719, 0.05364,
     true, false},
    {"P, -24, , 0.05, 330, 10", 2.885, 4.013, 0.001782, 19.66, 107.7, 48.14, 0.0009349, 0.03873,
     true, false},
    {"N, 3, 60, 0.01, 1000, 5", 0.8898, 2.367, 0.001289, 12.45, 125.2, 10.47, 0.0009308, 1.934,
     false, false},
    {"P, -3, 60, 0.01, 1000, 5", 0.8459, 2.286, 0.004758, 18.43, 146.1, 11.42, 0.0008539, 1.744,
     false, false},
    {"N, 9, 20000, 0.001, 100000, 1", 1.583, 4.502, 0.001004, 117, 4176, 1.032, 0.0009449, 4.134,
     false, true},
    {"N, 30, 20, 0.001, 470, 10", 3.553, 14.35, 0.001063, 18.21, 100.5, 1.285, 0.0007585, 7.685,
     true, false},
    {"P, -60, 60, 0.5, 10000, 1", 6.326, 15.9, 0.001623, 45.3, 24.94, 33.75, 0.06935, 0.02378, true,
     false},
    {"P, -15, 1000, 0.02, 47000, 5", 2.109, 7.589, 0.0009619, 183.8, 350.8, 20.95, 0.0008948,
     0.08862, true, false},
};

TEST(AmplifierSimulation, ADozenDesignsStayWithinTheirBands) {
  for (const Expected& e : kDozen) {
    SCOPED_TRACE(e.answers);
    const design::DesignRecord record = Design(e.answers);
    const Amplifier a = AmplifierFromDesign(record);
    const Measurement m = MeasureAmplifier(Sim(), a);
    ASSERT_TRUE(m.status.ok()) << m.status.error();
    EXPECT_NEAR(m.op.VB, e.VB, 0.02 * e.VB);
    EXPECT_NEAR(m.op.VCEQ, e.VCEQ, 0.02 * e.VCEQ);
    EXPECT_NEAR(m.op.ICQ, e.ICQ, 0.02 * e.ICQ);
    EXPECT_NEAR(m.response.midband_gain, e.gain, 0.03 * e.gain);
    EXPECT_NEAR(m.response.fLow3dB_Hz, e.fLow3dB, 0.05 * e.fLow3dB);
    EXPECT_NEAR(m.waveform.thd_percent, e.thd, 0.05 * e.thd);
    EXPECT_NEAR(m.VinFor1pctTHD, e.vin_1pct, 0.10 * e.vin_1pct);
    EXPECT_NEAR(m.corner_summary.vce_min_V, e.vce_worst, 0.1);
    EXPECT_EQ(m.corners.size(), (a.swamped() ? 32U : 16U) * 2);
    // The worst corner's least VCE alone is simulated; the rest are estimates.
    for (std::size_t i = 0; i < m.corners.size(); ++i) {
      EXPECT_EQ(m.corners[i].vce_min_simulated, i == m.corner_summary.worst_corner) << i;
    }
    EXPECT_EQ(m.corners[m.corner_summary.worst_corner].vce_min_V, m.corner_summary.vce_min_V);
    EXPECT_EQ(AgreesWithPanel(m, PanelFiguresFromDesign(record), a).ok, e.agrees);
    EXPECT_EQ(MeetsRequest(m, a).ok, e.meets);
  }
}

// The worked example as the README tells it: the output clips at about
// +1.3 / -2.9 V against the 4.05 V peak the panel's Vout implies.
TEST(AmplifierSimulation, TheWorkedExampleClipsWellBelowThePanelsOutput) {
  const design::DesignRecord record = Design("N, 12, 60, 0.1, 1000, 5");
  const Measurement m = MeasureAmplifier(Sim(), AmplifierFromDesign(record));
  ASSERT_TRUE(m.status.ok()) << m.status.error();
  EXPECT_NEAR(m.waveform.out_peak_pos_V, 1.34, 0.1);
  EXPECT_NEAR(m.waveform.out_peak_neg_V, 2.86, 0.15);
  EXPECT_GT(record.Vout * std::sqrt(2.0F), 4.0F);
  EXPECT_FALSE(m.waveform.time_s.empty());
  EXPECT_EQ(m.waveform.time_s.size(), m.waveform.out_V.size());
  EXPECT_EQ(m.response.frequency_Hz.size(), m.response.gain.size());
}

}  // namespace
}  // namespace vord::simulate

namespace vord::simulate {
namespace {

// Stages whose output is smaller than their input, simulated: each fails
// "meets the request" by its gain at the lowest frequency alone.
TEST(AmplifierSimulation, AStageThatAttenuatesDoesNotMeetTheRequest) {
  for (const char* answers :
       {"N, 12, 250M, 0.1, 1000, 5", "N, 3, 250M, 0.000001, 1, 10", "P, -12, 100M, 0.01, 100, 5"}) {
    SCOPED_TRACE(answers);
    const Amplifier a = AmplifierFromDesign(Design(answers));
    MeasureOptions no_search;
    no_search.vin_for_1pct_thd = false;
    const Measurement m = MeasureAmplifier(Sim(), a, no_search);
    ASSERT_TRUE(m.status.ok()) << m.status.error();
    const double gain = GainAt(m.response, a.fLow);
    EXPECT_LT(gain, 1);
    const Verdict verdict = MeetsRequest(m, a, {.thd_percent = 1e9, .vce_min_V = -1e9});
    EXPECT_FALSE(verdict.ok);
    ASSERT_EQ(verdict.reasons.size(), 1U);
    EXPECT_TRUE(verdict.reasons[0].starts_with("the gain is ")) << verdict.reasons[0];
    EXPECT_NE(verdict.reasons[0].find(" at the lowest frequency asked for, "), std::string::npos);
  }
}

}  // namespace
}  // namespace vord::simulate

namespace vord::simulate {
namespace {

// The worked example's parts at inputs from 1 mV down to 1e-20 V: THD over
// the input stays the small-signal limit's (an independent ngspice run with
// tight tolerances gives 326 to 342 %/V from 1 uV to 1 mV), the output peaks
// the input times the gain, and the search for 1 % THD finds the same input
// from every starting point.
TEST(AmplifierSimulation, TinyInputsAreMeasuredInTheSmallSignalLimit) {
  Amplifier a = AmplifierFromDesign(Design("N, 12, 60, 0.1, 1000, 5"));
  double vin_for_1pct = 0;
  for (const double vin :
       {1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10, 1e-12, 1e-15, 1e-18, 1e-20}) {
    SCOPED_TRACE(vin);
    a.Vin = vin;
    const Measurement m = MeasureAmplifier(Sim(), a);
    ASSERT_TRUE(m.status.ok()) << m.status.error();
    EXPECT_NEAR(m.waveform.thd_percent / vin, 334, 0.1 * 334);
    const double peak_gain = m.waveform.out_peak_pos_V / (vin * std::sqrt(2.0));
    EXPECT_NEAR(peak_gain, m.response.midband_gain, 0.05 * m.response.midband_gain);
    EXPECT_NEAR(m.corner_summary.vce_min_V, m.corner_summary.VCEQmin, 0.01 + 100 * vin);
    EXPECT_TRUE(m.VinFor1pctTHD_unknown.empty()) << m.VinFor1pctTHD_unknown;
    if (vin_for_1pct == 0) vin_for_1pct = m.VinFor1pctTHD;
    EXPECT_NEAR(m.VinFor1pctTHD, vin_for_1pct, 0.05 * vin_for_1pct);
    EXPECT_TRUE(MeetsRequest(m, a).ok);
  }
}

// The classic design of every tiny input, end to end: a true THD and a
// true largest input under 1 % THD, and the request met.
TEST(AmplifierSimulation, TheClassicDesignsOfTinyInputsMeetTheRequest) {
  for (const char* answers :
       {"N, 12, 60, 1e-20, 1000, 5", "N, 12, 60, 1e-12, 1000, 5", "N, 12, 60, 1e-9, 1000, 5",
        "N, 12, 60, 1e-7, 1000, 5", "N, 12, 60, 1e-5, 1000, 5", "P, -9, 100, 1e-10, 2000, 10"}) {
    SCOPED_TRACE(answers);
    const Amplifier a = AmplifierFromDesign(Design(answers));
    const Measurement m = MeasureAmplifier(Sim(), a);
    ASSERT_TRUE(m.status.ok()) << m.status.error();
    EXPECT_GT(m.waveform.thd_percent, 0);
    EXPECT_LT(m.waveform.thd_percent / a.Vin, 1e4);
    EXPECT_GT(m.VinFor1pctTHD, 1e-4);
    EXPECT_TRUE(MeetsRequest(m, a).ok);
  }
}

}  // namespace
}  // namespace vord::simulate

namespace vord::simulate {
namespace {

#if defined(__SANITIZE_ADDRESS__)
#define VORD_MEASURE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORD_MEASURE_UNDER_ASAN 1
#endif
#endif

[[maybe_unused]] long ResidentKilobytesNow() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

// Every figure of a design, over and over: nothing of a design stays in the
// simulator after it (the benchmark runs 10,000; AddressSanitizer holds freed
// memory back on purpose, so there the figure says nothing).
TEST(AmplifierSimulation, MemoryStaysFlatOverHundredsOfDesigns) {
#ifdef VORD_MEASURE_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer's quarantine holds freed memory";
#else
  const Amplifier designs[] = {AmplifierFromDesign(Design("N, 12, 60, 0.1, 1000, 5")),
                               AmplifierFromDesign(Design("P, -9, 100, 0.003, 2000, 10"))};
  long before = 0;
  for (int i = 0; i < 600; ++i) {
    const Measurement m = MeasureAmplifier(Sim(), designs[i % 2]);
    ASSERT_TRUE(m.status.ok()) << m.status.error();
    if (i == 99) before = ResidentKilobytesNow();
  }
  const long growth_kb = ResidentKilobytesNow() - before;
  EXPECT_LT(growth_kb, 512) << "grew " << growth_kb << " KB over 500 designs";
#endif
}

}  // namespace
}  // namespace vord::simulate
