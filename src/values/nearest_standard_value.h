#pragma once

#include "values/standard_value_table.h"

namespace vord::values {

// The stocked value nearest to `target`: scans from record 1 for the first
// value (in single precision) strictly above the target, takes the record
// before it as the lower neighbour, and returns the upper one only when it is
// strictly nearer. A target below the first value gives the first value; one
// at or above the last value gives the last. Never reads before record 1 or
// past the end of the table; an empty or unopened table gives the target.
float NearestStandardValue(StandardValueTable& table, float target);

}  // namespace vord::values
