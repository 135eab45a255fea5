/*
 * Writes a float as text in three layouts: compact with at most seven significant digits, fitted
 * to a picture, or as a whole number. The first two work on decimal text: ExpansionOf spells the
 * magnitude out as digits and an exponent, RoundedPrefix rounds those digits, and the caller then
 * places the point. The whole number is rounded as a double and printed directly. Each layout
 * deals with infinities and NaN first, because ExpansionOf can only take apart the text of a
 * finite value.
 */
#include "present/number_text.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>

#include "base/round_half_even.h"

namespace vord::present {
namespace {

constexpr int kExpansionDigits = 16;
constexpr int kPlainDigits = 7;

// The magnitude of a finite value as 16 significant digits d0 d1 ... d15 and
// an exponent: |v| = d0.d1d2... x 10^exponent (all zeros for 0).
struct DecimalExpansion {
  std::string digits;
  int exponent = 0;
};

DecimalExpansion ExpansionOf(double magnitude) {
  char text[64] = {};
  const auto result = std::to_chars(text, text + sizeof text, magnitude,
                                    std::chars_format::scientific, kExpansionDigits - 1);
  const std::string_view written(text, static_cast<std::size_t>(result.ptr - text));
  DecimalExpansion expansion;
  const std::size_t e_at = written.find('e');
  for (std::size_t i = 0; i < e_at; ++i) {
    if (written[i] != '.') expansion.digits.push_back(written[i]);
  }
  // from_chars takes a minus sign but no plus, so for "e+02" the start skips two characters and
  // for "e-02" just the e.
  std::from_chars(written.data() + e_at + (written[e_at + 1] == '+' ? 2 : 1),
                  written.data() + written.size(), expansion.exponent);
  return expansion;
}

// Adds one to a string of decimal digits; returns true when it carried out of
// the first digit (the digits are then all zeros).
bool Increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

// The first `keep` digits of `expansion`, rounded half away from zero by the
// digit after them (keep may be 0 or beyond the 16 digits).
std::string RoundedPrefix(const DecimalExpansion& expansion, int keep) {
  // With keep 0 only the rounding decision is left: for 0.05 at one decimal the leading 5 makes
  // "1", meaning one tenth. A negative keep means the value is below a tenth of the last place, so
  // it gives "0".
  if (keep <= 0) {
    return keep == 0 && expansion.digits[0] >= '5' ? "1" : "0";
  }
  if (keep >= kExpansionDigits) {
    return expansion.digits + std::string(static_cast<std::size_t>(keep - kExpansionDigits), '0');
  }
  std::string prefix = expansion.digits.substr(0, static_cast<std::size_t>(keep));
  if (expansion.digits[static_cast<std::size_t>(keep)] >= '5' && Increment(prefix)) {
    // A carry leaves zeros behind: 996 kept to two digits goes from 99 to 00 to 100, one digit
    // longer than keep, which both callers allow for.
    prefix.insert(prefix.begin(), '1');
  }
  return prefix;
}

std::string NonFiniteText(float v) {
  if (std::isnan(v)) return "NAN";
  return v < 0 ? "-INF" : "INF";
}

// A non-finite value in the sign position's width, blank after: " INF ",
// "-INF ", " NAN ".
std::string SpacedNonFinite(float v) {
  std::string text(v < 0 ? "" : " ");
  text.append(NonFiniteText(v));
  text.push_back(' ');
  return text;
}

char SignPosition(bool negative) {
  return negative ? '-' : ' ';
}

}  // namespace

std::string PlainNumber(float v) {
  if (!std::isfinite(v)) return SpacedNonFinite(v);
  if (v == 0) return " 0 ";

  const DecimalExpansion expansion = ExpansionOf(std::fabs(static_cast<double>(v)));
  std::string digits = RoundedPrefix(expansion, kPlainDigits);
  int point = expansion.exponent + 1;                            // value = 0.digits x 10^point
  if (digits.size() > static_cast<std::size_t>(kPlainDigits)) {  // carried: 9999999.5 -> 10000000
    digits.pop_back();
    ++point;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  std::string text;
  // Fixed notation holds while at most seven places are needed on either side of the point.
  // 0.0000001 has point -6 and one digit, 1 + 6 = 7, so ".0000001"; 0.00000015 has two digits,
  // needs 8 places and becomes "1.5E-07".
  if (point <= kPlainDigits && count - point <= kPlainDigits) {
    if (point <= 0) {
      text.push_back('.');
      text.append(static_cast<std::size_t>(-point), '0');
      text.append(digits);
    } else if (count <= point) {
      text = digits + std::string(static_cast<std::size_t>(point - count), '0');
    } else {
      const auto whole = static_cast<std::size_t>(point);
      text = digits.substr(0, whole) + "." + digits.substr(whole);
    }
  } else {
    const int exponent = point - 1;
    text = digits.substr(0, 1);
    if (count > 1) {
      text.push_back('.');
      text.append(digits, 1);
    }
    text += exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
  }
  std::string signed_text(1, SignPosition(v < 0));
  signed_text.append(text);
  signed_text.push_back(' ');
  return signed_text;
}

std::string FieldNumber(float v, std::string_view picture) {
  std::string out;
  if (!picture.empty() && picture.front() == '-') {
    out.push_back('-');
    picture.remove_prefix(1);
  }
  const std::size_t point_at = picture.find('.');
  const int positions =
      static_cast<int>(point_at == std::string_view::npos ? picture.size() : point_at);
  const int decimals =
      point_at == std::string_view::npos ? 0 : static_cast<int>(picture.size() - point_at - 1);
  const bool negative = v < 0;

  if (!std::isfinite(v)) {
    out.push_back('%');
    out.append(NonFiniteText(v));
    return out;
  }

  const DecimalExpansion expansion = ExpansionOf(std::fabs(static_cast<double>(v)));
  // The kept digits count units of the last decimal place: 9.96 with one decimal becomes "100"
  // tenths. Splitting from the right then gives 10 and 0, whether or not a carry added a digit.
  std::string scaled = RoundedPrefix(expansion, expansion.exponent + 1 + decimals);
  if (scaled.size() < static_cast<std::size_t>(decimals) + 1) {
    scaled.insert(0, static_cast<std::size_t>(decimals) + 1 - scaled.size(), '0');
  }
  const std::size_t split = scaled.size() - static_cast<std::size_t>(decimals);
  std::string whole = scaled.substr(0, split);
  const std::string fraction = scaled.substr(split);
  const std::size_t first_digit = whole.find_first_not_of('0');
  whole.erase(0, first_digit == std::string::npos ? whole.size() : first_digit);

  int needed = static_cast<int>(whole.size()) + (negative ? 1 : 0);
  if (needed > positions) {
    // A number too wide for its positions is written in full behind a %, so the field grows: 123
    // in "##" gives "%123".
    out += "%";
  } else {
    // The zero before the point is written only if a position is left: -0.5 in "#.#" gives "-.5",
    // in "##.#" it gives "-0.5".
    if (whole.empty() && needed < positions) {
      whole.push_back('0');  // whole is empty here
      ++needed;
    }
    out += std::string(static_cast<std::size_t>(positions - needed), ' ');
  }
  if (negative) out.push_back('-');
  out.append(whole);
  if (point_at != std::string_view::npos) {
    out.push_back('.');
    out.append(fraction);
  }
  return out;
}

std::string WholeNumber(float v) {
  if (!std::isfinite(v)) return SpacedNonFinite(v);
  // The sign is taken from the rounded value, and fabs drops the sign of a negative zero, so a
  // result of zero prints as " 0 ".
  const double rounded = RoundHalfEven(v);

  char text[64] = {};
  const auto result =
      std::to_chars(text, text + sizeof text, std::fabs(rounded), std::chars_format::fixed, 0);
  std::string signed_text(1, SignPosition(rounded < 0));
  signed_text.append(text, static_cast<std::size_t>(result.ptr - text));
  signed_text.push_back(' ');
  return signed_text;
}

}  // namespace vord::present
