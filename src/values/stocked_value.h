// Rounding within a table's range: what every rounding operation does with
// its targets, and how a design stops when a table cannot give a value.
#pragma once

#include <span>
#include <string_view>

#include "record/design_record.h"
#include "values/standard_value_table.h"

namespace vord::values {

// What a target below the table's first value gets.
enum class BelowFirst {
  kFails,       // a resistor: it is beyond the table
  kTakesFirst,  // a capacitor: a larger coupling or bypass capacitor only lowers the cut-off
};

// One target of a rounding operation: the part's name, its calculated value
// and the field the stocked value goes to.
struct RoundingTarget {
  std::string_view part;
  float target = 0;
  float* result = nullptr;
};

// Rounds each target in order with NearestStandardValue into its result. A
// target above the table's last value (or not a number), or below its first
// when `below` is kFails, is beyond the table. On the first failure (the
// table did not open because it failed its check, or a target beyond it) the
// design is abandoned: the shelf keeps the failure, the restart flag is set so
// that every later stage does nothing, and the remaining results are left as
// they were. Returns whether every target was rounded.
bool RoundTargets(design::DesignRecord& record, StandardValueTable& table,
                  std::span<const RoundingTarget> targets, BelowFirst below);

}  // namespace vord::values
