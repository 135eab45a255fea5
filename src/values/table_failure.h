// Why a rounding could not give a stocked value: the table it read is not a
// sound table, or the value needed lies beyond the table's range. The design
// stops there; the texts say so on the screen and in the batch tool's error.
#pragma once

#include <string>
#include <string_view>

#include "values/table_format.h"

namespace vord::values {

struct TableFailure {
  TableId table = TableId::kCapacitors;
  // Two sentences of at most 71 characters, each fits a screen row from
  // column 10: what happened, naming the table, and what is wrong.
  std::string notice;
  std::string detail;
};

// The table read by a rounding failed the start-up check: `what` is the
// check's finding ("is missing", "is not in ascending order at record 17").
TableFailure UnsoundTable(TableId id, std::string_view what);

// The value `part` needs lies beyond the table's `first` to `last` value.
TableFailure BeyondTable(TableId id, std::string_view part, float needed, float first, float last);

// Both sentences on one line, for the batch tool.
std::string FailureText(const TableFailure& failure);

}  // namespace vord::values
