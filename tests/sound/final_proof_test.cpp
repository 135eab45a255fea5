// The simulation that proves a design, run again on the design the method
// returns, reaches the method's own verdict with the method's own figures:
// one stage's measurement and its model spread, and two stages' chain.
#include <gtest/gtest.h>

#include <vector>

#include "sound/sound_method.h"
#include "support/simulated_shelf_test.h"

namespace vord::sound {
namespace {

SoundRequest Request(double Vcc, double fLow, double Vin, double RL, float tol, double gain) {
  SoundRequest request;
  request.Vcc = Vcc;
  request.fLow = fLow;
  request.Vin = Vin;
  request.RL = RL;
  request.tol = tol;
  request.target_gain = gain;
  return request;
}

class FinalProofTest : public test_support::SimulatedShelfTest {};

TEST_F(FinalProofTest, ReachesTheMethodsVerdictWithItsFigures) {
  const struct {
    const char* name;
    SoundRequest request;
    std::size_t stages;
  } kCases[] = {
      {"worked example", Request(12, 60, 0.1, 1000, 5, 0), 0},
      {"PNP with a target gain", Request(-15, 1000, 0.01, 10000, 1, 20), 0},
      {"follower into 8 ohm", Request(12, 100, 0.01, 8, 5, 10), 2},
      {"gain 200 at 10 mV", Request(24, 60, 0.01, 10000, 5, 200), 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SoundRequest request = c.request;
    request.pnp = request.Vcc < 0;
    if (request.pnp) request.Vcc = -request.Vcc;
    const SoundOutcome designed = DesignSound(request, shelf_, simulator_);
    ASSERT_TRUE(designed.met) << designed.reason_text;
    ASSERT_EQ(designed.stages.size(), c.stages);
    const SoundOutcome proof = ProveFinalDesign(designed, shelf_, *simulator_);
    EXPECT_TRUE(proof.met) << proof.reason_text;
    const simulate::Measurement& a = designed.measurement;
    const simulate::Measurement& b = proof.measurement;
    EXPECT_EQ(b.response.midband_gain, a.response.midband_gain);
    EXPECT_EQ(b.waveform.thd_percent, a.waveform.thd_percent);
    EXPECT_EQ(b.corner_summary.VCEQmin, a.corner_summary.VCEQmin);
    EXPECT_EQ(b.corner_summary.vce_min_V, a.corner_summary.vce_min_V);
    if (c.stages == 0) {
      ASSERT_TRUE(proof.spread.checked);
      ASSERT_EQ(proof.spread.measurement.results.size(),
                designed.spread.measurement.results.size());
      for (std::size_t k = 0; k < proof.spread.measurement.results.size(); ++k) {
        EXPECT_EQ(proof.spread.measurement.results[k].thd_percent,
                  designed.spread.measurement.results[k].thd_percent);
        EXPECT_EQ(proof.spread.measurement.results[k].vce_min_V,
                  designed.spread.measurement.results[k].vce_min_V);
      }
    } else {
      ASSERT_EQ(proof.stages.size(), c.stages);
      for (std::size_t k = 0; k < c.stages; ++k) {
        EXPECT_EQ(proof.stages[k].spread.checked, designed.stages[k].spread.checked);
        EXPECT_EQ(proof.stages[k].spread.verdict.ok, designed.stages[k].spread.verdict.ok);
      }
    }
  }
}

}  // namespace
}  // namespace vord::sound
