#include "values/nearest_standard_value.h"

namespace vord::values {

float NearestStandardValue(StandardValueTable& table, float target) {
  // The scan reads record 1, then each next record while the value in hand is
  // not above the target; the last record ends it when no value lies above.
  // A lower neighbour is read again. Every read is counted as valueAt would.
  const std::uint64_t count = table.is_open() ? table.record_count() : 0;
  std::uint64_t reads = 1;
  if (count == 0) {
    table.CountReads(reads);
    return target;
  }
  std::uint64_t k = 1;
  float value = static_cast<float>(table.RecordValue(1));
  while (!(value > target)) {
    ++reads;
    if (k == count) {  // the read past the end finds nothing
      table.CountReads(reads);
      return value;
    }
    ++k;
    value = static_cast<float>(table.RecordValue(k));
  }
  const float upper = value;
  if (k == 1) {
    table.CountReads(reads);
    return upper;
  }
  ++reads;
  table.CountReads(reads);
  const float lower = static_cast<float>(table.RecordValue(k - 1));
  const float distance_up = static_cast<float>(static_cast<double>(upper) - target);
  const float distance_down = static_cast<float>(static_cast<double>(target) - lower);
  return distance_up < distance_down ? upper : lower;
}

}  // namespace vord::values
