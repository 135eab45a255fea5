// The workbench's simulator module for the web page (emscripten, in a
// worker): both designs of an answer line simulated with ngspice, each call a
// JSON text as vord-batch writes it. The tables are packed at /ZARNO.
#include <emscripten/emscripten.h>

#include <string>

#include "values/standard_value_table.h"
#include "values/table_check.h"
#include "workbench/workbench_simulation.h"

namespace {

constexpr const char* kProgramName = "vord-workbench";

vord::values::TableShelf& Shelf() {
  static vord::values::TableShelf shelf("/ZARNO");
  return shelf;
}

// The text handed back lives until the next call.
const char* Handed(std::string text) {
  static std::string held;
  held = std::move(text);
  return held.c_str();
}

}  // namespace

extern "C" {

// Empty when the tables are fit; otherwise why not.
EMSCRIPTEN_KEEPALIVE const char* vord_simulator_start() {
  const vord::Status fit = vord::values::CheckTables(Shelf(), kProgramName);
  if (!fit) {
    return Handed(fit.error());
  }
  const vord::Status loaded = Shelf().Preload();
  return Handed(loaded ? std::string() : loaded.error());
}

// {"outcome": vord-batch --simulate's line, "plots": [...], "bench": {...}}.
EMSCRIPTEN_KEEPALIVE const char* vord_simulator_classic(const char* line) {
  const vord::workbench::SimulatedJson simulated =
      vord::workbench::SimulatedClassicJson(line == nullptr ? "" : line, Shelf());
  return Handed("{\"outcome\":" + simulated.outcome + ",\"plots\":" + simulated.plots +
                ",\"bench\":" + simulated.bench + "}");
}

// {"outcome": vord-batch --method sound's line, "plots": [...], "bench": {...}}.
EMSCRIPTEN_KEEPALIVE const char* vord_simulator_sound(const char* line) {
  const vord::workbench::SimulatedJson simulated =
      vord::workbench::SoundJson(line == nullptr ? "" : line, Shelf());
  return Handed("{\"outcome\":" + simulated.outcome + ",\"plots\":" + simulated.plots +
                ",\"bench\":" + simulated.bench + "}");
}

}  // extern "C"
