// The 12 V design followed through every stage: NPN, 12 V, 60 Hz, 0.1 V RMS
// into 1000 ohm with 5 % resistors.
#include "support/worked_example.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "design/compute_values.h"
#include "design/engine_pass.h"
#include "design/q_point.h"
#include "design/swamp_emitter.h"
#include "design/transistor.h"
#include "values/rounding.h"
#include "values/standard_value_table.h"

namespace vord::design {
namespace {

// Takes one amplifier design through transistor choice, value calculation, centring and emitter
// swamping, and checks the record after each stage against fixed figures. The fixture brings the
// record through the first two stages, and a test of a later stage calls Centre() before
// ReduceGain or SwampEmitter. These stages work on the same record, so the order of calls decides
// which numbers a check sees. Values that must match exactly use EXPECT_EQ, while derived ones go
// through a table of Figure rows with a tolerance each.
struct Figure {
  const char* name;
  float DesignRecord::*field;
  double expected;
  double tolerance;  // absolute
};

// EXPECT_NEAR does not stop the test, so one run reports every figure that is off. The name is
// printed because the compared expression reads the same for each row.
void ExpectFigures(const DesignRecord& record, std::initializer_list<Figure> figures) {
  for (const Figure& f : figures) {
    EXPECT_NEAR(record.*(f.field), f.expected, f.tolerance) << f.name;
  }
}

class WorkedExampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = vord::test_support::WorkedExampleParameters();
    ChooseTransistor(record_);
    ComputeValues(record_, shelf_);
  }

  // Steps the Q point until CentringDone holds and returns the number of steps. The test comes
  // after the step, so at least one step is made even on a record that is already centred.
  int Centre() {
    int steps = 0;
    do {
      CalculateQPoint(record_, shelf_);
      ++steps;
    } while (!CentringDone(record_));
    return steps;
  }

  values::TableShelf shelf_{VORD_TEST_DATA_FOLDER};
  DesignRecord record_;
};

TEST_F(WorkedExampleTest, Transistor) {
  EXPECT_EQ(record_.Q1, "2N5089");
  EXPECT_EQ(record_.IC, 0.001F);
  EXPECT_EQ(record_.beta, 450.0F);
  EXPECT_EQ(record_.pnp, 0.0F);
}

TEST_F(WorkedExampleTest, BiasNetwork) {
  // Figures that come out exact in single precision.
  EXPECT_EQ(record_.VE, 1.2F);
  // The figures follow from one another: 1.9 V at the base over a tenth of 1 mA gives 19000 ohm,
  // and the other 10.1 V over the same 0.1 mA gives 101000 ohm.
  EXPECT_EQ(record_.R2calc, 19000.0F);
  EXPECT_EQ(record_.R1calc, 101000.0F);
  EXPECT_EQ(record_.VCEQ, 6.0F);
  EXPECT_EQ(record_.REcalc, 1200.0F);
  EXPECT_EQ(record_.ICQ, record_.IC);
  EXPECT_EQ(record_.fc, 6.0F);
  ExpectFigures(record_, {
                             {"VB", &DesignRecord::VB, 1.9, 1e-6},
                             {"Rth", &DesignRecord::Rth, 15991.67, 0.01},
                             {"re", &DesignRecord::re, 25.0, 1e-5},
                             {"Zbase", &DesignRecord::Zbase, 11250.0, 0.01},
                             {"Zin", &DesignRecord::Zin, 6604.08, 0.01},
                             {"RCcalc", &DesignRecord::RCcalc, 4800.0, 0.001},
                             {"Zout", &DesignRecord::Zout, 827.586, 0.001},
                             {"ICQrC", &DesignRecord::ICQrC, 0.827586, 1e-6},
                             {"Vout", &DesignRecord::Vout, 3.3103, 1e-4},
                             {"AV", &DesignRecord::AV, 33.103, 1e-3},
                             {"C2calc", &DesignRecord::C2calc, 4.569e-6, 1e-9},
                             {"C1calc", &DesignRecord::C1calc, 4.013e-6, 1e-9},
                             {"RthBeta", &DesignRecord::RthBeta, 35.537, 1e-3},
                             {"C3calc", &DesignRecord::C3calc, 745.7e-6, 0.1e-6},
                         });
  // The output is more than twice the load line's swing.
  EXPECT_GT(record_.Vout, 2 * record_.ICQrC);
  EXPECT_EQ(record_.designCase, 2.0F);
  EXPECT_EQ(record_.swamped, 0.0F);
  // The 5 % table's nearest values.
  EXPECT_EQ(record_.R1, 100000.0F);
  // 19000 lies as far from 18000 as from 20000, both 5 % values, so this line pins the tie to the
  // lower one.
  EXPECT_EQ(record_.R2, 18000.0F);
  EXPECT_EQ(record_.RE, 1200.0F);
  EXPECT_EQ(record_.RC, 4700.0F);
  EXPECT_EQ(record_.tol, 5.0F);
}

