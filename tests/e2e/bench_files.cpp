// Writes the bench files (netlist, parts list, schematic, model file) of
// the bench-file test cases into a folder, for the end-to-end test that
// opens them in KiCad and runs them in ngspice: bench_files DIR.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "bench_export/bench_cases.h"
#include "bench_export/bench_netlist.h"
#include "bench_export/dc_corners.h"
#include "bench_export/kicad_schematic.h"
#include "bench_export/parts_list.h"
#include "simulate/ngspice_simulator.h"

// Builds each bench case, simulates its DC corners, makes the parts list from both and writes four
// files named after the case. The parts list comes before the netlist because it supplies the
// positive nodes. The first failing step prints its error and returns 1, leaving the files of
// earlier cases in the folder.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: bench_files DIR\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  // An output stream does not create folders, so this must come before the first write. A folder
  // that already exists is accepted.
  std::filesystem::create_directories(folder);
  const vord::Expected<vord::simulate::Simulator*> simulator = vord::simulate::ProcessSimulator();
  if (!simulator) {
    std::cerr << simulator.error() << "\n";
    return 1;
  }
  for (const vord::test_support::BenchCase& c : vord::test_support::BenchCases()) {
    const vord::Expected<vord::bench::Bench> bench = vord::test_support::BenchOf(c);
    if (!bench) {
      std::cerr << c.name << ": " << bench.error() << "\n";
      return 1;
    }
    const auto corners = vord::bench::SimulateDcCorners(**simulator, *bench);
    if (!corners) {
      std::cerr << c.name << ": " << corners.error() << "\n";
      return 1;
    }
    const auto parts = vord::bench::MakePartsList(*bench, *corners);
    if (!parts) {
      std::cerr << c.name << ": " << parts.error() << "\n";
      return 1;
    }
    const std::string name = c.name;
    std::ofstream(folder / (name + ".cir"))
        << vord::bench::BenchNetlist(*bench, {.variant = vord::simulate::ModelVariant::kTypical,
                                              .control = true,
                                              .positive_nodes = parts->PositiveNodes()});
    std::ofstream(folder / (name + ".bom.csv")) << vord::bench::PartsListCsv(*parts);
    // The schematic below is given this same file name as its model file, so the two must change
    // together.
    std::ofstream(folder / (name + ".lib")) << vord::bench::BenchModelFile(*bench);
    std::ofstream(folder / (name + ".kicad_sch")) << vord::bench::KicadSchematic(
        *bench, *parts, {.model_file = name + ".lib", .title = name});
  }
  return 0;
}
