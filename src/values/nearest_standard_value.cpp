#include "values/nearest_standard_value.h"

#include <optional>

namespace vord::values {

namespace {

// Record k's value as the search takes it, in single precision.
std::optional<float> TakeValue(StandardValueTable& table, std::int64_t k) {
  const std::optional<double> value = table.valueAt(k);
  if (!value) {
    return std::nullopt;
  }
  return static_cast<float>(*value);
}

}  // namespace

float NearestStandardValue(StandardValueTable& table, float target) {
  std::int64_t k = 1;
  std::optional<float> value = TakeValue(table, k);
  if (!value) {
    return target;
  }
  // The scan passes over every value up to and including the target; it ends
  // at the last record when no value lies above the target.
  float passed = *value;
  while (!(*value > target)) {
    const std::optional<float> next = TakeValue(table, k + 1);
    if (!next) {
      return *value;
    }
    passed = *value;
    ++k;
    value = next;
  }
  const float upper = *value;
  if (k == 1) {
    return upper;
  }
  // The lower neighbour is record k - 1, read again.
  const float lower = TakeValue(table, k - 1).value_or(passed);
  const float distance_up = static_cast<float>(static_cast<double>(upper) - target);
  const float distance_down = static_cast<float>(static_cast<double>(target) - lower);
  return distance_up < distance_down ? upper : lower;
}

}  // namespace vord::values
