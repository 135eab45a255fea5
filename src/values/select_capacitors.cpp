#include "values/rounding.h"
#include "values/stocked_value.h"

namespace vord::values {

void SelectCapacitors(design::DesignRecord& record, TableShelf& shelf) {
  if (design::RestartPending(record)) {
    return;
  }
  StandardValueTable table(shelf, TableId::kCapacitors);
  // A capacitor below the smallest stocked value takes the smallest.
  const RoundingTarget targets[] = {
      {"C1", record.C1calc, &record.C1},
      {"C2", record.C2calc, &record.C2},
      {"C3", record.C3calc, &record.C3},
  };
  RoundTargets(record, table, targets, BelowFirst::kTakesFirst);
  table.close();
}

}  // namespace vord::values
