// The batch tool's line answered with --simulate, on random input lines:
// every line is skipped or answered with one line of valid JSON without
// null; a finished design carries a "simulation" object holding either its
// error or every figure and both verdicts; the simulator survives every
// design. Few inputs a second: each valid design is simulated in full.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "batch_fuzz_support.h"
#include "request/outcome_json.h"
#include "simulate/ngspice_simulator.h"

namespace {

constexpr const char* kSimulationKeys[] = {"VB",          "VE",
                                           "VCEQ",        "ICQ",
                                           "gain",        "Zin",
                                           "fLow3dB",     "fHigh3dB",
                                           "THDpercent",  "outPeakPos",
                                           "outPeakNeg",  "VinFor1pctTHD",
                                           "corners",     "agreesWithPanel",
                                           "meetsRequest"};

void CheckLine(std::string_view text, vord::simulate::Simulator* simulator) {
  const std::optional<std::string> answer =
      vord::request::AnswerJson(text, 1, vord::fuzz::BatchShelf(), simulator);
  if (!answer) return;
  if (answer->find('\n') != std::string::npos) __builtin_trap();
  const nlohmann::json json = nlohmann::json::parse(*answer, nullptr, false);
  if (json.is_discarded() || !json.is_object() || vord::fuzz::HoldsNull(json)) __builtin_trap();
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
  vord::fuzz::ForEachLine(std::string_view(reinterpret_cast<const char*>(data), size),
                          [](std::string_view line) { CheckLine(line, simulator); });
  return 0;
}
