// Rounding to a whole number with halves to the even neighbour, done by hand
// so that the floating-point rounding mode in force has no say.
#pragma once

#include <cmath>

namespace vord {

// The whole number nearest to `value`, a half going to the even one of its
// two neighbours (2.5 to 2, 3.5 to 4, -2.5 to -2). Infinities and NaN come
// back as they are.
inline double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  double whole = std::floor(value);
  const double fraction = value - whole;  // exact for every double
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1;
  return whole;
}

}  // namespace vord
