// The benches the bench-file tests draw, simulate and read back: one stage
// of each polarity, swamped and not, hand-made two-stage chains of each
// polarity, one with a swamped stage, and a gain stage followed by a
// hand-made emitter follower into a low load, of each polarity, the PNP one
// fed from a source of 600 ohm (and with parts whose leads run C-B-E and
// E-C-B), two gain stages and a follower, and a follower whose emitter
// resistor needs a power resistor.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "bench_export/bench_circuit.h"
#include "design/design_view.h"
#include "simulate/amplifier.h"
#include "support/designed_line.h"

namespace vord::test_support {

// An emitter follower's own values, the chain's supply and polarity its
// gain stage's.
struct FollowerValues {
  const char* part;
  double R1, R2, RE, C1, C2, RL;
};

struct BenchCase {
  const char* name;
  std::vector<const char*> stages;  // vord-batch answer lines, first stage first
  std::optional<FollowerValues> follower = std::nullopt;  // after the stages
  double rs = 0;  // ohm, the source's impedance; 0: an ideal source
};

inline const std::vector<BenchCase>& BenchCases() {
  static const std::vector<BenchCase> cases = {
      {"npn_plain", {"N, 20, 1000, 0.01, 10000, 1"}},
      {"npn_swamped", {"N, 12, 60, 0.1, 1000, 5"}},
      {"pnp_plain", {"P, -9, 100, 0.003, 2000, 10"}},
      {"pnp_swamped", {"P, -24, , 0.05, 330, 10"}},
      {"npn_two_stage", {"N, 12, 60, 0.01, 10000, 5", "N, 12, 60, 0.1, 1000, 5"}},
      {"pnp_two_stage", {"P, -24, 100, 0.003, 20000, 10", "P, -24, , 0.05, 330, 10"}},
      {"npn_follower",
       {"N, 12, 60, 0.01, 10000, 5"},
       FollowerValues{"2N3904", 10e3, 12e3, 300, 10e-6, 470e-6, 100}},
      {"pnp_follower",
       {"P, -9, 100, 0.003, 2000, 10"},
       FollowerValues{"2N3906", 15e3, 8.2e3, 220, 10e-6, 220e-6, 32},
       600},
      // Two gain stages before the follower, and a follower into 8 ohm
      // whose emitter resistor dissipates watts (a power resistor).
      {"npn_three_stage",
       {"N, 12, 60, 0.01, 10000, 5", "N, 12, 60, 0.1, 1000, 5"},
       FollowerValues{"2N3904", 6.8e3, 12e3, 300, 10e-6, 470e-6, 100}},
      {"npn_power_follower",
       {"N, 12, 60, 0.01, 10000, 5"},
       FollowerValues{"BD139", 1e3, 1.2e3, 22, 100e-6, 2200e-6, 8}},
      // Parts whose leads run otherwise: a BD139 (E-C-B) and a BC327-25
      // (C-B-E) as the follower.
      {"npn_bd139_follower",
       {"N, 12, 60, 0.01, 10000, 5"},
       FollowerValues{"BD139", 10e3, 12e3, 300, 10e-6, 470e-6, 100}},
      {"pnp_bc327_follower",
       {"P, -9, 100, 0.003, 2000, 10"},
       FollowerValues{"BC327-25", 15e3, 8.2e3, 220, 10e-6, 220e-6, 32}},
  };
  return cases;
}

inline Expected<bench::Bench> BenchOf(const BenchCase& c) {
  std::vector<simulate::Amplifier> stages;
  for (const char* answers : c.stages) {
    stages.push_back(simulate::AmplifierFromView(design::ViewOfDesign(DesignedLine(answers))));
  }
  if (c.follower) {
    simulate::Amplifier f = stages.back();
    f.kind = simulate::StageKind::kEmitterFollower;
    f.part = c.follower->part;
    f.R1 = c.follower->R1;
    f.R2 = c.follower->R2;
    f.RE = c.follower->RE;
    f.C1 = c.follower->C1;
    f.C2 = c.follower->C2;
    f.RL = c.follower->RL;
    f.RC = f.RES = f.C3 = 0;
    stages.push_back(f);
  }
  stages.front().Rs = c.rs;
  if (stages.size() > 1) {
    // The chain's input is the first stage's, a tenth of what it takes.
    stages.front().Vin /= 10;
  }
  return bench::MakeBench(stages);
}

}  // namespace vord::test_support
