// The workbench's simulator module for the web page (emscripten, in a
// worker): both designs of an answer line simulated with ngspice, each call a
// JSON text as vord-batch writes it. The tables are packed at /ZARNO.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "workbench/module_calls.h"
#include "workbench/workbench_report.h"
#include "workbench/workbench_simulation.h"

namespace {

using vord::workbench::Handed;

constexpr const char* kProgramName = "vord-workbench";

}  // namespace

extern "C" {

// Empty when the tables are fit; otherwise why not.
EMSCRIPTEN_KEEPALIVE const char* vord_simulator_start() {
  // PLplot finds its fonts and colour maps where the module packs them.
  setenv("PLPLOT_LIB", "/PLPLOT", 1);
  return vord::workbench::StartModule(kProgramName);
}

// {"outcome": vord-batch --simulate's line, "plots": [...], "bench": {...}}.
EMSCRIPTEN_KEEPALIVE const char* vord_simulator_classic(const char* line) {
  const vord::workbench::SimulatedJson simulated = vord::workbench::SimulatedClassicJson(
      line == nullptr ? "" : line, vord::workbench::ModuleShelf());
  return Handed("{\"outcome\":" + simulated.outcome + ",\"plots\":" + simulated.plots +
                ",\"bench\":" + simulated.bench + "}");
}

// {"outcome": vord-batch --method sound's line, "plots": [...], "bench": {...},
// "stages": the chain's schematic and values, or null for one stage}.
EMSCRIPTEN_KEEPALIVE const char* vord_simulator_sound(const char* line) {
  const vord::workbench::SimulatedJson simulated =
      vord::workbench::SoundJson(line == nullptr ? "" : line, vord::workbench::ModuleShelf());
  return Handed("{\"outcome\":" + simulated.outcome + ",\"plots\":" + simulated.plots +
                ",\"bench\":" + simulated.bench + ",\"stages\":" + simulated.stages + "}");
}

// {"name": ..., "html": vord-report's page} for `line` by `method` ("classic"
// or "sound", as vord-report --method), or {"error": why}.
EMSCRIPTEN_KEEPALIVE const char* vord_simulator_report(const char* line, const char* method) {
  const bool sound = method != nullptr && std::string_view(method) == "sound";
  return Handed(vord::workbench::ReportJson(
      line == nullptr ? "" : line,
      sound ? vord::request::Method::kSound : vord::request::Method::kClassic,
      vord::workbench::ModuleShelf()));
}

}  // extern "C"
