// Numbers as SPICE reads them everywhere: exponent form, never a suffix (a
// SPICE "M" is milli), a point as the decimal mark whatever the locale.
#pragma once

#include <string>

namespace vord::simulate {

// `value` to 7 significant digits in exponent form, trailing zeros of the
// mantissa dropped: 4700 gives "4.7e+03", 1e-5 gives "1e-05".
std::string SpiceNumber(double value);

}  // namespace vord::simulate
