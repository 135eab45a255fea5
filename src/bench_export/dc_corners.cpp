#include "bench_export/dc_corners.h"

#include <set>

#include "bench_export/bench_netlist.h"
#include "simulate/spice_number.h"

namespace vord::bench {

double ResistorAt(const DcCorner& corner, const BenchPart& part) {
  const auto moved = corner.resistors.find(part.reference);
  return moved != corner.resistors.end() ? moved->second : part.value;
}

Expected<std::vector<DcCorner>> SimulateDcCorners(simulate::Simulator& simulator,
                                                  const Bench& bench,
                                                  const simulate::RunLimits& limits) {
  std::set<std::string> nets;
  for (const BenchPart& part : bench.parts) nets.insert(part.nets.begin(), part.nets.end());
  nets.erase("0");
  std::vector<std::string> vectors;
  for (const std::string& net : nets) vectors.push_back("v(" + net + ")");
  std::vector<DcCorner> corners;
  const double share = bench.tol / 100;
  for (const simulate::ModelVariant variant :
       {simulate::ModelVariant::kTypical, simulate::ModelVariant::kMinimumGain}) {
    const std::string netlist =
        BenchNetlist(bench, {.variant = variant, .control = false, .positive_nodes = {}});
    for (int stage = 0; stage < static_cast<int>(bench.stages.size()); ++stage) {
      std::vector<const BenchPart*> resistors;
      for (const BenchPart& part : bench.parts) {
        if (part.stage == stage && part.kind == PartKind::kResistor) resistors.push_back(&part);
      }
      std::vector<simulate::SimulationStep> steps;
      std::vector<DcCorner> these;
      const unsigned combinations = 1U << resistors.size();
      for (unsigned mask = 0; mask < combinations; ++mask) {
        DcCorner corner;
        corner.stage = stage;
        corner.variant = variant;
        for (std::size_t i = 0; i < resistors.size(); ++i) {
          const double sign = ((mask >> i) & 1U) != 0 ? 1.0 : -1.0;
          const double value = resistors[i]->value * (1 + sign * share);
          corner.resistors[resistors[i]->reference] = value;
          steps.push_back(
              {"alter " + resistors[i]->reference + " = " + simulate::SpiceNumber(value), {}});
        }
        steps.push_back({"op", vectors});
        these.push_back(std::move(corner));
      }
      const simulate::CircuitRun run = simulator.Run(netlist, steps, limits);
      if (!run.status) {
        return Error{"at the tolerance corners, " + run.status.error()};
      }
      std::size_t corner_index = 0;
      for (std::size_t i = 0; i < steps.size() && i < run.steps.size(); ++i) {
        if (steps[i].command != "op") continue;
        DcCorner& corner = these.at(corner_index++);
        corner.volts["0"] = 0;
        for (const std::string& net : nets) {
          const simulate::Vector* vector = simulate::FindVector(run.steps[i], "v(" + net + ")");
          if (vector == nullptr || vector->values.empty()) {
            return Error{"at the tolerance corners, the operating point left no v(" + net + ")"};
          }
          corner.volts[net] = vector->values.front();
        }
      }
      if (corner_index != these.size()) {
        return Error{"at the tolerance corners, the operating point left no results"};
      }
      corners.insert(corners.end(), these.begin(), these.end());
    }
  }
  return corners;
}

}  // namespace vord::bench
