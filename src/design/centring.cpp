#include <cmath>
#include <cstdint>
#include <limits>

#include "base/round_half_even.h"
#include "design/q_point.h"

namespace vord::design {

namespace {

// The value rounded to the nearest whole number, halves to the even
// neighbour, as a 16-bit signed integer: values beyond the range take its
// nearest end, NaN takes 0.
std::int16_t RoundHalfEven16(float value) {
  constexpr double kLowest = std::numeric_limits<std::int16_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int16_t>::max();
  if (std::isnan(value)) {
    return 0;
  }
  const double whole = RoundHalfEven(value);
  if (whole < kLowest) {
    return std::numeric_limits<std::int16_t>::min();
  }
  if (whole > kHighest) {
    return std::numeric_limits<std::int16_t>::max();
  }
  return static_cast<std::int16_t>(whole);
}

}  // namespace

bool CentringDone(const DesignRecord& record) {
  if (RoundHalfEven16(record.VCEQ) == RoundHalfEven16(record.ICQrC)) {
    return true;
  }
  // The rounded values passed each other within one step; from here they
  // only move apart.
  if (!(record.VCEQ > record.ICQrC)) {
    return true;
  }
  // A collector current so large that one more microampere no longer changes
  // it in single precision: the next step would repeat this one for ever.
  return static_cast<float>(double{record.IC} + kCentringStepAmperes) == record.IC;
}

}  // namespace vord::design
