// The two verdicts on measurements made up to sit just inside or outside
// each band.
#include "simulate/verdict.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vord::simulate {
namespace {

// The stage behind the messages expected below: 12 V sets the VCEQ band, 60 Hz is the lowest
// frequency asked for, and 5 % appears in the corner's text. RES is not 0, so the stage is swamped
// and its corner names both RES and REB.
Amplifier TwelveVolts() {
  Amplifier a;
  a.part = "2N5089";
  a.Vcc = 12;
  a.fLow = 60;
  a.tol = 5;
  a.RE = 665;
  a.RES = 14.7;
  return a;
}

PanelFigures Panel() {
  return {.VB = 1.9, .VE = 1.2, .VCEQ = 2.3, .ICQ = 0.002, .AV = 30, .Zin = 7000, .Vout = 3};
}

// A measurement that agrees with Panel() and meets the request.
Measurement Agreeing() {
  Measurement m;
  m.op.ICQ = 0.002;
  m.op.VCEQ = 2.3;
  m.response.midband_gain = 30;
  // Must stay at or below the 60 Hz asked for, or every MeetsRequest case would gain a second
  // reason.
  m.response.fLow3dB_Hz = 50;
  m.Zin_min_gain_ohm = 7000;
  m.waveform.thd_percent = 5;
  Corner corner;
  // The signs stand for R1, R2, RC, RES and REB in that order; with a tolerance of 5 % they read
  // "R1 -5 %, R2 +5 %, RC +5 %, RES -5 %, REB -5 %".
  corner.signs = {-1, 1, 1, -1, -1};
  corner.VCEQ = 2;
  // As the only corner, this is the one the message about VCE names.
  m.corners = {corner};
  m.corner_summary.vce_min_V = 1.5;
  return m;
}

// A verdict that passes when reason is null, else fails with that one reason.
void ExpectVerdict(const Verdict& verdict, const char* reason) {
  if (reason == nullptr) {
    EXPECT_TRUE(verdict.ok);
    return;
  }
  EXPECT_FALSE(verdict.ok);
  // An ASSERT, since the next line reads reasons[0]. It returns from this helper only, so a table
  // of cases goes on to its next row.
  ASSERT_EQ(verdict.reasons.size(), 1U);
  EXPECT_EQ(verdict.reasons[0], reason);
}

TEST(AgreesWithPanel, WithinEveryBandIsOk) {
  const Verdict verdict = AgreesWithPanel(Agreeing(), Panel(), TwelveVolts());
  EXPECT_TRUE(verdict.ok);
  EXPECT_TRUE(verdict.reasons.empty());
}

TEST(AgreesWithPanel, EachBandFailsAloneWithItsReason) {
  // Rows come in pairs around a limit where they can. ICQ of 2.5 mA is 25 % above 2 mA and fails,
  // 1.62 mA is 19 % below and passes; VCEQ of 4.2 V is 1.9 V away and fails, 4.0 V is 1.7 V away
  // and passes. Zin has a lower limit: 4200 of 7000 ohm is 60 %.
  struct {
    const char* name;
    void (*change)(Measurement&);
    const char* reason;
  } const cases[] = {
      {"ICQ 25 % high", [](Measurement& m) { m.op.ICQ = 0.0025; },
       "ICQ is 2.5 mA, 25 % above the panel's 2 mA (band 20 %)"},
      {"ICQ 19 % low passes", [](Measurement& m) { m.op.ICQ = 0.00162; }, nullptr},
      {"gain 30 % low", [](Measurement& m) { m.response.midband_gain = 21; },
       "the gain is 21, 30 % below the panel's 30 (band 25 %)"},
      {"VCEQ 1.9 V off (band 1.8 V at 12 V)", [](Measurement& m) { m.op.VCEQ = 4.2; },
       "VCEQ is 4.2 V against the panel's 2.3 V, 1.9 V apart (band 1.8 V)"},
      {"VCEQ 1.7 V off passes", [](Measurement& m) { m.op.VCEQ = 4.0; }, nullptr},
      {"Zin at 60 %", [](Measurement& m) { m.Zin_min_gain_ohm = 4200; },
       "Zin with the minimum-gain model is 4200 ohm, 60 % of the panel's 7000 ohm (at least 70 %)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a fresh measurement that passes, so the one change made is the only
    // possible cause of a reason.
    Measurement m = Agreeing();
    c.change(m);
    ExpectVerdict(AgreesWithPanel(m, Panel(), TwelveVolts()), c.reason);
  }
}

TEST(MeetsRequest, EachTestFailsAloneWithItsReason) {
  // A lower -3 dB point of 0 means that none was found within the sweep, and it counts as met. The
  // limits of 10 % THD and 1 V are the defaults, as no RequestLimits is passed.
  struct {
    const char* name;
    void (*change)(Measurement&);
    const char* reason;
  } const cases[] = {
      {"lower -3 dB point above fLow", [](Measurement& m) { m.response.fLow3dB_Hz = 120; },
       "the lower -3 dB point is 120 Hz, 2 times the lowest frequency asked for, 60 Hz"},
      {"no lower -3 dB point within the sweep", [](Measurement& m) { m.response.fLow3dB_Hz = 0; },
       nullptr},
      {"THD above 10 %", [](Measurement& m) { m.waveform.thd_percent = 42.5; },
       "THD at the largest input is 42.5 %, above the limit of 10 %"},
      {"VCE below 1 V", [](Measurement& m) { m.corner_summary.vce_min_V = 0.107; },
       "VCE falls to 0.107 V at the largest input at the worst tolerance corner (R1 -5 %, R2 +5 %, "
       "RC +5 %, RES -5 %, REB -5 %, typical model); at least 1 V is needed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Measurement m = Agreeing();
    c.change(m);
    ExpectVerdict(MeetsRequest(m, TwelveVolts()), c.reason);
  }
}

TEST(MeetsRequest, TheRequestsOwnLimitsEachFailAloneWithTheirReason) {
  // The gain's deviation is taken from the target and counts in both directions: 30 against 31.4
  // is -4.5 % and passes, against 32 it is -6.25 %, against 20 it is +50 %. Zin exactly at its
  // limit passes, and part names are compared without regard to case.
  struct {
    const char* name;
    void (*change)(RequestLimits&);
    const char* reason;
  } const cases[] = {
      {"gain within 5 % of the target", [](RequestLimits& l) { l.target_gain = 31.4; }, nullptr},
      {"gain 6.25 % below the target", [](RequestLimits& l) { l.target_gain = 32; },
       "the gain is 30, -6.25 % from the target of 32 (within 5 % asked)"},
      {"gain above the target", [](RequestLimits& l) { l.target_gain = 20; },
       "the gain is 30, 50 % from the target of 20 (within 5 % asked)"},
      {"Zin as asked", [](RequestLimits& l) { l.Zin_least_ohm = 7000; }, nullptr},
      {"Zin below what is asked", [](RequestLimits& l) { l.Zin_least_ohm = 10000; },
       "Zin with the minimum-gain model is 7000 ohm, below the 10000 ohm asked for"},
      {"supply current within the limit", [](RequestLimits& l) { l.supply_current_A = 0.003; },
       nullptr},
      {"supply current above the limit", [](RequestLimits& l) { l.supply_current_A = 0.002; },
       "the stage draws 0.0025 A from the supply, above the limit of 0.002 A"},
      {"the part asked for, in either case", [](RequestLimits& l) { l.part = "2n5089"; }, nullptr},
      {"another part", [](RequestLimits& l) { l.part = "BC547B"; },
       "the transistor is 2N5089, not the BC547B asked for"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Measurement m = Agreeing();
    m.op.VB = 2;  // 0.5 mA through R1 of 20 kohm from 12 V
    Amplifier a = TwelveVolts();
    // The 0.5 mA through R1 adds to the ICQ of 2 mA, which makes the 2.5 mA drawn: under the limit
    // of 3 mA, over that of 2 mA.
    a.R1 = 20000;
    // Left at its defaults, it asks for no gain, Zin, current or part; each row sets one of these.
    RequestLimits limits;
    c.change(limits);
    ExpectVerdict(MeetsRequest(m, a, limits), c.reason);
  }
}

TEST(MeetsRequest, TheBandsTopWithinThreeDecibels) {
  Measurement m = Agreeing();
  m.response.frequency_Hz = {30, 60, 600, 6000, 60000};
  // Three decibels below 30 is about 21.2. The 22 at 6000 Hz is above that and passes; 20000 Hz
  // lies between the points with gains of 22 and 5, where the gain has fallen too far.
  m.response.gain = {10, 29, 30, 22, 5};
  m.response.midband_gain = 30;
  RequestLimits limits;
  limits.fHigh_Hz = 6000;
  ExpectVerdict(MeetsRequest(m, TwelveVolts(), limits), nullptr);
  limits.fHigh_Hz = 20000;
  const Verdict short_band = MeetsRequest(m, TwelveVolts(), limits);
  ASSERT_EQ(short_band.reasons.size(), 1U);
  // rfind from position 0 tests how the text begins, so the interpolated gain that follows is left
  // open.
  EXPECT_EQ(short_band.reasons[0].rfind("the gain at the band's top, 20000 Hz, is ", 0), 0U)
      << short_band.reasons[0];
}

// A response whose gain is `low` at 0.5 fLow, `at_flow` at fLow, `peak` at
// 10 fLow and `high` at 100 fLow.
FrequencyResponse Response(double low, double at_flow, double peak, double high) {
  FrequencyResponse r;
  r.frequency_Hz = {30, 60, 600, 6000};
  r.gain = {low, at_flow, peak, high};
  r.midband_gain = std::max({low, at_flow, peak, high});
  return r;
}

// Leaves the frequency and gain lists empty, so that the verdict has to fall back on the mid-band
// gain.
FrequencyResponse NoSweep(double midband_gain) {
  FrequencyResponse r;
  r.midband_gain = midband_gain;
  return r;
}

TEST(MeetsRequest, NeedsAGainOfAtLeastOneAtAndAboveTheLowestFrequency) {
  // The interpolated row uses 189.7367 Hz, the geometric mean of 60 and 600 and so halfway between
  // them in log frequency. The gain there is halfway between 0.5 and 1.3, which is 0.9. Above the
  // sweep the last point's gain stands, here 0.5 for 10000 Hz. A gain of exactly 1 passes.
  struct {
    const char* name;
    FrequencyResponse response;
    double fLow;
    const char* reason;
  } const cases[] = {
      {"amplifies from fLow up", Response(0.5, 20, 30, 25), 60, nullptr},
      {"attenuates everywhere (a stage beyond its part's speed)", Response(0.2, 0.239, 0.2, 0.1),
       60, "the gain is 0.239 at the lowest frequency asked for, 60 Hz; at least 1 is needed"},
      {"amplifies only above fLow", Response(0.1, 0.8, 30, 25), 60,
       "the gain is 0.8 at the lowest frequency asked for, 60 Hz; at least 1 is needed"},
      {"a gain of exactly 1 at fLow", Response(0.5, 1, 30, 25), 60, nullptr},
      {"fLow between points, interpolated in log frequency", Response(0.5, 0.5, 1.3, 1), 189.7367,
       "the gain is 0.9 at the lowest frequency asked for, 190 Hz; at least 1 is needed"},
      {"fLow above the sweep: its last point", Response(30, 30, 20, 0.5), 10000,
       "the gain is 0.5 at the lowest frequency asked for, 10000 Hz; at least 1 is needed"},
      {"no sweep: the mid-band gain", NoSweep(0.9), 60,
       "the gain is 0.9 at the lowest frequency asked for, 60 Hz; at least 1 is needed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Measurement m = Agreeing();
    m.response = c.response;
    // Replacing the response has also replaced the 50 Hz set by Agreeing(). A point at 1 Hz lies
    // below each fLow in the table, so the -3 dB check adds no reason; it must be set after the
    // assignment above.
    m.response.fLow3dB_Hz = 1;
    Amplifier a = TwelveVolts();
    a.fLow = c.fLow;
    ExpectVerdict(MeetsRequest(m, a), c.reason);
  }
}

TEST(MeetsRequest, TheThdLimitIsSettable) {
  Measurement m = Agreeing();
  m.waveform.thd_percent = 5;
  EXPECT_TRUE(MeetsRequest(m, TwelveVolts()).ok);
  // The same 5 % that passes under the default limit of 10 % fails under 3 %.
  EXPECT_FALSE(MeetsRequest(m, TwelveVolts(), {.thd_percent = 3}).ok);
}

}  // namespace
}  // namespace vord::simulate
