/*
 * Checks the four operations that round a design's calculated part values to the values stocked in
 * table files. The fixture writes small tables into a temporary folder; the tests fill a
 * DesignRecord with targets and run operations on it with a TableShelf over such a folder. Results
 * come back in the record, while the shelf keeps the counters and the reason for a failure. A
 * failure also sets the record's restart flag, and with that flag set the operations leave both
 * record and shelf alone.
 */
#include "values/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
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
    // shelf_ already exists when this body runs, over a folder still empty. That works because a
    // shelf that is not preloaded reads a table's file only when the table is opened.
    folder_.WriteAll(MarkedResistors(1), MarkedResistors(5), MarkedResistors(10),
                     {1e-6, 2.2e-6, 4.7e-6});
  }

  static DesignRecord WithTargets(float tol) {
    // Every resistor target lies inside all three tables, so no test fails on range unless it
    // moves one: 1100 is above the highest first value, 1010, and 4000 is below the lowest last
    // value, 4001.
    DesignRecord record;
    record.tol = tol;
    record.R1calc = 4000;
    record.R2calc = 3000;
    record.REcalc = 1100;
    record.RCcalc = 2000;
    record.REqcalc = 2100;
    record.REScalc = 1100;
    record.REbcalc = 3100;
    // Halfway between 1e-6 and 2.2e-6 is 1.6e-6, so 1.5e-6 must go down and 1.7e-6 up. 4e-6 lies
    // past 3.45e-6 and goes up to 4.7e-6.
    record.C1calc = 1.5e-6F;
    record.C2calc = 1.7e-6F;
    record.C3calc = 4e-6F;
    return record;
  }

  // Must stay declared before shelf_, whose initializer calls folder_.path(); members are built in
  // the order of their declaration.
  TableFolder folder_;
  TableShelf shelf_{folder_.path()};
};

struct ToleranceCase {
  float tol;
  float mark;       // of the table used
  float tol_after;  // RoundDesignResistors
};

// A tolerance without a table falls back to the 1 percent table, and RoundDesignResistors then
// stores that 1 in the record. With tol 7.5, R1 becomes 4001 and tol ends as 1; with tol 5, R1
// becomes 4005 and tol stays 5.
TEST_F(RoundingTest, DesignResistorsTakeTheTableOfTheTolerance) {
  // NaN equals no number, so it has to reach the fallback without matching a case, and -5 must not
  // be taken for 5.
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

// The same fallback as in RoundDesignResistors, but here tol stays 7.5. The operation runs alone
// because the other one would already have set tol to 1.
TEST_F(RoundingTest, QPointEmitterTakesTheOneTableForAnUnstockedTolerance) {
  DesignRecord record = WithTargets(7.5F);
  RoundQPointEmitter(record, shelf_);
  EXPECT_EQ(record.REq, 2001);
  EXPECT_EQ(record.tol, 7.5F);
}

// RES and REb do not follow the tolerance: with tol 5 the target 1100 still gives 1001, not 1005.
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
    // The record holds floats and the table doubles, so the expected values are float literals;
    // the double 1e-6 would not compare equal.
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
      // A shelf for each combination starts its counters at zero. Preload adds nothing to opens or
      // closes, so both ways must give the same counts.
      TableShelf shelf(folder_.path());
      if (preload) {
        ASSERT_TRUE(shelf.Preload());
      }
      DesignRecord record = WithTargets(5);
      operation(record, shelf);
      // One open serves all parts of an operation: RoundDesignResistors rounds four values with it
      // and SelectCapacitors three.
      EXPECT_EQ(shelf.counters().opens, 1U);
      EXPECT_EQ(shelf.counters().closes, 1U);
      EXPECT_GT(shelf.counters().reads, 0U);
    }
  }
}

