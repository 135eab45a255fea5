// The batch tool on random input lines: every line is skipped or answered
// with one line of valid JSON that holds no null (no NaN or infinity), and no
// design runs without end.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "batch_fuzz_support.h"
#include "request/outcome_json.h"

namespace {

void CheckLine(std::string_view text) {
  const std::optional<std::string> answer =
      vord::request::AnswerJson(text, 1, vord::fuzz::BatchShelf());
  if (!answer) return;
  if (answer->find('\n') != std::string::npos) __builtin_trap();
  const nlohmann::json json = nlohmann::json::parse(*answer, nullptr, false);
  if (json.is_discarded() || !json.is_object()) __builtin_trap();
  if (vord::fuzz::HoldsNull(json)) __builtin_trap();
  if (json.contains("error") == json.contains("panel")) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vord::fuzz::ForEachLine(std::string_view(reinterpret_cast<const char*>(data), size), CheckLine);
  return 0;
}
