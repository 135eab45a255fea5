// The workbench's simulated designs: both methods for one answer line, as
// vord-batch writes them, from the same code (ngspice through the same
// simulator interface). Kept apart from workbench_api.h so that the page's
// first module holds no simulator.
#pragma once

#include <string>
#include <string_view>

#include "values/standard_value_table.h"

namespace vord::workbench {

struct SimulatedJson {
  std::string outcome;  // vord-batch's JSON line
  // The plots of the simulated design, as a JSON array of models: id,
  // title, x and y (the axes' titles), logX, series (name, style, x, y; a
  // point JSON cannot hold is null), marks (axis, at, label) and xRows
  // (name, texts: a short text under each whole x from 1). Empty ("[]")
  // when nothing was simulated.
  std::string plots = "[]";
  // The design's bench files as vord-batch --export-dir writes them, named
  // for the method ("classic" or "sound": classic.cir, classic.kicad_sch,
  // classic.bom.csv, classic.lib), as a JSON object of the file names and
  // their texts; {"error": why} when they could not be made; null when
  // nothing was designed.
  std::string bench = "null";
  // A design of more than one stage, as the report page draws it: {"svg":
  // the schematic of every stage, "values": the table of every stage's
  // values (HTML), "stages": their kinds, first to last ("commonEmitter",
  // "emitterFollower")}; {"error": why} when it cannot be drawn; null for a
  // design of one stage.
  std::string stages = "null";
};

// vord-batch --simulate's JSON line for `line`: the classic design with its
// "simulation" object (the verdicts at the THD limit of 10 %), or the error;
// with the report's plots of it (frequency response, output at the largest
// input, load lines, VCEQ over the tolerance corners), and its bench files.
SimulatedJson SimulatedClassicJson(std::string_view line, values::TableShelf& shelf);

// vord-batch --method sound's JSON line for `line` (THD limit 1 %), or the
// error; with the same plots of the sound design as built, from the
// method's own last simulation, its bench files, and for two stages the
// report page's schematic of the chain.
SimulatedJson SoundJson(std::string_view line, values::TableShelf& shelf);

}  // namespace vord::workbench
