/*
 * Checks how SingleValue turns a double into a finite float: input out of range is clamped,
 * vanishing input and NaN become zero, and the rest is rounded to the nearest.
 */
#include "entry/single_value.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace vord::entry {
namespace {

TEST(SingleValue, ClampsBeyondSingleRangeToTheLargestOfItsSign) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(SingleValue(1e39), FLT_MAX);
  EXPECT_EQ(SingleValue(-1e39), -FLT_MAX);
  EXPECT_EQ(SingleValue(inf), FLT_MAX);
  EXPECT_EQ(SingleValue(-inf), -FLT_MAX);
  EXPECT_EQ(SingleValue(static_cast<double>(FLT_MAX)), FLT_MAX);
  EXPECT_EQ(SingleValue(std::nextafter(static_cast<double>(FLT_MAX), inf)), FLT_MAX);
}

TEST(SingleValue, TooSmallBecomesPositiveZero) {
  EXPECT_EQ(SingleValue(1e-50), 0.0F);
  // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is tested by itself.
  EXPECT_FALSE(std::signbit(SingleValue(-1e-50)));
  EXPECT_FALSE(std::signbit(SingleValue(-0.0)));
  EXPECT_EQ(SingleValue(std::numeric_limits<double>::quiet_NaN()), 0.0F);
}

TEST(SingleValue, RoundsOrdinaryNumbersToNearestSingle) {
  EXPECT_EQ(SingleValue(0.1), 0.1F);
  EXPECT_EQ(SingleValue(-12), -12.0F);
  EXPECT_EQ(SingleValue(2.99), 2.99F);
  // 1e-40 lies below FLT_MIN but is still a denormal single, so it must not be flushed to zero.
  EXPECT_EQ(SingleValue(1e-40), static_cast<float>(1e-40));
}

}  // namespace
}  // namespace vord::entry
