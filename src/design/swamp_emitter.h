#pragma once

#include "design/design_record.h"
#include "values/standard_value_table.h"

namespace vord::design {

enum class SwampOutcome {
  kBuilt,        // RES and REb rounded, the design stands
  kCannotBuild,  // the gain fell to 0 or below, or REScalc is not below REq
  kSkipped,      // a restart was pending; nothing changed
};

// Lowers the gain in whole steps until the output fits, splits the emitter
// resistor into RES and REb, recomputes the operating point and rounds both
// parts from the 1 % table. On kCannotBuild nothing is rounded and no
// division by zero or negative value reaches the rounding.
SwampOutcome SwampEmitter(DesignRecord& record, values::TableShelf& shelf);

}  // namespace vord::design
