// The three forms in which the results panel writes a number. Each works from
// the value's decimal expansion to 16 significant digits, so a single whose
// binary value lies just below a decimal half rounds down.
#pragma once

#include <string>
#include <string_view>

namespace vord::present {

// Plain number: rounded to 7 significant digits (halves away from zero),
// trailing zeros dropped, in fixed notation while the point stands no more
// than 7 digits from the digits ("4700", "4.7", ".022"), otherwise as d.ddE+XX.
// A sign position (blank, or "-" for a negative value) stands in front and one
// blank behind: 4.7 gives " 4.7 ", -3 gives "-3 ".
std::string PlainNumber(float v);

// Field: `picture` is "##.##", "###.##" or "-##.##" (a literal minus sign in
// front of a "##.##" field). The value is rounded to the picture's decimals
// (halves away from zero) and right-aligned: 6 in "##.##" gives " 6.00". An
// integer part that does not fit is written whole behind a "%" ("%123.46").
// No blank follows.
std::string FieldNumber(float v, std::string_view picture);

// Whole number: rounded to the nearest integer, halves to the even neighbour,
// with the sign position in front and one blank behind: 4523.4 gives " 4523 ".
std::string WholeNumber(float v);

}  // namespace vord::present
