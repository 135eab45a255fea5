#include <gtest/gtest.h>

#include <limits>

#include "design/q_point.h"

namespace vord::design {
namespace {

DesignRecord WithPoint(float VCEQ, float ICQrC, float IC = 0.002F) {
  DesignRecord record;
  record.VCEQ = VCEQ;
  record.ICQrC = ICQrC;
  record.IC = IC;
  return record;
}

struct StopCase {
  float VCEQ;
  float ICQrC;
  bool done;
};

TEST(CentringDoneTest, RoundsHalvesToEvenAndStopsOnceTheValuesCross) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const StopCase kCases[] = {
      {2.5F, 2.4F, true},    // 2 and 2
      {3.5F, 4.4F, true},    // 4 and 4 (and crossed)
      {2.5F, 1.6F, true},    // 2 and 2
      {2.5F, 3.4F, true},    // 2 and 3, but VCEQ is no longer above ICQrC
      {3.4F, 2.5F, false},   // 3 and 2
      {1.5F, 0.5F, false},   // 2 and 0
      {2.6F, 1.5F, false},   // 3 and 2
      {1.5F, 1.49F, false},  // 2 and 1
      {6.0F, 0.8276F, false},
      {2.0976F, 1.5004F, true},
      {1.499F, 1.5006F, true},  // passed each other at the half volt
      {0.4F, -0.5F, true},      // 0 and 0
      // Beyond the 16-bit range both ends saturate.
      {70000.0F, 40000.0F, true},
      {kInf, 1e9F, true},
      {std::numeric_limits<float>::quiet_NaN(), 1.0F, true},
  };
  for (const StopCase& c : kCases) {
    EXPECT_EQ(CentringDone(WithPoint(c.VCEQ, c.ICQrC)), c.done)
        << "VCEQ " << c.VCEQ << ", ICQrC " << c.ICQrC;
  }
}

TEST(CentringDoneTest, StopsWhenAnotherStepCouldNotRaiseTheCurrent) {
  // At 64 A one microampere is below half a unit in the last place.
  EXPECT_TRUE(CentringDone(WithPoint(10.0F, 5.0F, 64.0F)));
  EXPECT_FALSE(CentringDone(WithPoint(10.0F, 5.0F, 1.0F)));
}

TEST(CalculateQPointTest, RaisesTheCurrentByOneMicroampereAndKeepsTheBiasNetwork) {
  DesignRecord record;
  record.Vcc = 12;
  record.VE = 1.2F;
  record.IC = 0.001F;
  record.RCcalc = 4800;
  record.Zout = 827.586F;
  record.beta = 450;
  record.Rth = 15991.667F;
  record.Vin = 0.1F;
  record.RL = 1000;
  record.fLow = 60;
  record.tol = 5;
  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  CalculateQPoint(record, shelf);
  // The worked example's first step, worked by hand: 1.001 mA; the emitter
  // resistor that keeps VE at 1.2 V is 1.2 / 1.001 mA = 1198.80 ohm; the
  // collector-emitter voltage is 12 - 1.2 - 1.001 mA x 4800 = 5.9952 V.
  EXPECT_NEAR(record.IC, 0.001001, 1e-9);
  EXPECT_EQ(record.ICQ, record.IC);
  EXPECT_NEAR(record.REqcalc, 1198.801, 1e-3);
  EXPECT_NEAR(record.VCEQ, 5.9952, 1e-5);
  // The supply still splits over RE, the transistor and RC.
  EXPECT_NEAR(double{record.VE} + record.VCEQ + double{record.IC} * record.RCcalc, 12.0, 1e-5);
  EXPECT_EQ(record.Vcc, 12.0F);
  EXPECT_EQ(record.RCcalc, 4800.0F);
  EXPECT_EQ(record.Rth, 15991.667F);
  EXPECT_EQ(record.designCase, 3.0F);
  EXPECT_EQ(record.swamped, 1.0F);
  EXPECT_EQ(record.REq, 1200.0F);
  EXPECT_EQ(shelf.counters().opens, 1U);
}

}  // namespace
}  // namespace vord::design