TEST_F(WorkedExampleTest, Centring) {
  // The rounded values first meet when ICQrC reaches 1.5 V, at 1.8125 mA.
  EXPECT_EQ(Centre(), 813);
  ExpectFigures(record_, {
                             {"IC", &DesignRecord::IC, 0.001813, 1e-8},
                             {"VCEQ", &DesignRecord::VCEQ, 2.0976, 1e-4},
                             {"ICQrC", &DesignRecord::ICQrC, 1.5004, 1e-4},
                             {"REqcalc", &DesignRecord::REqcalc, 661.88, 0.01},
                             {"Vout", &DesignRecord::Vout, 6.0017, 1e-4},
                             {"AV", &DesignRecord::AV, 60.017, 1e-3},
                             {"re", &DesignRecord::re, 13.789, 1e-3},
                         });
  EXPECT_EQ(record_.ICQ, record_.IC);
  EXPECT_EQ(record_.REq, 680.0F);
  EXPECT_EQ(record_.designCase, 3.0F);
  EXPECT_EQ(record_.swamped, 1.0F);
  // The bias network stays as designed.
  EXPECT_EQ(record_.R1calc, 101000.0F);
  EXPECT_EQ(record_.R1, 100000.0F);
}

TEST_F(WorkedExampleTest, EveryCentringStepRoundsOnceFromItsTable) {
  // SetUp has already used this shelf, so only the difference from here on belongs to centring.
  const values::TableCounters before = shelf_.counters();
  const int steps = Centre();
  EXPECT_EQ(shelf_.counters().opens - before.opens, static_cast<std::uint64_t>(steps));
  EXPECT_EQ(shelf_.counters().closes - before.closes, static_cast<std::uint64_t>(steps));
}

TEST_F(WorkedExampleTest, SwampedEmitter) {
  Centre();
  const GainReduction reduction = ReduceGain(record_.AV, record_.Vin, record_.VCEQ, record_.ICQrC);
  EXPECT_EQ(reduction.steps, 31);
  // Kept from before the call, because the checks below compare both the sum of the two parts and
  // the record's own REq with it.
  const float REq = record_.REq;
  ASSERT_TRUE(SwampEmitter(record_, shelf_));
  ExpectFigures(record_, {
                             {"REScalc", &DesignRecord::REScalc, 14.7317, 1e-4},
                             {"IC", &DesignRecord::IC, 1.2 / 680, 1e-9},
                             {"VCEQ", &DesignRecord::VCEQ, 2.3294, 1e-4},
                             {"ICQrC", &DesignRecord::ICQrC, 1.4604, 1e-4},
                             {"Zin", &DesignRecord::Zin, 7172.04, 0.01},
                             {"Vout", &DesignRecord::Vout, 2.8638, 1e-4},
                             {"AV", &DesignRecord::AV, 28.638, 1e-3},
                         });
  // The two parts make up the centred emitter resistor: 680 - 14.7317 ohm.
  EXPECT_NEAR(record_.REbcalc, 665.2683, 1e-3);
  EXPECT_NEAR(double{record_.REScalc} + record_.REbcalc, REq, 1e-3);
  EXPECT_EQ(record_.ICQ, record_.IC);
  // 14.7 and 665 are 1 % values, finer than the 5 % series that gave 680.
  EXPECT_EQ(record_.RES, 14.7F);
  EXPECT_EQ(record_.REb, 665.0F);
  EXPECT_EQ(record_.REq, REq);
  EXPECT_EQ(record_.designCase, 3.0F);
  EXPECT_EQ(record_.swamped, 1.0F);
}

TEST_F(WorkedExampleTest, GainReductionStopsAtTheFirstOutputBelowBothLimits) {
  Centre();
  const GainReduction reduction = ReduceGain(record_.AV, record_.Vin, record_.VCEQ, record_.ICQrC);
  EXPECT_NEAR(reduction.AV, 29.017, 1e-3);
  EXPECT_NEAR(reduction.Vout, 2.9017, 1e-4);
  EXPECT_LT(reduction.Vout, 2 * record_.ICQrC);
  // One step less is a gain of 30.017, or 3.0017 V out, still not below 2 x 1.5004 = 3.0008 V.
  // Step 31 is therefore the first to pass.
  const float one_step_less = static_cast<float>(double{reduction.AV} + 1.0);
  EXPECT_GE(one_step_less * record_.Vin, 2 * record_.ICQrC);
}

TEST_F(WorkedExampleTest, Capacitors) {
  // The whole pass again from the start, as the program runs it.
  record_ = vord::test_support::WorkedExampleParameters();
  ChooseTransistor(record_);
  const Expected<EngineRun> engine = RunEngine(record_, shelf_);
  ASSERT_TRUE(engine.ok());
  EXPECT_EQ(engine->centring_steps, 813);
  // The capacitors keep the sizes of the last centring step.
  EXPECT_NEAR(record_.C1calc, 5.928e-6, 0.001e-6);
  // Sized from Zin as centring left it, about 4470 ohm. The swamped stage's 7172 ohm would give
  // only about 3.7 uF.
  EXPECT_EQ(record_.C1, 6.8e-6F);
  EXPECT_EQ(record_.C2, 4.7e-6F);
  EXPECT_EQ(record_.C3, 680e-6F);
}

}  // namespace
}  // namespace vord::design
