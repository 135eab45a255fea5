// The unit rules of the results panel: which multiple of the unit a value is
// shown in. Each rule is a list of ranges tried in order; the first whose
// bound holds scales the value, and the product, rounded to single precision,
// is printed as a plain number with the unit text right behind it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vord::present {

// Code page 437 capital omega.
inline constexpr char kOhmSign = '\xEA';

enum class Bound {
  kBelow,   // value < limit
  kAtMost,  // value <= limit
  kAny,     // every value, NaN included
};

struct UnitRange {
  Bound bound = Bound::kAny;
  float limit = 0;             // compared in single precision
  double multiplier = 1;       // a single-precision constant where the rule says so
  std::string_view unit = {};  // code page 437
};

// Resistors in ohms: Ω, KΩ, MΩ, and plain Ω again from 22100000 up.
std::span<const UnitRange> ResistorRule();
// Capacitors in farads: pf, uf, farads.
std::span<const UnitRange> CapacitorRule();
// The quiescent collector current in amperes: ma, amps.
std::span<const UnitRange> CollectorCurrentRule();

// The scaled figure of `value` by `rule` and the unit text that follows it.
struct ScaledFigure {
  float figure = 0;
  std::string_view unit = {};
};
ScaledFigure Scale(std::span<const UnitRange> rule, float value);

// The figure as a plain number, then the unit: ResistorText(4700) is " 4.7 KΩ".
std::string UnitText(std::span<const UnitRange> rule, float value);
inline std::string ResistorText(float ohms) {
  return UnitText(ResistorRule(), ohms);
}
inline std::string CapacitorText(float farads) {
  return UnitText(CapacitorRule(), farads);
}
inline std::string CollectorCurrentText(float amperes) {
  return UnitText(CollectorCurrentRule(), amperes);
}

}  // namespace vord::present
