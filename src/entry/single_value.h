// Storing a converted number in a single-precision field.
#pragma once

namespace vord::entry {

// The single-precision value a converted number is stored as: beyond the
// single range (infinities included) the largest single of its sign,
// +-3.402823E+38; a number that rounds to zero, or NaN, becomes +0; anything
// else rounds to the nearest single.
float SingleValue(double number);

}  // namespace vord::entry
