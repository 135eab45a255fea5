#include "values/nearest_standard_value.h"
#include "values/rounding.h"
#include "values/table_choice.h"

namespace vord::values {

void RoundQPointEmitter(design::DesignRecord& record, TableShelf& shelf) {
  if (design::RestartPending(record)) {
    return;
  }
  StandardValueTable table(shelf, ResistorTableFor(record.tol));
  record.REq = NearestStandardValue(table, record.REqcalc);
  table.close();
}

}  // namespace vord::values
