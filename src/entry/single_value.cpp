/*
 * Narrows a double to a float, clamping first because converting a value outside the float range
 * is undefined.
 */
#include "entry/single_value.h"

#include <cmath>
#include <limits>

namespace vord::entry {

float SingleValue(double number) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (std::isnan(number)) return 0.0F;
  if (number > kLargest) return std::numeric_limits<float>::max();
  if (number < -kLargest) return -std::numeric_limits<float>::max();
  const auto single = static_cast<float>(number);
  // Negative zero also compares equal here, so -1e-50 becomes +0.
  if (single == 0.0F) return 0.0F;
  return single;
}

}  // namespace vord::entry
