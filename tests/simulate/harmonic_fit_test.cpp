// The harmonic fit against waveforms whose harmonics are known.
#include "simulate/harmonic_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vord::simulate {
namespace {

constexpr double kFrequency_Hz = 1000;

struct Samples {
  std::vector<double> time_s;
  std::vector<double> values;
};

// 7 cycles, unevenly sampled as a simulator's time steps are.
template <typename F>
Samples Sample(F f) {
  Samples s;
  double t = 0;
  for (int i = 0; t < 7 / kFrequency_Hz; ++i) {
    s.time_s.push_back(t);
    s.values.push_back(f(t));
    // The steps are 0.7, 1.15 and 1.15 of 1/150 cycle in turn. They average 1, so a cycle gets
    // about 150 points and the whole waveform about 1050.
    t += (i % 3 == 0 ? 0.7 : 1.15) / (150 * kFrequency_Hz);
  }
  return s;
}

TEST(FitHarmonics, MeasuresAKnownSecondAndThirdHarmonic) {
  const double w = 2 * std::numbers::pi * kFrequency_Hz;
  const Samples s = Sample([w](double t) {
    return 0.3 + 2.0 * std::sin(w * t) + 0.1 * std::sin(2 * w * t + 0.4) +
           0.05 * std::cos(3 * w * t);
  });
  // The fit starts at 4 ms and spans 2 cycles of 1 ms, so it ends at 6 ms, inside the 7 cycles
  // sampled.
  const HarmonicFit fit = FitHarmonics(s.time_s, s.values, kFrequency_Hz, 4 / kFrequency_Hz, 2);
  ASSERT_TRUE(fit.ok);
  EXPECT_NEAR(fit.amplitudes[0], 2.0, 1e-3);
  EXPECT_NEAR(fit.amplitudes[1], 0.1, 1e-3);
  EXPECT_NEAR(fit.amplitudes[2], 0.05, 1e-3);
  // hypot(0.1, 0.05) is 0.1118, so against a fundamental of 2 the THD expected is 5.59 %.
  EXPECT_NEAR(fit.thd_percent, 100 * std::hypot(0.1, 0.05) / 2.0, 0.02);
  EXPECT_NEAR(fit.mean, 0.3, 1e-3);
}

// The slow settling of a coupling capacitor must not read as distortion.
TEST(FitHarmonics, FitsOutASlowDrift) {
  const double w = 2 * std::numbers::pi * kFrequency_Hz;
  const Samples s =
      Sample([w](double t) { return 1.0 * std::sin(w * t) + 0.2 * std::exp(-t * 300); });
  const HarmonicFit fit = FitHarmonics(s.time_s, s.values, kFrequency_Hz, 4 / kFrequency_Hz, 2);
  ASSERT_TRUE(fit.ok);
  EXPECT_LT(fit.thd_percent, 0.05);
  // From 4 to 6 ms the drift falls from 0.060 to 0.033. Left in the peaks, it would put them off
  // by more than the 0.01 allowed.
  EXPECT_NEAR(fit.peak_pos, 1.0, 0.01);
  EXPECT_NEAR(fit.peak_neg, 1.0, 0.01);
}

// A small input's distortion is a faint second harmonic beside a settling
// a thousand times larger: the settling's bend must not read as distortion.
TEST(FitHarmonics, AFaintSecondHarmonicBesideTheSettlingIsMeasured) {
  const double w = 2 * std::numbers::pi * kFrequency_Hz;
  for (const double second : {1e-4, 3e-4}) {
    SCOPED_TRACE(second);
    const Samples s = Sample([w, second](double t) {
      return std::sin(w * t) + second * std::sin(2 * w * t + 1) + 0.2 * std::exp(-t * 100);
    });
    const HarmonicFit fit = FitHarmonics(s.time_s, s.values, kFrequency_Hz, 4 / kFrequency_Hz, 2);
    ASSERT_TRUE(fit.ok);
    // The tolerance is a tenth of the figure itself: for a second harmonic of 1e-4 the THD must be
    // 0.01 % within 0.001 %.
    EXPECT_NEAR(fit.thd_percent, 100 * second, 10 * second);
  }
}

TEST(FitHarmonics, AClippedSineHasItsPeaksAndDistortion) {
  const double w = 2 * std::numbers::pi * kFrequency_Hz;
  // Only the lower limit acts, as a sine does not pass 1. The negative half is cut at -0.5 and the
  // positive half stays whole, hence the unequal peaks.
  const Samples s = Sample([w](double t) { return std::clamp(std::sin(w * t), -0.5, 1.0); });
  const HarmonicFit fit = FitHarmonics(s.time_s, s.values, kFrequency_Hz, 4 / kFrequency_Hz, 2);
  ASSERT_TRUE(fit.ok);
  EXPECT_GT(fit.thd_percent, 5);
  EXPECT_GT(fit.peak_pos, fit.peak_neg);
}

TEST(FitHarmonics, AWaveformEndingBeforeItsCyclesIsNotFitted) {
  const Samples s = Sample([](double t) { return t; });
  // Two cycles from 6 ms would need samples up to 8 ms, and these end at about 7 ms.
  EXPECT_FALSE(FitHarmonics(s.time_s, s.values, kFrequency_Hz, 6 / kFrequency_Hz, 2).ok);
  EXPECT_FALSE(FitHarmonics({}, {}, kFrequency_Hz, 0, 2).ok);
}

}  // namespace
}  // namespace vord::simulate
