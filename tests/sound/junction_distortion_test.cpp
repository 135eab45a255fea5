// The degenerated junction: its current against the equation, its THD
// against the small-signal series, and the degeneration solved for a limit.
#include "sound/junction_distortion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vord::sound {
namespace {

TEST(JunctionCurrentTest, SolvesTheJunctionEquation) {
  const struct {
    double v, T;
  } kCases[] = {{0.5, 0}, {-3, 0}, {5.47, 13}, {-5.47, 13}, {54.7, 80}, {-54.7, 80}, {1e-6, 2}};
  for (const auto& c : kCases) {
    const double x = JunctionCurrent(c.v, c.T);
    EXPECT_GT(x, -1) << c.v << " " << c.T;
    EXPECT_NEAR(std::log1p(x) + c.T * x, c.v, 1e-9 * (1 + std::abs(c.v))) << c.v << " " << c.T;
  }
}

TEST(JunctionThdTest, SmallDriveFollowsTheSeries) {
  // A bare junction: x = e^v - 1, second harmonic over fundamental = u / 4.
  EXPECT_NEAR(JunctionThd(0.01, 0), 0.0025, 0.0025 * 0.01);
  // Degenerated: the second harmonic falls as 1 / (1 + T)^2 (HD2 = u / (4 (1 + T)^2)).
  EXPECT_NEAR(JunctionThd(0.01, 3), 0.01 / (4 * 16.0), 0.01 / (4 * 16.0) * 0.02);
}

TEST(JunctionThdTest, FallsAsDegenerationGrows) {
  double last = 1;
  for (double T = 0; T < 100; T = T * 2 + 1) {
    const double thd = JunctionThd(5.47, T);
    EXPECT_LT(thd, last) << T;
    last = thd;
  }
}

TEST(DegenerationForTest, MeetsTheLimitAndTheSwing) {
  const struct {
    double u, thd, swing;
  } kCases[] = {
      {0.0547, 0.0075, 0.8}, {5.47, 0.0075, 0.8}, {54.7, 0.0075, 0.8}, {5.47, 0.001, 0.8}};
  for (const auto& c : kCases) {
    const double T = DegenerationFor(c.u, c.thd, c.swing);
    EXPECT_LE(JunctionThd(c.u, T), c.thd * 1.0001) << c.u;
    EXPECT_LE(JunctionPeaks(c.u, T).rise, c.swing + 1e-9) << c.u;
    EXPECT_GE(JunctionPeaks(c.u, T).fall, -c.swing) << c.u;
    // The least that does: 2 % less breaks one of the two.
    const double less = T * 0.98;
    EXPECT_TRUE(JunctionThd(c.u, less) > c.thd || JunctionPeaks(c.u, less).rise > c.swing) << c.u;
  }
}

TEST(DegenerationForTest, LargeInputIsBoundBySwing) {
  // 1 V RMS: 1.414 V peak over VT; the current's rise, not THD, sets T.
  const double u = 1.41421356 / 0.025852;
  const double T = DegenerationFor(u, 0.0075, 0.8);
  EXPECT_NEAR(JunctionPeaks(u, T).rise, 0.8, 1e-6);
  EXPECT_LT(JunctionThd(u, T), 0.0075);
}

}  // namespace
}  // namespace vord::sound
