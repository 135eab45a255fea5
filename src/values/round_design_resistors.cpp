#include "values/nearest_standard_value.h"
#include "values/rounding.h"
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
  record.R1 = NearestStandardValue(table, record.R1calc);
  record.R2 = NearestStandardValue(table, record.R2calc);
  record.RE = NearestStandardValue(table, record.REcalc);
  record.RC = NearestStandardValue(table, record.RCcalc);
  table.close();
}

}  // namespace vord::values
