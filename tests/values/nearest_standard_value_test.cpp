#include "values/nearest_standard_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "values/table_fixture.h"

namespace vord::values {
namespace {

using testing::TableFolder;

struct Case {
  float target;
  float expected;
};

struct TableCases {
  std::string name;
  TableId id;
  std::vector<double> values;
  std::vector<Case> cases;
};

// 0.5 - 2^-25 is a single: 1.5 lies 1 + 2^-25 above it and exactly 1 below
// 2.5; in single precision both distances are 1.
constexpr double kJustBelowHalf = 0.5 - 0x1p-25;

const std::vector<TableCases>& AllTableCases() {
  static const std::vector<TableCases> cases = {
      {"three resistors",
       TableId::kResistors5,
       {100, 120, 150},
       {{100, 100},
        {110, 100},
        {111, 120},
        {109, 100},
        {120, 120},
        {149, 150},
        {99, 100},
        {0, 100},
        {150, 150},
        {151, 150},
        {1e9F, 150}}},
      {"equal neighbours",
       TableId::kResistors1,
       {100, 100, 120},
       {{100, 100}, {110, 100}, {121, 120}}},
      {"capacitors",
       TableId::kCapacitors,
       {1e-6, 2.2e-6, 4.7e-6},
       {{1.5e-6F, 1e-6F},
        {1.7e-6F, 2.2e-6F},
        {2.2e-6F, 2.2e-6F},
        {1e-7F, 1e-6F},
        {1e-3F, 4.7e-6F}}},
      // 0.9999999999 is taken as the single 1.0, halfway between 1 and 3
      // from 2: the lower one, although in double precision 3 is nearer.
      {"values taken in single precision", TableId::kResistors10, {0.9999999999, 3.0}, {{2, 1}}},
      {"distances compared in single precision",
       TableId::kResistors10,
       {kJustBelowHalf, 2.5},
       {{1.5F, static_cast<float>(kJustBelowHalf)}}},
  };
  return cases;
}

// Every case through both ways of serving a table: from disk and preloaded.
TEST(NearestStandardValue, TablesOfCases) {
  for (const TableCases& table_cases : AllTableCases()) {
    for (const bool preload : {false, true}) {
      SCOPED_TRACE(table_cases.name + (preload ? ", preloaded" : ", from disk"));
      TableFolder folder;
      folder.WriteAll({1, 2}, {1, 2}, {1, 2}, {1, 2});
      folder.Write(table_cases.id, table_cases.values);
      TableShelf shelf(folder.path());
      if (preload) {
        const Status loaded = shelf.Preload();
        ASSERT_TRUE(loaded) << loaded.error();
      }
      StandardValueTable table(shelf, table_cases.id);
      ASSERT_TRUE(table.is_open());
      for (const Case& c : table_cases.cases) {
        EXPECT_EQ(NearestStandardValue(table, c.target), c.expected) << "target " << c.target;
      }
    }
  }
}

TEST(NearestStandardValue, CapacitorRecordTailsHaveNoEffect) {
  const std::vector<double> values = {1e-6, 2.2e-6, 4.7e-6};
  const std::vector<float> targets = {1e-7F,    1e-6F,    1.5e-6F, 1.7e-6F, 2.2e-6F,
                                      3.45e-6F, 3.46e-6F, 4.7e-6F, 1.0F};
  TableFolder plain;
  plain.Write(TableId::kCapacitors, values, 0x00);
  TableShelf plain_shelf(plain.path());
  StandardValueTable plain_table(plain_shelf, TableId::kCapacitors);

  // Tails of 0xFF that would read as NaN, and a file whose last record ends
  // right after its value.
  TableFolder filled;
  filled.Write(TableId::kCapacitors, values, 0xFF);
  TableFolder cut;
  std::vector<std::uint8_t> cut_bytes = EncodeTable(values, 12);
  cut_bytes.resize(cut_bytes.size() - 4);
  cut.WriteBytes(TableId::kCapacitors, cut_bytes);

  for (const TableFolder* folder : {&filled, &cut}) {
    TableShelf shelf(folder->path());
    StandardValueTable table(shelf, TableId::kCapacitors);
    ASSERT_TRUE(table.is_open());
    for (const float target : targets) {
      EXPECT_EQ(NearestStandardValue(table, target), NearestStandardValue(plain_table, target))
          << "target " << target;
    }
  }
}

TEST(NearestStandardValue, ScanStopsAtTheEndOfATruncatedFile) {
  // A final fragment shorter than a value is not a record.
  TableFolder folder;
  std::vector<std::uint8_t> bytes = EncodeTable({100, 120, 1000}, 8);
  bytes.resize(bytes.size() - 3);
  folder.WriteBytes(TableId::kResistors1, bytes);
  TableShelf shelf(folder.path());
  StandardValueTable table(shelf, TableId::kResistors1);
  EXPECT_EQ(NearestStandardValue(table, 500), 120);
}

TEST(NearestStandardValue, TableWithoutValuesGivesTheTarget) {
  TableFolder folder;
  folder.WriteBytes(TableId::kResistors1, {});
  TableShelf shelf(folder.path());
  StandardValueTable empty(shelf, TableId::kResistors1);
  EXPECT_EQ(NearestStandardValue(empty, 470), 470);
  StandardValueTable missing(shelf, TableId::kResistors5);
  EXPECT_FALSE(missing.is_open());
  EXPECT_EQ(NearestStandardValue(missing, 470), 470);
  StandardValueTable unopened;
  EXPECT_EQ(NearestStandardValue(unopened, 470), 470);
}

TEST(NearestStandardValue, NaNTargetEndsAtTheLastValue) {
  TableFolder folder;
  folder.Write(TableId::kResistors1, {100, 120, 150});
  TableShelf shelf(folder.path());
  StandardValueTable table(shelf, TableId::kResistors1);
  EXPECT_EQ(NearestStandardValue(table, std::nanf("")), 150);
}

}  // namespace
}  // namespace vord::values
