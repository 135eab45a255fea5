// The workbench's module for the web page (built with emscripten): the
// answers checked and designed, each call a JSON text. The page packs the
// four tables at /ZARNO, as for the program.
#include <emscripten/emscripten.h>

#include <string>

#include "values/standard_value_table.h"
#include "values/table_check.h"
#include "workbench/workbench_api.h"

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
EMSCRIPTEN_KEEPALIVE const char* vord_workbench_start() {
  const vord::Status fit = vord::values::CheckTables(Shelf(), kProgramName);
  if (!fit) {
    return Handed(fit.error());
  }
  const vord::Status loaded = Shelf().Preload();
  return Handed(loaded ? std::string() : loaded.error());
}

EMSCRIPTEN_KEEPALIVE const char* vord_workbench_check(const char* line) {
  return Handed(vord::workbench::CheckJson(line == nullptr ? "" : line));
}

EMSCRIPTEN_KEEPALIVE const char* vord_workbench_design(const char* line) {
  return Handed(vord::workbench::DesignJson(line == nullptr ? "" : line, Shelf()));
}

}  // extern "C"
