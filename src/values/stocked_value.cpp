/*
 * Rounds a list of calculated part values to table values, stopping at the first one the table
 * cannot give. The table's check comes first, because the range test reads its first and last
 * records.
 */
#include "values/stocked_value.h"

#include <optional>

#include "values/nearest_standard_value.h"

namespace vord::values {

bool RoundTargets(design::DesignRecord& record, StandardValueTable& table,
                  std::span<const RoundingTarget> targets, BelowFirst below) {
  TableShelf& shelf = *table.shelf();
  const auto abandon = [&record, &shelf](TableFailure failure) {
    shelf.Fail(std::move(failure));
    record.restart = design::kRestartPending;
    return false;
  };
  if (const Status fit = table.Check(); !fit) {
    return abandon(UnsoundTable(table.id(), fit.error()));
  }
  // A table that passed its check holds at least two records.
  const auto first = static_cast<float>(table.RecordValue(1));
  const auto last = static_cast<float>(table.RecordValue(table.record_count()));
  for (const RoundingTarget& item : targets) {
    // Written as a negated comparison so that a NaN target, for which `<=` is false, counts as
    // above the table.
    const bool above = !(item.target <= last);
    const bool under = below == BelowFirst::kFails && item.target < first;
    if (above || under) {
      return abandon(BeyondTable(table.id(), item.part, item.target, first, last));
    }
    *item.result = NearestStandardValue(table, item.target);
  }
  return true;
}

}  // namespace vord::values
