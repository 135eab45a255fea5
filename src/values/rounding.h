// The rounding operations: each opens its table, rounds its targets with
// NearestStandardValue and closes the table. With a restart pending they do
// nothing and open nothing.
#pragma once

#include "record/design_record.h"
#include "values/standard_value_table.h"

namespace vord::values {

// R1calc, R2calc, REcalc, RCcalc into R1, R2, RE, RC from the table for `tol`
// (1, 5, 10; any other value first becomes 1).
void RoundDesignResistors(design::DesignRecord& record, TableShelf& shelf);
// REqcalc into REq from the table for `tol`.
void RoundQPointEmitter(design::DesignRecord& record, TableShelf& shelf);
// REScalc into RES and REbcalc into REb, always from the 1 % table.
void RoundSwampedEmitter(design::DesignRecord& record, TableShelf& shelf);
// C1calc, C2calc, C3calc into C1, C2, C3 from the capacitor table.
void SelectCapacitors(design::DesignRecord& record, TableShelf& shelf);

}  // namespace vord::values
