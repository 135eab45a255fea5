/*
 * Chooses the unit a value is shown in and builds its text. Each rule is a constant table of
 * ranges searched from the top, so limits must rise and the catch-all must stand last. The chosen
 * range's multiplier scales the value, and the result is printed with the range's unit.
 */
#include "present/unit_rules.h"

#include <array>

#include "present/number_text.h"

namespace vord::present {
namespace {

// The resistor and current multipliers are single-precision constants, the
// capacitor multipliers double-precision ones.
constexpr std::array kResistorRule = {
    UnitRange{Bound::kBelow, 999.0f, 1.0, "\xEA"},
    UnitRange{Bound::kAtMost, 999999.0f, double{0.001f}, "K\xEA"},
    UnitRange{Bound::kBelow, 22100000.0f, double{0.000001f}, "M\xEA"},
    UnitRange{Bound::kAny, 0.0f, 1.0, "\xEA"},
};

// For example 1e-8 exceeds the first limit, falls in the second range and gives " .01 uf".
constexpr std::array kCapacitorRule = {
    UnitRange{Bound::kAtMost, 9e-9f, 1e12, "pf"},
    UnitRange{Bound::kAtMost, 0.01f, 1e6, "uf"},
    UnitRange{Bound::kAny, 0.0f, 1.0, "farads"},
};

constexpr std::array kCollectorCurrentRule = {
    UnitRange{Bound::kBelow, 1.0f, double{1000.0f}, "ma"},
    UnitRange{Bound::kAny, 0.0f, 1.0, "amps"},
};

// Comparisons with NaN are false, so a NaN passes the bounded ranges and ends in the catch-all.
bool Holds(const UnitRange& range, float value) {
  switch (range.bound) {
    case Bound::kBelow:
      return value < range.limit;
    case Bound::kAtMost:
      return value <= range.limit;
    case Bound::kAny:
      return true;
  }
  return true;
}

}  // namespace

std::span<const UnitRange> ResistorRule() {
  return kResistorRule;
}
std::span<const UnitRange> CapacitorRule() {
  return kCapacitorRule;
}
std::span<const UnitRange> CollectorCurrentRule() {
  return kCollectorCurrentRule;
}

ScaledFigure Scale(std::span<const UnitRange> rule, float value) {
  for (const UnitRange& range : rule) {
    if (Holds(range, value)) {
      // Multiplies in double and rounds once, on the way back to single. A limit tested with
      // kBelow belongs to the next range: 999 ohms is already scaled to K.
      return {static_cast<float>(static_cast<double>(value) * range.multiplier), range.unit};
    }
  }
  // Reached only with a rule that lacks a catch-all: the value stays unscaled and has no unit.
  return {value, {}};
}

std::string UnitText(std::span<const UnitRange> rule, float value) {
  const ScaledFigure scaled = Scale(rule, value);
  return PlainNumber(scaled.figure) + std::string(scaled.unit);
}

}  // namespace vord::present
