#include "sound/stock_values.h"

#include <algorithm>
#include <optional>

namespace vord::sound {

StockValues::StockValues(values::TableShelf& shelf, values::TableId id) {
  values::StandardValueTable table(shelf, id);
  if (!table.is_open()) return;
  for (std::int64_t k = 1;; ++k) {
    const std::optional<double> value = table.valueAt(k);
    if (!value) break;
    values_.push_back(static_cast<float>(*value));
  }
  table.close();
  std::sort(values_.begin(), values_.end());
  values_.erase(std::unique(values_.begin(), values_.end()), values_.end());
}

float StockValues::AtOrBelow(double target) const {
  if (values_.empty()) return static_cast<float>(target);
  const auto it = std::upper_bound(values_.begin(), values_.end(), target,
                                   [](double t, float v) { return t < v; });
  return it == values_.begin() ? values_.front() : *(it - 1);
}

float StockValues::Above(double target) const {
  if (values_.empty()) return static_cast<float>(target);
  const auto it = std::upper_bound(values_.begin(), values_.end(), target,
                                   [](double t, float v) { return t < v; });
  return it == values_.end() ? values_.back() : *it;
}

float StockValues::AtOrAbove(double target) const {
  if (values_.empty()) return static_cast<float>(target);
  const auto it = std::lower_bound(values_.begin(), values_.end(), target,
                                   [](float v, double t) { return v < t; });
  return it == values_.end() ? values_.back() : *it;
}

float StockValues::Nearest(double target) const {
  const float lower = AtOrBelow(target);
  const float upper = Above(target);
  return upper - target < target - lower ? upper : lower;
}

float StockValues::Step(float value, int steps) const {
  if (values_.empty()) return value;
  auto it = std::lower_bound(values_.begin(), values_.end(), value);
  std::ptrdiff_t index = it - values_.begin();
  index =
      std::clamp<std::ptrdiff_t>(index + steps, 0, static_cast<std::ptrdiff_t>(values_.size()) - 1);
  return values_[static_cast<std::size_t>(index)];
}

}  // namespace vord::sound
