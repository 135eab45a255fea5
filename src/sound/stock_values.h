// A standard-value table read whole, with the searches the sound method
// needs: the nearest value, its neighbours, and the next value up.
#pragma once

#include <string_view>
#include <vector>

#include "values/standard_value_table.h"
#include "values/table_choice.h"

namespace vord::sound {

class StockValues {
 public:
  // Every value of table `id`, read through the shelf, in single precision.
  StockValues(values::TableShelf& shelf, values::TableId id);

  [[nodiscard]] bool empty() const { return values_.empty(); }
  // The stocked value nearest to `target` (halfway: the lower one).
  [[nodiscard]] float Nearest(double target) const;
  // The largest stocked value at most `target` and the smallest above it,
  // each clipped to the ends of the table.
  [[nodiscard]] float AtOrBelow(double target) const;
  [[nodiscard]] float Above(double target) const;
  // The smallest stocked value at least `target` (the last value if none).
  [[nodiscard]] float AtOrAbove(double target) const;
  // The stocked value `steps` places from the stocked value `value`.
  [[nodiscard]] float Step(float value, int steps) const;
  [[nodiscard]] float first() const { return values_.front(); }
  [[nodiscard]] float last() const { return values_.back(); }

 private:
  std::vector<float> values_;
};

// The name of the series a stocked value belongs to (values/table_choice.h).
using values::SeriesName;

}  // namespace vord::sound
