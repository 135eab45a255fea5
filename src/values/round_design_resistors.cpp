#include "values/rounding.h"
#include "values/stocked_value.h"
#include "values/table_choice.h"

namespace vord::values {

void RoundDesignResistors(design::DesignRecord& record, TableShelf& shelf) {
  if (design::RestartPending(record)) {
    return;
  }
  // A tolerance without a table of its own (the form's empty answer among
  // them) becomes 1 %.
  if (!StockedResistorTable(record.tol)) {
    record.tol = 1;
  }
  StandardValueTable table(shelf, ResistorTableFor(record.tol));
  const RoundingTarget targets[] = {
      {"R1", record.R1calc, &record.R1},
      {"R2", record.R2calc, &record.R2},
      {"RE", record.REcalc, &record.RE},
      {"RC", record.RCcalc, &record.RC},
  };
  RoundTargets(record, table, targets, BelowFirst::kFails);
  table.close();
}

}  // namespace vord::values
