#include "values/nearest_standard_value.h"
#include "values/rounding.h"

namespace vord::values {

void RoundSwampedEmitter(design::DesignRecord& record, TableShelf& shelf) {
  if (design::RestartPending(record)) {
    return;
  }
  // The swamped emitter always takes 1 % parts, whatever the tolerance.
  StandardValueTable table(shelf, TableId::kResistors1);
  record.RES = NearestStandardValue(table, record.REScalc);
  record.REb = NearestStandardValue(table, record.REbcalc);
  table.close();
}

}  // namespace vord::values
