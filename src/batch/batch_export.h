// The bench files of a finished design for --export-dir: its runnable
// netlist, its KiCad schematic, its parts list and the model file both name.
#pragma once

#include <string>

#include "base/expected.h"
#include "bench_export/parts_list.h"
#include "record/design_record.h"
#include "simulate/simulator.h"

namespace vord::batch {

struct BenchFileTexts {
  std::string netlist;     // N.cir
  std::string schematic;   // N.kicad_sch
  std::string parts_list;  // N.bom.csv
  std::string models;      // N.lib
  bench::PartsList parts;  // what the parts list says, line by line
};

// The files of `record` named for `stem` ("3": 3.cir, 3.kicad_sch, 3.bom.csv,
// 3.lib); the parts list's ratings come from the tolerance corners simulated
// with `simulator`.
Expected<BenchFileTexts> DesignBenchFiles(const design::DesignRecord& record,
                                          const Expected<simulate::Simulator*>& simulator,
                                          const std::string& stem);

}  // namespace vord::batch
