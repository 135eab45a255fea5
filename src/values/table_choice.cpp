/*
 * Maps a tolerance to a resistor table, and a table to its series name. Both tolerance functions
 * use one constant list; ResistorTableFor adds the fallback.
 */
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
    // The listed tolerances are exact in a float; 4.99 matches no row.
    if (tol == row.tol) {
      return row.id;
    }
  }
  return std::nullopt;
}

TableId ResistorTableFor(float tol) {
  return StockedResistorTable(tol).value_or(TableId::kResistors1);
}

std::string_view SeriesName(TableId id, float value) {
  switch (id) {
    case TableId::kResistors1:
      return "E96";
    case TableId::kResistors5:
      return "E24";
    case TableId::kResistors10:
      return "E12";
    case TableId::kCapacitors:
      break;
  }
  // The limit sits below 1e-6 so that 1 uF stored slightly low still gives "E6".
  return value < 0.99e-6F ? "E12" : "E6";
}

}  // namespace vord::values
