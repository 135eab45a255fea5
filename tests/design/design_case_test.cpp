/*
 * Tests two parts of the signal chain: the decision whether the output swing is too large for the
 * operating point, and the output voltage and gain with and without the supply as a limit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "design/signal_chain.h"

namespace vord::design {
namespace {

struct CaseDecision {
  float Vout;
  float VCEQ;
  float ICQrC;
  bool overruns;
};

TEST(OutputOverrunsLoadLineTest, BothLimitsAreStrict) {
  // The next float above the limit is the smallest excess there is, so the pair tells a strict
  // comparison from one that includes equality.
  const float above_1_655 = std::nextafter(1.655F, 2.0F);
  const float above_3 = std::nextafter(3.0F, 4.0F);
  const CaseDecision kCases[] = {
      {1.655F, 6.0F, 0.8275F, false},                                 // exactly twice ICQrC: case 1
      {above_1_655, 6.0F, 0.8275F, true}, {3.0F, 1.5F, 2.0F, false},  // exactly twice VCEQ
      {above_3, 1.5F, 2.0F, true},        {3.3103F, 6.0F, 0.8276F, true},
      {0.5F, 6.0F, 0.8276F, false},       {0.0F, 0.0F, 0.0F, false},
  };
  for (const CaseDecision& c : kCases) {
    DesignRecord record;
    record.Vout = c.Vout;
    record.VCEQ = c.VCEQ;
    record.ICQrC = c.ICQrC;
    EXPECT_EQ(OutputOverrunsLoadLine(record), c.overruns)
        << "Vout " << c.Vout << ", VCEQ " << c.VCEQ << ", ICQrC " << c.ICQrC;
  }
}

TEST(SignalChainTest, CapsTheOutputAtTheSupplyOnlyWhenAsked) {
  DesignRecord record;
  record.Vcc = 3;
  record.Vin = 1;
  record.Zin = 1000;
  record.Zbase = 2000;
  record.beta = 100;
  record.Zout = 500;
  ComputeSignalChain(record, SupplyLimit::kCapAtVcc);
  EXPECT_EQ(record.Vout, 3.0F);
  EXPECT_EQ(record.AV, 3.0F);
  EXPECT_EQ(record.ic, 0.05F);
  // The same record is used again, so the capped 3 V must not carry over: 1 V / 2000 ohm x 100 =
  // 0.05 A, and 0.05 A x 500 ohm = 25 V.
  ComputeSignalChain(record, SupplyLimit::kNone);
  EXPECT_EQ(record.Vout, 25.0F);
  EXPECT_EQ(record.AV, 25.0F);
}

}  // namespace
}  // namespace vord::design
