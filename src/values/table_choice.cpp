#include "values/table_choice.h"

#include <array>

namespace vord::values {

namespace {

struct ToleranceTable {
  float tol = 0;  // percent
  TableId id = TableId::kResistors1;
};

// Tested in this order.
constexpr std::array<ToleranceTable, 3> kToleranceTables = {{
    {1, TableId::kResistors1},
    {5, TableId::kResistors5},
    {10, TableId::kResistors10},
}};

}  // namespace

std::optional<TableId> StockedResistorTable(float tol) {
  for (const ToleranceTable& row : kToleranceTables) {
    if (tol == row.tol) {
      return row.id;
    }
  }
  return std::nullopt;
}

TableId ResistorTableFor(float tol) {
  return StockedResistorTable(tol).value_or(TableId::kResistors1);
}

}  // namespace vord::values
