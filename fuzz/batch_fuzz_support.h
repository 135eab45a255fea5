// What the batch tool's fuzzers share: the build tree's tables, the null test
// of an answer's JSON and the walk over the input's lines.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

#include "values/standard_value_table.h"

namespace vord::fuzz {

// The build tree's tables: ZARNO/ in the fuzzer's folder or the one above it,
// preloaded once. Without them every rounding keeps its target, and the
// engine still runs.
inline values::TableShelf& BatchShelf() {
  static values::TableShelf shelf = [] {
    std::error_code error;
    const std::filesystem::path here =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    for (const std::filesystem::path& folder : {here / "ZARNO", here.parent_path() / "ZARNO"}) {
      values::TableShelf tables(folder);
      if (tables.Preload().ok()) return tables;
    }
    return values::TableShelf(here / "no-tables");
  }();
  return shelf;
}

// True when the JSON holds a null anywhere (the writer's form of NaN or
// infinity).
inline bool HoldsNull(const nlohmann::json& json) {
  if (json.is_null()) return true;
  if (json.is_structured()) {
    for (const nlohmann::json& item : json) {
      if (HoldsNull(item)) return true;
    }
  }
  return false;
}

// Calls line(text) for each line of input, split at '\n', the last one
// included even when empty.
template <typename Line>
void ForEachLine(std::string_view input, Line&& line) {
  std::size_t start = 0;
  while (start <= input.size()) {
    const std::size_t end = input.find('\n', start);
    line(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

}  // namespace vord::fuzz
