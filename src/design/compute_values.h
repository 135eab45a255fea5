#pragma once

#include "record/design_record.h"
#include "values/standard_value_table.h"

namespace vord::design {

// The bias network, operating point, signal figures, capacitor sizing and
// design case (1 or 2) of a first design; ends by rounding R1, R2, RE and RC.
// Does nothing with a restart pending.
void ComputeValues(DesignRecord& record, values::TableShelf& shelf);

}  // namespace vord::design
