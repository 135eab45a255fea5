#include "report/figure_text.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vord::report {
namespace {

struct Prefix {
  int exponent = 0;
  std::string_view symbol;
};

constexpr std::array kPrefixes = {
    Prefix{-12, "p"}, Prefix{-9, "n"}, Prefix{-6, "\u00b5"}, Prefix{-3, "m"},
    Prefix{0, ""},    Prefix{3, "k"},  Prefix{6, "M"},       Prefix{9, "G"},
};

}  // namespace

std::string Number(double value, int digits) {
  if (!std::isfinite(value)) return "-";
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.*g", digits, value);
  return text.data();
}

std::string Engineering(double value, std::string_view unit, int digits) {
  if (!std::isfinite(value)) return "-";
  value = std::strtod(Number(value, digits).c_str(), nullptr);  // 999.96 at 3 digits is 1 k
  const Prefix* chosen = &kPrefixes[4];
  if (value != 0) {
    const double magnitude = std::abs(value);
    for (const Prefix& p : kPrefixes) {
      if (magnitude >= std::pow(10.0, p.exponent) * (1 - 1e-12)) chosen = &p;
    }
    if (magnitude < 1e-12) chosen = &kPrefixes[0];
  }
  std::string text = Number(value / std::pow(10.0, chosen->exponent), digits);
  text += ' ';
  text += chosen->symbol;
  text += unit;
  return text;
}

}  // namespace vord::report
