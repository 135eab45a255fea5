// Which resistor table a tolerance selects.
#pragma once

#include <optional>
#include <string_view>

#include "values/table_format.h"

namespace vord::values {

// The resistor table stocked for `tol` percent, compared exactly: 1, 5 or 10;
// nothing for any other value.
std::optional<TableId> StockedResistorTable(float tol);

// The table the rounding uses for `tol`: the stocked one, else the 1 % table.
TableId ResistorTableFor(float tol);

// The name of the series a stocked value belongs to: "E96", "E24" or "E12"
// for the resistor tables of 1, 5 and 10 %, and for the capacitor table
// "E12" below 1 uF and "E6" from 1 uF on.
std::string_view SeriesName(TableId id, float value);

}  // namespace vord::values
