// Which resistor table a tolerance selects.
#pragma once

#include <optional>

#include "values/table_format.h"

namespace vord::values {

// The resistor table stocked for `tol` percent, compared exactly: 1, 5 or 10;
// nothing for any other value.
std::optional<TableId> StockedResistorTable(float tol);

// The table the rounding uses for `tol`: the stocked one, else the 1 % table.
TableId ResistorTableFor(float tol);

}  // namespace vord::values
