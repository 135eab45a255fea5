// The benches the bench-file tests draw, simulate and read back: one stage
// of each polarity, swamped and not, and hand-made two-stage chains of
// each polarity, one with a swamped stage.
#pragma once

#include <string>
#include <vector>

#include "base/expected.h"
#include "bench_export/bench_circuit.h"
#include "design/design_view.h"
#include "simulate/amplifier.h"
#include "support/designed_line.h"

namespace vord::test_support {

struct BenchCase {
  const char* name;
  std::vector<const char*> stages;  // vord-batch answer lines, first stage first
};

inline const std::vector<BenchCase>& BenchCases() {
  static const std::vector<BenchCase> cases = {
      {"npn_plain", {"N, 20, 1000, 0.01, 10000, 1"}},
      {"npn_swamped", {"N, 12, 60, 0.1, 1000, 5"}},
      {"pnp_plain", {"P, -9, 100, 0.003, 2000, 10"}},
      {"pnp_swamped", {"P, -24, , 0.05, 330, 10"}},
      {"npn_two_stage", {"N, 12, 60, 0.01, 10000, 5", "N, 12, 60, 0.1, 1000, 5"}},
      {"pnp_two_stage", {"P, -24, 100, 0.003, 20000, 10", "P, -24, , 0.05, 330, 10"}},
  };
  return cases;
}

inline Expected<bench::Bench> BenchOf(const BenchCase& c) {
  std::vector<simulate::Amplifier> stages;
  for (const char* answers : c.stages) {
    stages.push_back(simulate::AmplifierFromView(design::ViewOfDesign(DesignedLine(answers))));
  }
  if (stages.size() > 1) {
    // The chain's input is the first stage's, a tenth of what it takes.
    stages.front().Vin /= 10;
  }
  return bench::MakeBench(stages);
}

}  // namespace vord::test_support
