#include "values/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "record/design_record.h"
#include "values/table_fixture.h"

namespace vord::values {
namespace {

using design::DesignRecord;
using testing::TableFolder;

// Each resistor table stocks 1000, 2000, 3000 and 4000 plus its own mark
// (1, 5 or 10), so a result tells which table it came from.
std::vector<double> MarkedResistors(double mark) {
  return {1000 + mark, 2000 + mark, 3000 + mark, 4000 + mark};
}

class RoundingTest : public ::testing::Test {
 protected:
  RoundingTest() {
    folder_.WriteAll(MarkedResistors(1), MarkedResistors(5), MarkedResistors(10),
                     {1e-6, 2.2e-6, 4.7e-6});
  }

  static DesignRecord WithTargets(float tol) {
    DesignRecord record;
    record.tol = tol;
    record.R1calc = 4000;
    record.R2calc = 3000;
    record.REcalc = 1100;
    record.RCcalc = 2000;
    record.REqcalc = 2100;
    record.REScalc = 900;
    record.REbcalc = 3100;
    record.C1calc = 1.5e-6F;
    record.C2calc = 1.7e-6F;
    record.C3calc = 4e-6F;
    return record;
  }

  TableFolder folder_;
  TableShelf shelf_{folder_.path()};
};

struct ToleranceCase {
  float tol;
  float mark;       // of the table used
  float tol_after;  // RoundDesignResistors
};

TEST_F(RoundingTest, DesignResistorsTakeTheTableOfTheTolerance) {
  const std::vector<ToleranceCase> cases = {
      {0, 1, 1}, {2, 1, 1}, {7.5F, 1, 1}, {-5, 1, 1}, {std::nanf(""), 1, 1},
      {1, 1, 1}, {5, 5, 5}, {10, 10, 10},
  };
  for (const ToleranceCase& c : cases) {
    SCOPED_TRACE("tol " + std::to_string(c.tol));
    DesignRecord record = WithTargets(c.tol);
    RoundDesignResistors(record, shelf_);
    EXPECT_EQ(record.R1, 4000 + c.mark);
    EXPECT_EQ(record.R2, 3000 + c.mark);
    EXPECT_EQ(record.RE, 1000 + c.mark);
    EXPECT_EQ(record.RC, 2000 + c.mark);
    EXPECT_EQ(record.tol, c.tol_after);

    // The centring steps of the same design read the tolerance as left.
    RoundQPointEmitter(record, shelf_);
    EXPECT_EQ(record.REq, 2000 + c.mark);
  }
}

TEST_F(RoundingTest, QPointEmitterTakesTheOneTableForAnUnstockedTolerance) {
  DesignRecord record = WithTargets(7.5F);
  RoundQPointEmitter(record, shelf_);
  EXPECT_EQ(record.REq, 2001);
  EXPECT_EQ(record.tol, 7.5F);
}

TEST_F(RoundingTest, SwampedEmitterAlwaysTakesOnePercent) {
  for (const float tol : {1.0F, 5.0F, 10.0F}) {
    SCOPED_TRACE("tol " + std::to_string(tol));
    DesignRecord record = WithTargets(tol);
    RoundSwampedEmitter(record, shelf_);
    EXPECT_EQ(record.RES, 1001);
    EXPECT_EQ(record.REb, 3001);
    EXPECT_EQ(record.tol, tol);
  }
}

TEST_F(RoundingTest, CapacitorsComeFromTheCapacitorTableWhateverTheTolerance) {
  for (const float tol : {0.0F, 1.0F, 5.0F, 10.0F}) {
    SCOPED_TRACE("tol " + std::to_string(tol));
    DesignRecord record = WithTargets(tol);
    SelectCapacitors(record, shelf_);
    EXPECT_EQ(record.C1, 1e-6F);
    EXPECT_EQ(record.C2, 2.2e-6F);
    EXPECT_EQ(record.C3, 4.7e-6F);
  }
}

// Every operation opens one table and has closed it when it returns.
TEST_F(RoundingTest, EachOperationClosesItsTableBeforeReturning) {
  using Operation = void (*)(DesignRecord&, TableShelf&);
  for (const Operation operation :
       {&RoundDesignResistors, &RoundQPointEmitter, &RoundSwampedEmitter, &SelectCapacitors}) {
    for (const bool preload : {false, true}) {
      TableShelf shelf(folder_.path());
      if (preload) {
        ASSERT_TRUE(shelf.Preload());
      }
      DesignRecord record = WithTargets(5);
      operation(record, shelf);
      EXPECT_EQ(shelf.counters().opens, 1U);
      EXPECT_EQ(shelf.counters().closes, 1U);
      EXPECT_GT(shelf.counters().reads, 0U);
    }
  }
}

TEST_F(RoundingTest, RestartPendingOpensNothingAndChangesNothing) {
  DesignRecord record = WithTargets(2);
  record.restart = design::kRestartPending;
  const float kUntouched = 12345;
  for (float* field : {&record.R1, &record.R2, &record.RE, &record.RC, &record.REq, &record.RES,
                       &record.REb, &record.C1, &record.C2, &record.C3}) {
    *field = kUntouched;
  }
  RoundDesignResistors(record, shelf_);
  RoundQPointEmitter(record, shelf_);
  RoundSwampedEmitter(record, shelf_);
  SelectCapacitors(record, shelf_);

  EXPECT_EQ(shelf_.counters().opens, 0U);
  EXPECT_EQ(shelf_.counters().reads, 0U);
  EXPECT_EQ(record.tol, 2);
  for (const float field : {record.R1, record.R2, record.RE, record.RC, record.REq, record.RES,
                            record.REb, record.C1, record.C2, record.C3}) {
    EXPECT_EQ(field, kUntouched);
  }
}

TEST(Rounding, MissingTableLeavesTheCalculatedValues) {
  TableFolder folder;
  TableShelf shelf(folder.path());
  DesignRecord record;
  record.R1calc = 4321;
  record.C1calc = 3.3e-6F;
  RoundDesignResistors(record, shelf);
  SelectCapacitors(record, shelf);
  EXPECT_EQ(record.R1, 4321);
  EXPECT_EQ(record.C1, 3.3e-6F);
  EXPECT_EQ(shelf.counters().closes, 0U);
}

}  // namespace
}  // namespace vord::values
