#include "values/nearest_standard_value.h"
#include "values/rounding.h"

namespace vord::values {

void SelectCapacitors(design::DesignRecord& record, TableShelf& shelf) {
  if (design::RestartPending(record)) {
    return;
  }
  StandardValueTable table(shelf, TableId::kCapacitors);
  record.C1 = NearestStandardValue(table, record.C1calc);
  record.C2 = NearestStandardValue(table, record.C2calc);
  record.C3 = NearestStandardValue(table, record.C3calc);
  table.close();
}

}  // namespace vord::values
