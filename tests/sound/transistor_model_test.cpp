// The DC figures from a model card.
#include "sound/transistor_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "simulate/model_card_parser.h"
#include "sound/bias_point.h"

namespace vord::sound {
namespace {

// A card as the model library writes them, continuation lines included.
constexpr const char* kLibrary =
    ".MODEL Q1 NPN(IS=6.734f BF=416.4 VAF=74.03\n"
    "+ IKF=66.78m RB=10 CJC=3.638p TF=301.2p)\n";

TEST(TransistorModelTest, IdealModelGivesTheDiodeLawAndItsGain) {
  TransistorModel ideal;
  ideal.IS = 1e-14;
  ideal.BF = 100;
  const JunctionCurrents c = ForwardCurrents(ideal, 0.65, 5);
  EXPECT_NEAR(c.IC, 1e-14 * std::expm1(0.65 / kThermalVoltage), 1e-18);
  EXPECT_NEAR(c.IC / c.IB, 100, 1e-9);
  EXPECT_NEAR(CurrentGainAt(ideal, 1e-3, 5), 100, 1e-6);
  EXPECT_NEAR(JunctionVoltageFor(ideal, 1e-3, 5), kThermalVoltage * std::log(1e-3 / 1e-14 + 1),
              1e-9);
}

TEST(TransistorModelTest, HighInjectionLowersTheGain) {
  const auto q1 = simulate::ParseModelCard(kLibrary, "Q1");
  ASSERT_TRUE(q1);
  EXPECT_LT(CurrentGainAt(*q1, 50e-3, 5), CurrentGainAt(*q1, 1e-3, 5));
}

// The divider, solved by a different road: fixed-point iteration on the
// base current with the ideal diode law.
TEST(SolveBiasTest, AgreesWithAFixedPointSolution) {
  TransistorModel ideal;
  ideal.IS = 1e-14;
  ideal.BF = 100;
  const BiasNetwork network{100e3, 20e3, 4.7e3, 100, 900};
  const double Vcc = 12;
  const double Vth = Vcc * 20e3 / 120e3;
  const double Rth = 100e3 * 20e3 / 120e3;
  double IC = 1e-3;
  for (int i = 0; i < 200; ++i) {
    const double vbe = kThermalVoltage * std::log(IC / 1e-14 + 1);
    const double IB = (Vth - vbe) / (Rth + 101 * 1000.0);
    IC = 0.5 * IC + 0.5 * 100 * IB;
  }
  const BiasPoint point = SolveBias(ideal, 1.0, network, Vcc);
  EXPECT_NEAR(point.IC, IC, IC * 1e-6);
  EXPECT_NEAR(point.VE, IC * 1.01 * 1000, 1e-6);
  EXPECT_NEAR(point.VCE, Vcc - IC * 4.7e3 - IC * 1.01 * 1000, 1e-5);
  // Twice the base current (half the gain) lowers the current.
  EXPECT_LT(SolveBias(ideal, 2.0, network, Vcc).IC, point.IC);
}

}  // namespace
}  // namespace vord::sound
