#include "values/rounding.h"
#include "values/stocked_value.h"

namespace vord::values {

void RoundSwampedEmitter(design::DesignRecord& record, TableShelf& shelf) {
  if (design::RestartPending(record)) {
    return;
  }
  // The swamped emitter always takes 1 % parts, whatever the tolerance.
  StandardValueTable table(shelf, TableId::kResistors1);
  const RoundingTarget targets[] = {
      {"RES", record.REScalc, &record.RES},
      {"REb", record.REbcalc, &record.REb},
  };
  RoundTargets(record, table, targets, BelowFirst::kFails);
  table.close();
}

}  // namespace vord::values