TEST_F(RoundingTest, RestartPendingOpensNothingAndChangesNothing) {
  // Tolerance 2 has no table, so a RoundDesignResistors that went ahead would change it to 1.
  // Finding 2 at the end shows that the flag is tested before the tolerance is settled.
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

// A table that cannot give a value abandons the design: the shelf keeps why,
// the restart flag makes every later stage do nothing, and no result takes a
// value that was not rounded.
struct FailureCase {
  std::string name;
  // Runs before the shelf is built; `none` serves the cases whose fault lies in a target.
  std::function<void(const TableFolder&)> change;
  // Moves one target out of the table's range; `keep` leaves those of WithTargets.
  std::function<void(DesignRecord&)> targets;
  void (*operation)(DesignRecord&, TableShelf&);
  float DesignRecord::*result;  // of the part that failed: left as it was
  std::string failure;
};

TEST_F(RoundingTest, ATableThatCannotGiveAValueAbandonsTheDesign) {
  using R = DesignRecord;
  const auto none = [](const TableFolder&) {};
  const auto keep = [](DesignRecord&) {};
  const auto missing = [](const TableFolder& f) {
    std::filesystem::remove(f.PathOf(TableId::kResistors5));
  };
  const auto unsorted = [](const TableFolder& f) {
    // RES needs 1100, which lies between the first two records, ahead of the disorder at record 3.
    // It must still stay unrounded, so the table has to be judged before the first lookup.
    f.Write(TableId::kResistors1, {1001, 3001, 2001, 4001});
  };
  const auto nan = [](const TableFolder& f) {
    f.Write(TableId::kCapacitors, {1e-6, std::nan(""), 4.7e-6});
  };
  const auto grown = [](const TableFolder& f) {
    // The new size is a whole number of 8-byte records, so the message must name the size itself
    // and not a cut record.
    std::filesystem::resize_file(f.PathOf(TableId::kResistors5), std::uintmax_t{1} << 30U);
  };
  // In the last three cases the tables are good and a target falls outside. 4005.5 is only 0.5
  // above the last value and is still refused, not rounded down to 4005.
  const std::vector<FailureCase> cases = {
      {"missing", missing, keep, &RoundDesignResistors, &R::R1,
       "The standard-value table 5RESARY.DAT cannot be used. It is missing."},
      {"unsorted", unsorted, keep, &RoundSwampedEmitter, &R::RES,
       "The standard-value table 1RESARY.DAT cannot be used. It is not in ascending order at "
       "record 3."},
      {"a NaN", nan, keep, &SelectCapacitors, &R::C1,
       "The standard-value table CAPTRARY.DAT cannot be used. It holds a value that is not a "
       "finite number at record 2."},
      {"grown past any table", grown, keep, &RoundQPointEmitter, &R::REq,
       "The standard-value table 5RESARY.DAT cannot be used. It has 1073741824 bytes, far more "
       "than any table holds."},
      {"a resistor above the last", none, [](R& r) { r.RCcalc = 4005.5F; }, &RoundDesignResistors,
       &R::RC,
       "RC needs 4005.5 ohms, beyond the table 5RESARY.DAT. The table holds 1005 to 4005 ohms."},
      {"a resistor below the first", none, [](R& r) { r.REbcalc = 1000; }, &RoundSwampedEmitter,
       &R::REb,
       "REb needs 1000 ohms, beyond the table 1RESARY.DAT. The table holds 1001 to 4001 ohms."},
      {"a capacitor above the last", none, [](R& r) { r.C2calc = 5e-6F; }, &SelectCapacitors,
       &R::C2,
       "C2 needs 5e-06 farads, beyond the table CAPTRARY.DAT. The table holds 1e-06 to 4.7e-06 "
       "farads."},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TableFolder folder;
    folder.WriteAll(MarkedResistors(1), MarkedResistors(5), MarkedResistors(10),
                    {1e-6, 2.2e-6, 4.7e-6});
    c.change(folder);
    TableShelf shelf(folder.path());
    // Tolerance 5 leads to 5RESARY.DAT, except in RoundSwampedEmitter, whose cases therefore
    // concern 1RESARY.DAT.
    DesignRecord record = WithTargets(5);
    c.targets(record);
    c.operation(record, shelf);
    // Has to stop the test when it fails, since the next line dereferences the optional.
    ASSERT_TRUE(shelf.failure().has_value());
    EXPECT_EQ(FailureText(*shelf.failure()), c.failure);
    EXPECT_TRUE(design::RestartPending(record));
    // WithTargets sets no result field, so 0 is what the record started with.
    EXPECT_EQ(record.*(c.result), 0) << "a result that was not rounded";
    // TakeFailure hands the failure over and clears it, so the shelf reports none afterwards.
    EXPECT_EQ(shelf.TakeFailure().has_value(), true);
    EXPECT_FALSE(shelf.failure().has_value());
  }
}

// The two ends differ. A target equal to the last value is still in range, and a capacitor below
// the first takes the first, where a resistor below the first is a failure.
TEST_F(RoundingTest, AtTheLastValueAndBelowTheFirstCapacitor) {
  DesignRecord record = WithTargets(5);
  record.REqcalc = 4005;
  record.C3calc = 1e-9F;
  RoundQPointEmitter(record, shelf_);
  SelectCapacitors(record, shelf_);
  EXPECT_FALSE(shelf_.failure().has_value());
  EXPECT_EQ(record.REq, 4005);  // the last value stocked
  EXPECT_EQ(record.C3, 1e-6F);  // a larger capacitor than asked for: the smallest
}

// A table replaced between two roundings of one design is read and checked
// afresh by the second.
TEST_F(RoundingTest, ATableChangedBetweenRoundingsIsCheckedAgain) {
  DesignRecord record = WithTargets(5);
  RoundDesignResistors(record, shelf_);
  ASSERT_FALSE(shelf_.failure().has_value());
  // 1500 after 2005 breaks the order at record 3. The target 2100 is unchanged, so only the new
  // file contents can make the second rounding fail.
  folder_.Write(TableId::kResistors5, {1005, 2005, 1500});
  RoundQPointEmitter(record, shelf_);
  ASSERT_TRUE(shelf_.failure().has_value());
  EXPECT_EQ(shelf_.failure()->table, TableId::kResistors5);
  EXPECT_EQ(shelf_.failure()->detail, "It is not in ascending order at record 3.");
}

}  // namespace
}  // namespace vord::values
