#include "values/rounding.h"
#include "values/stocked_value.h"
#include "values/table_choice.h"

namespace vord::values {

void RoundQPointEmitter(design::DesignRecord& record, TableShelf& shelf) {
  if (design::RestartPending(record)) {
    return;
  }
  StandardValueTable table(shelf, ResistorTableFor(record.tol));
  const RoundingTarget targets[] = {{"REq", record.REqcalc, &record.REq}};
  RoundTargets(record, table, targets, BelowFirst::kFails);
  table.close();
}

}  // namespace vord::values
