// The bench's DC operating point at every tolerance corner: each stage's
// resistors at each combination of their low and high ends, with the
// typical and the minimum-gain transistor models. The stages are coupled
// through capacitors, so a stage's corners move only its own nets; each
// stage's corners are simulated with the other stages at their nominal
// values.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/expected.h"
#include "bench_export/bench_circuit.h"
#include "simulate/simulator.h"
#include "simulate/transistor_models.h"

namespace vord::bench {

struct DcCorner {
  int stage = 0;  // the stage whose resistors are moved
  simulate::ModelVariant variant = simulate::ModelVariant::kTypical;
  // The moved resistors' values at this corner, by reference; every other
  // resistor is at its nominal value.
  std::map<std::string, double> resistors;
  std::map<std::string, double> volts;  // every net's DC voltage, signed, "0" included
};

// The value of the resistor `reference` at `corner`, its nominal one when
// the corner does not move it.
double ResistorAt(const DcCorner& corner, const BenchPart& part);

// Simulates every corner's operating point. The first failure ends it.
Expected<std::vector<DcCorner>> SimulateDcCorners(simulate::Simulator& simulator,
                                                  const Bench& bench,
                                                  const simulate::RunLimits& limits = {});

}  // namespace vord::bench
