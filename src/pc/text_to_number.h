// Text to number, as the PC's line input hands its answers on.
#pragma once

#include <string_view>

namespace vord::platform {

// Text to number: decimal notation with sign, point and exponent; blanks
// anywhere are ignored; the number ends at the first character that cannot
// continue it; a text without a number gives 0. Only decimal notation is
// read ("inf" and "nan" give 0); a result beyond double range is +-infinity.
// A scale letter right after the last digit of a number without exponent,
// no blank between, multiplies it: p 1e-12, n 1e-9, u and the micro sign
// (230) 1e-6, m 1e-3, k and K 1e3, M 1e6 ("10k" is 10000, "12 m" is 12).
double TextToNumber(std::string_view text);

}  // namespace vord::platform
