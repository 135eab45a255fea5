#include "batch/batch_export.h"

#include "bench_export/bench_circuit.h"
#include "bench_export/bench_netlist.h"
#include "bench_export/dc_corners.h"
#include "bench_export/kicad_schematic.h"
#include "bench_export/parts_list.h"
#include "simulate/amplifier.h"

namespace vord::batch {

Expected<BenchFileTexts> DesignBenchFiles(const design::DesignRecord& record,
                                          const Expected<simulate::Simulator*>& simulator,
                                          const std::string& stem) {
  if (!simulator) return Error{"no simulator: " + simulator.error()};
  const Expected<bench::Bench> made = bench::MakeBench({simulate::AmplifierFromDesign(record)});
  if (!made) return Error{made.error()};
  const Expected<std::vector<bench::DcCorner>> corners =
      bench::SimulateDcCorners(**simulator, *made);
  if (!corners) return Error{corners.error()};
  const Expected<bench::PartsList> parts = bench::MakePartsList(*made, *corners);
  if (!parts) return Error{parts.error()};
  BenchFileTexts files;
  files.netlist = bench::BenchNetlist(*made, {.variant = simulate::ModelVariant::kTypical,
                                              .control = true,
                                              .positive_nodes = parts->PositiveNodes()});
  files.schematic = bench::KicadSchematic(
      *made, *parts, {.model_file = stem + ".lib", .title = "VORD design " + stem});
  files.parts_list = bench::PartsListCsv(*parts);
  files.models = bench::BenchModelFile(*made);
  files.parts = *parts;
  return files;
}

}  // namespace vord::batch
