// The search's shortcuts against the plain evaluation: the stage check that
// stops at the first broken limit, and the bias solve that keeps its first
// pass for the next tries.
#include "sound/stage_evaluation.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "sound/bias_point.h"
#include "sound/part_catalogue.h"

namespace vord::sound {
namespace {

void ExpectSamePoint(const BiasPoint& a, const BiasPoint& b) {
  EXPECT_EQ(a.IC, b.IC);
  EXPECT_EQ(a.IB, b.IB);
  EXPECT_EQ(a.VB, b.VB);
  EXPECT_EQ(a.VE, b.VE);
  EXPECT_EQ(a.VCE, b.VCE);
}

// Networks around the worked example's, wide enough that every limit breaks
// somewhere: each resistor from a fifth to five times its value.
std::vector<BiasNetwork> NetworksAround(const BiasNetwork& centre) {
  std::vector<BiasNetwork> networks;
  const double factors[] = {0.2, 0.6, 1.0, 1.7, 5.0};
  for (const double r1 : factors) {
    for (const double rc : factors) {
      for (const double res : factors) {
        for (const double reb : {0.3, 1.0, 3.0}) {
          BiasNetwork n = centre;
          n.R1 *= r1;
          n.RC *= rc;
          n.RES *= res;
          n.REb *= reb;
          networks.push_back(n);
        }
      }
    }
  }
  return networks;
}

TEST(StageEvaluationTest, TheEarlyRejectGivesTheSameVerdictAndTheSameFiguresWhenFeasible) {
  SoundRequest request;
  request.Vcc = 12;
  request.fLow = 60;
  request.Vin = 0.01;
  request.RL = 1000;
  request.tol = 5;
  const std::vector<PartContext> parts = PartsFor(PartCatalogue(), request);
  ASSERT_FALSE(parts.empty());
  const DesignRules rules;
  const RequestNeeds needs = NeedsOf(request, rules);
  const BiasNetwork centre{56e3, 8.2e3, 3.3e3, 22, 1e3};
  int feasible = 0;
  int rejected = 0;
  for (const PartContext& part : parts) {
    for (const BiasNetwork& network : NetworksAround(centre)) {
      const StageFigures full = EvaluateStage(part, network, request, needs, rules);
      const StageFigures quick = EvaluateStageOrReject(part, network, request, needs, rules);
      ASSERT_EQ(full.feasible, quick.feasible) << part.part_name << " R1 " << network.R1 << " RC "
                                               << network.RC << " RES " << network.RES;
      if (!full.feasible) {
        ++rejected;
        continue;
      }
      ++feasible;
      ExpectSamePoint(full.nominal, quick.nominal);
      ExpectSamePoint(full.highest, quick.highest);
      ExpectSamePoint(full.lowest, quick.lowest);
      EXPECT_EQ(full.beta_min, quick.beta_min);
      EXPECT_EQ(full.gain, quick.gain);
      EXPECT_EQ(full.effective_gain, quick.effective_gain);
      EXPECT_EQ(full.Zin, quick.Zin);
      EXPECT_EQ(full.Zin_min, quick.Zin_min);
      EXPECT_EQ(full.vce_min, quick.vce_min);
      EXPECT_EQ(full.T, quick.T);
      EXPECT_EQ(full.c3_resistance, quick.c3_resistance);
      EXPECT_EQ(full.supply_current, quick.supply_current);
    }
  }
  // Both sides of the verdict were tried.
  EXPECT_GT(feasible, 0);
  EXPECT_GT(rejected, 0);
}

// A thread of its own starts with nothing kept: its answers are the solve's
// own. The main thread first solves the same dividers with other collector
// resistors, and a model changed in place (same address, other values).
TEST(StageEvaluationTest, TheBiasSolveGivesTheSameAnswerWhateverWasSolvedBefore) {
  TransistorModel model = PartCatalogue().front().typical;
  const BiasNetwork centre{56e3, 8.2e3, 3.3e3, 22, 1e3};
  const std::vector<BiasNetwork> networks = NetworksAround(centre);
  std::vector<BiasPoint> fresh;
  std::thread([&] {
    for (const BiasNetwork& n : networks) fresh.push_back(SolveBias(model, 1.0, n, 12));
  }).join();

  TransistorModel changed = model;
  for (const BiasNetwork& n : networks) {
    changed.BF = model.BF * 3;
    (void)SolveBias(changed, 1.0, n, 12);
    BiasNetwork other_rc = n;
    other_rc.RC *= 0.5;
    (void)SolveBias(model, 1.0, other_rc, 12);
  }
  // Last solved first: those are the ones kept.
  for (std::size_t i = networks.size(); i-- > 0;) {
    changed = model;  // the same values again, at the address that held others
    ExpectSamePoint(SolveBias(changed, 1.0, networks[i], 12), fresh[i]);
  }
}

}  // namespace
}  // namespace vord::sound
