// The batch tool's line answered with --simulate, on random input lines:
// every line is skipped or answered with one line of valid JSON without
// null; a finished design carries a "simulation" object holding either its
// error or every figure and both verdicts; the simulator survives every
// design. Few inputs a second: each valid design is simulated in full.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "batch/batch_tool.h"
#include "simulate/ngspice_simulator.h"
#include "values/standard_value_table.h"

namespace {

// The build tree's tables: ZARNO/ in the fuzzer's folder or the one above it.
vord::values::TableShelf LoadShelf() {
  std::error_code error;
  const std::filesystem::path here =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  for (const std::filesystem::path& folder : {here / "ZARNO", here.parent_path() / "ZARNO"}) {
    vord::values::TableShelf tables(folder);
    if (tables.Preload()) return tables;
  }
  return vord::values::TableShelf(here / "no-tables");
}

vord::values::TableShelf& Shelf() {
  static vord::values::TableShelf shelf = LoadShelf();
  return shelf;
}

constexpr const char* kSimulationKeys[] = {"VB",          "VE",
                                           "VCEQ",        "ICQ",
                                           "gain",        "Zin",
                                           "fLow3dB",     "fHigh3dB",
                                           "THDpercent",  "outPeakPos",
                                           "outPeakNeg",  "VinFor1pctTHD",
                                           "corners",     "agreesWithPanel",
                                           "meetsRequest"};

bool HoldsNull(const nlohmann::json& json) {
  if (json.is_null()) return true;
  if (json.is_structured()) {
    for (const nlohmann::json& item : json) {
      if (HoldsNull(item)) return true;
    }
  }
  return false;
}

void CheckLine(std::string_view text, vord::simulate::Simulator* simulator) {
  const std::optional<std::string> answer = vord::batch::AnswerLine(text, 1, Shelf(), simulator);
  if (!answer) return;
  if (answer->find('\n') != std::string::npos) __builtin_trap();
  const nlohmann::json json = nlohmann::json::parse(*answer, nullptr, false);
  if (json.is_discarded() || !json.is_object() || HoldsNull(json)) __builtin_trap();
  if (json.contains("error")) return;
  if (!json.contains("simulation")) __builtin_trap();
  const nlohmann::json& simulation = json["simulation"];
  if (simulation.contains("error")) {
    if (simulation.size() != 1 || !simulation["error"].is_string()) __builtin_trap();
    return;
  }
  if (simulation.size() != std::size(kSimulationKeys)) __builtin_trap();
  for (const char* key : kSimulationKeys) {
    if (!simulation.contains(key)) __builtin_trap();
  }
  for (const char* verdict : {"agreesWithPanel", "meetsRequest"}) {
    const nlohmann::json& v = simulation[verdict];
    if (!v["ok"].is_boolean() || !v["reasons"].is_array()) __builtin_trap();
    if (v["ok"].get<bool>() != v["reasons"].empty()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vord::simulate::Simulator* simulator =
      vord::simulate::ProcessSimulator().value_or(nullptr);
  if (simulator == nullptr) __builtin_trap();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= input.size()) {
    const std::size_t end = input.find('\n', start);
    CheckLine(
        input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start),
        simulator);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return 0;
}
