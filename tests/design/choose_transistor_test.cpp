/*
 * Checks how a transistor is chosen from polarity and supply voltage, and when the choice is
 * skipped. Each test fills in a DesignRecord, calls ChooseTransistor and reads the part, current,
 * gain and PNP flag back from the same record.
 */
#include <gtest/gtest.h>

#include <string>

#include "design/transistor.h"

namespace vord::design {
namespace {

struct TransistorCase {
  const char* polarity;
  float Vcc;  // the magnitude the form stores
  const char* Q1;
  float IC;
  float beta;
  float pnp;
};

// The supplies sit on both sides of the band limits, and a limit belongs to the lower band: NPN at
// 3.0 V takes the 2N918, at 3.01 V already the 2N5089.
TEST(ChooseTransistorTest, PicksTheRowForPolarityAndSupply) {
  const TransistorCase kCases[] = {
      {"NPN", 3.0F, "2N918", 0.003F, 20.0F, 0.0F},
      {"NPN", 3.01F, "2N5089", 0.001F, 450.0F, 0.0F},
      {"NPN", 15.0F, "2N5089", 0.001F, 450.0F, 0.0F},
      {"NPN", 15.5F, "2N3904", 0.001F, 100.0F, 0.0F},
      {"NPN", 40.0F, "2N3904", 0.001F, 100.0F, 0.0F},
      {"PNP", 3.0F, "MPSA56", 0.01F, 50.0F, 1.0F},
      {"PNP", 15.0F, "2N5087", 0.001F, 250.0F, 1.0F},
      {"PNP", 15.01F, "2N3906", 0.001F, 100.0F, 1.0F},
      {"PNP", 80.0F, "2N3906", 0.001F, 100.0F, 1.0F},
      // Anything but "PNP" takes the NPN rows.
      {"", 12.0F, "2N5089", 0.001F, 450.0F, 0.0F},
      {"pnp", 3.0F, "2N918", 0.003F, 20.0F, 0.0F},
  };
  for (const TransistorCase& c : kCases) {
    SCOPED_TRACE(std::string(c.polarity) + " at " + std::to_string(c.Vcc) + " V");
    DesignRecord record;
    record.polarity = c.polarity;
    record.Vcc = c.Vcc;
    ChooseTransistor(record);
    EXPECT_EQ(record.Q1, c.Q1);
    EXPECT_EQ(record.IC, c.IC);
    EXPECT_EQ(record.beta, c.beta);
    EXPECT_EQ(record.pnp, c.pnp);
  }
}

TEST(ChooseTransistorTest, NpnAfterPnpHasPnpZero) {
  DesignRecord record;
  record.polarity = "PNP";
  record.Vcc = 12;
  ChooseTransistor(record);
  // Without this check the test would also pass if the flag were never set for a PNP part.
  ASSERT_EQ(record.pnp, 1.0F);
  record.reset();
  record.polarity = "NPN";
  record.Vcc = 12;
  ChooseTransistor(record);
  EXPECT_EQ(record.pnp, 0.0F);
  EXPECT_EQ(record.Q1, "2N5089");
}

// The expected values are those of a fresh record; without the restart, PNP at 12 V would give a
// 2N5087.
TEST(ChooseTransistorTest, RestartLeavesEverythingAsItWas) {
  DesignRecord record;
  record.polarity = "PNP";
  record.Vcc = 12;
  record.restart = kRestartPending;
  ChooseTransistor(record);
  EXPECT_EQ(record.Q1, "");
  EXPECT_EQ(record.IC, 0.0F);
  EXPECT_EQ(record.beta, 0.0F);
  EXPECT_EQ(record.pnp, 0.0F);
}

// The trailing space makes the text differ from the restart mark, so the choice goes ahead.
TEST(ChooseTransistorTest, OnlyTheWholeTextTrueIsARestart) {
  DesignRecord record;
  record.polarity = "NPN";
  record.Vcc = 12;
  record.restart = "TRUE ";
  ChooseTransistor(record);
  EXPECT_EQ(record.Q1, "2N5089");
}

}  // namespace
}  // namespace vord::design
