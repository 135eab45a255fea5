/*
 * Builds the two sentences that say why a table gave no value, one function for a table that
 * failed its check and one for a value outside its range.
 */
#include "values/table_failure.h"

#include <array>
#include <cstdio>

namespace vord::values {

namespace {

// A value as the notices print it: up to seven significant digits, the
// precision of a single ("1e+07", "0.673", "1.5e-13").
std::string Number(float value) {
  std::array<char, 32> text{};
  // The longest results, such as "-1.234567e-38", take 13 characters, so the buffer also holds the
  // closing zero.
  std::snprintf(text.data(), text.size(), "%.7g", static_cast<double>(value));
  return text.data();
}

std::string_view UnitOf(TableId id) {
  return id == TableId::kCapacitors ? "farads" : "ohms";
}

}  // namespace

// `what` has to be a phrase that can follow "It": "is empty" becomes "It is empty."
TableFailure UnsoundTable(TableId id, std::string_view what) {
  return {.table = id,
          .notice = "The standard-value table " + std::string(FileNameOf(id)) + " cannot be used.",
          .detail = "It " + std::string(what) + "."};
}

TableFailure BeyondTable(TableId id, std::string_view part, float needed, float first, float last) {
  const std::string unit(UnitOf(id));
  return {.table = id,
          .notice = std::string(part) + " needs " + Number(needed) + " " + unit +
                    ", beyond the table " + std::string(FileNameOf(id)) + ".",
          .detail = "The table holds " + Number(first) + " to " + Number(last) + " " + unit + "."};
}

std::string FailureText(const TableFailure& failure) {
  return failure.notice + " " + failure.detail;
}

}  // namespace vord::values
