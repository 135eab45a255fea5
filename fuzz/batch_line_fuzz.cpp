// The batch tool on random input lines: every line is skipped or answered
// with one line of valid JSON that holds no null (no NaN or infinity), and no
// design runs without end.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "batch/batch_tool.h"
#include "values/standard_value_table.h"

namespace {

// The build tree's tables: ZARNO/ in the fuzzer's folder or the one above it.
// Without them every rounding keeps its target, and the engine still runs.
vord::values::TableShelf LoadShelf() {
  std::error_code error;
  const std::filesystem::path here =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  for (const std::filesystem::path& folder : {here / "ZARNO", here.parent_path() / "ZARNO"}) {
    vord::values::TableShelf tables(folder);
    if (tables.Preload().ok()) return tables;
  }
  return vord::values::TableShelf(here / "no-tables");
}

vord::values::TableShelf& Shelf() {
  static vord::values::TableShelf shelf = LoadShelf();
  return shelf;
}

bool HoldsNull(const nlohmann::json& json) {
  if (json.is_null()) return true;
  if (json.is_structured()) {
    for (const nlohmann::json& item : json) {
      if (HoldsNull(item)) return true;
    }
  }
  return false;
}

void CheckLine(std::string_view text) {
  const std::optional<std::string> answer = vord::batch::AnswerLine(text, 1, Shelf());
  if (!answer) return;
  if (answer->find('\n') != std::string::npos) __builtin_trap();
  const nlohmann::json json = nlohmann::json::parse(*answer, nullptr, false);
  if (json.is_discarded() || !json.is_object()) __builtin_trap();
  if (HoldsNull(json)) __builtin_trap();
  if (json.contains("error") == json.contains("panel")) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= input.size()) {
    const std::size_t end = input.find('\n', start);
    CheckLine(
        input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return 0;
}
