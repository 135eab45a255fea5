// Figures as the page writes them: a few significant digits and an SI prefix
// where one reads better ("1.2 kHz", "4.7 kΩ"), never the panel's own forms.
#pragma once

#include <string>
#include <string_view>

namespace vord::report {

// `value` to `digits` significant digits, without trailing zeros; "-" for a
// value that is not a finite number.
std::string Number(double value, int digits = 4);

// `value` with `unit` and an SI prefix (p, n, µ, m, k, M, G) chosen so that
// the number lies in 1 to 1000: Engineering(4700, "Ω") gives "4.7 kΩ".
std::string Engineering(double value, std::string_view unit, int digits = 4);

inline std::string Hertz(double f) {
  return Engineering(f, "Hz", 3);
}

}  // namespace vord::report
