/*
 * Checks how a StandardValueTable opens a table through a TableShelf and serves its records by
 * number, either from a file read at the open or from bytes the shelf preloaded. Records count
 * from 1, and a number without a record gives an empty optional. The shelf counts opens, reads,
 * closes and file reads for the tables opened on it, which lets the tests tell the two sources
 * apart. Preloading and opening judge neither the order nor the values of a table.
 */
#include "values/standard_value_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "values/table_fixture.h"

namespace vord::values {
namespace {

using testing::TableFolder;

TEST(StandardValueTable, DecodesLittleEndianWhateverTheHost) {
  // 1.0 is 0x3FF0000000000000; -2.5 is 0xC004000000000000.
  TableFolder folder;
  // Written byte by byte and not through EncodeTable, so that an encoder and a decoder with the
  // same wrong order could not agree with each other. The lowest byte comes first, which puts F0
  // 3F at the end of 1.0.
  folder.WriteBytes(TableId::kResistors1, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F,  //
                                           0, 0, 0, 0, 0, 0, 0x04, 0xC0});
  TableShelf shelf(folder.path());
  StandardValueTable table(shelf, TableId::kResistors1);
  EXPECT_EQ(table.valueAt(1), 1.0);
  EXPECT_EQ(table.valueAt(2), -2.5);
}

// None of these values is exact in binary, so a detour through float would change them and fail
// the exact comparison: 0.1 would come back as about 0.1000000015.
TEST(StandardValueTable, ReadsInFullDoublePrecision) {
  TableFolder folder;
  folder.Write(TableId::kResistors1, {0.1, 4.7e-6, 1.0 / 3.0});
  TableShelf shelf(folder.path());
  StandardValueTable table(shelf, TableId::kResistors1);
  EXPECT_EQ(table.valueAt(1), 0.1);
  EXPECT_EQ(table.valueAt(2), 4.7e-6);
  EXPECT_EQ(table.valueAt(3), 1.0 / 3.0);
}

// The position in `expected` is the record number. Entry 0 is therefore empty in every case, and
// the last entry asks for the record just past the end.
struct LayoutCase {
  std::string name;
  TableId id;
  std::vector<std::uint8_t> bytes;
  std::vector<std::optional<double>> expected;  // records 0 to n + 1
};

// Record k of an 8-byte table starts at 8(k - 1), of the capacitor table at
// 12(k - 1); a record exists only when its 8 value bytes lie in the file.
TEST(StandardValueTable, RecordsBeginAtTheirOffsetsOnDiskAndInMemory) {
  // Three records of 12 bytes make 36, with each value in the first 8 bytes of its record. The
  // nonzero filler makes a read from a wrong offset show up.
  std::vector<std::uint8_t> capacitors = EncodeTable({1e-6, 2.2e-6, 4.7e-6}, 12, 0xAA);
  std::vector<std::uint8_t> capacitors_cut = capacitors;
  // Leaves 32 bytes. Record 3 starts at 24 and its value ends at 32, so it still exists.
  capacitors_cut.resize(capacitors.size() - 4);
  std::vector<std::uint8_t> capacitors_short = capacitors;
  // Leaves 31 bytes, one too few for the value of record 3, so the table ends at record 2.
  capacitors_short.resize(capacitors.size() - 5);
  std::vector<std::uint8_t> resistors_short = EncodeTable({100, 120, 150}, 8);
  // Leaves 23 bytes, while record 3 would need bytes 16 to 23, the last of which is gone.
  resistors_short.resize(resistors_short.size() - 1);

  const std::vector<LayoutCase> cases = {
      {"resistors",
       TableId::kResistors5,
       EncodeTable({100, 120, 150}, 8),
       {std::nullopt, 100, 120, 150, std::nullopt}},
      {"resistors, last value short",
       TableId::kResistors5,
       resistors_short,
       {std::nullopt, 100, 120, std::nullopt}},
      {"capacitors",
       TableId::kCapacitors,
       capacitors,
       {std::nullopt, 1e-6, 2.2e-6, 4.7e-6, std::nullopt}},
      {"capacitors, last tail missing",
       TableId::kCapacitors,
       capacitors_cut,
       {std::nullopt, 1e-6, 2.2e-6, 4.7e-6, std::nullopt}},
      {"capacitors, last value short",
       TableId::kCapacitors,
       capacitors_short,
       {std::nullopt, 1e-6, 2.2e-6, std::nullopt}},
      {"empty", TableId::kResistors10, {}, {std::nullopt, std::nullopt}},
  };
  for (const LayoutCase& c : cases) {
    for (const bool preload : {false, true}) {
      SCOPED_TRACE(c.name + (preload ? ", preloaded" : ", from disk"));
      TableFolder folder;
      // Preload needs all four files, so the other three are written too; the next line replaces
      // the one under test.
      folder.WriteAll({1, 2}, {1, 2}, {1, 2}, {1, 2});
      folder.WriteBytes(c.id, c.bytes);
      TableShelf shelf(folder.path());
      if (preload) {
        // Must succeed even for the cut and empty files, because preloading only reads.
        const Status loaded = shelf.Preload();
        ASSERT_TRUE(loaded) << loaded.error();
      }
      StandardValueTable table(shelf, c.id);
      ASSERT_TRUE(table.is_open());
      EXPECT_EQ(table.valueAt(-1), std::nullopt);
      for (std::size_t k = 0; k < c.expected.size(); ++k) {
        EXPECT_EQ(table.valueAt(static_cast<std::int64_t>(k)), c.expected[k]) << "record " << k;
      }
      // The offset 8(k - 1) would overflow a 64-bit integer here, so the record number has to be
      // checked before it is multiplied.
      EXPECT_EQ(table.valueAt(INT64_MAX), std::nullopt);
    }
  }
}

TEST(StandardValueTable, PreloadReadsTheFilesOnce) {
  TableFolder folder;
  folder.WriteAll({1, 2}, {5, 6}, {10, 11}, {1e-6, 2e-6});
  TableShelf shelf(folder.path());
  const Status loaded = shelf.Preload();
  ASSERT_TRUE(loaded) << loaded.error();
  // With the folder gone, only bytes held by the shelf can answer below. The destructor of
  // TableFolder passes an error_code, so it does not throw over the missing folder.
  std::filesystem::remove_all(folder.path());

  StandardValueTable table(shelf, TableId::kResistors5);
  ASSERT_TRUE(table.is_open());
  EXPECT_EQ(table.valueAt(2), 6.0);
  StandardValueTable capacitors(shelf, TableId::kCapacitors);
  EXPECT_EQ(capacitors.valueAt(1), 1e-6);
}

// One missing file fails the whole preload, even with three good ones. The error has no program
// name in front, unlike the messages of CheckTables.
TEST(StandardValueTable, PreloadFailsOnAMissingFile) {
  TableFolder folder;
  folder.Write(TableId::kCapacitors, {1e-6, 2e-6});
  folder.Write(TableId::kResistors1, {1, 2});
  folder.Write(TableId::kResistors10, {1, 2});
  TableShelf shelf(folder.path());
  const Status loaded = shelf.Preload();
  ASSERT_FALSE(loaded);
  EXPECT_FALSE(shelf.preloaded());
  EXPECT_EQ(loaded.error(), "standard-value table 5RESARY.DAT (" +
                                (folder.path() / "5RESARY.DAT").string() + ") cannot be read");
}

TEST(StandardValueTable, MissingFileStaysClosedAndReadsNothing) {
  TableFolder folder;
  TableShelf shelf(folder.path());
  StandardValueTable table(shelf, TableId::kResistors1);
  EXPECT_FALSE(table.is_open());
  EXPECT_EQ(table.valueAt(1), std::nullopt);
  // Closing a table that never opened is allowed and is not counted.
  table.close();
  EXPECT_EQ(shelf.counters().reads, 0U);
  EXPECT_EQ(shelf.counters().closes, 0U);
}

TEST(StandardValueTable, CountsOpensReadsAndClosesEitherWay) {
  for (const bool preload : {false, true}) {
    SCOPED_TRACE(preload ? "preloaded" : "from disk");
    TableFolder folder;
    folder.WriteAll({1, 2}, {5, 6}, {10, 11}, {1e-6, 2e-6});
    TableShelf shelf(folder.path());
    if (preload) {
      ASSERT_TRUE(shelf.Preload());
    }
    {
      StandardValueTable table(shelf, TableId::kResistors10);
      table.valueAt(1);
      // Record 3 does not exist in a table of two, yet the attempt counts as a read.
      table.valueAt(3);
      table.close();
      // The second close has no effect: this table adds one close, and the one below adds the
      // other from its destructor.
      table.close();
    }
    { StandardValueTable closed_by_going(shelf, TableId::kCapacitors); }
    EXPECT_EQ(shelf.counters().opens, 2U);
    EXPECT_EQ(shelf.counters().reads, 2U);
    EXPECT_EQ(shelf.counters().closes, 2U);
    // Each open from disk reads its file once. The reads done by Preload itself are not in this
    // counter.
    EXPECT_EQ(shelf.counters().file_reads, preload ? 0U : 2U);
  }
}

// An open table holds the bytes it read when it was opened: what happens to
// the file afterwards does not reach the records it serves.
TEST(StandardValueTable, ServesTheBytesReadAtItsOpen) {
  TableFolder folder;
  folder.Write(TableId::kResistors5, {100, 120, 150});
  TableShelf shelf(folder.path());
  StandardValueTable table(shelf, TableId::kResistors5);
  folder.Write(TableId::kResistors5, {1, 2});
  EXPECT_EQ(table.valueAt(1), 100.0);
  EXPECT_EQ(table.valueAt(3), 150.0);
  EXPECT_EQ(shelf.counters().file_reads, 1U);
}

// A file over kMaxTableBytes is no table: opened from disk it holds no
// records, and the preload refuses it. One at the limit is read whole.
TEST(StandardValueTable, HoldsNoRecordsOfAFileOverTheLimit) {
  // The limit is 1048576 bytes, which gives 131072 records of 8 bytes. Record k holds the value k,
  // so reading the last one shows that nothing was cut off.
  constexpr auto kRecordsAtLimit = static_cast<std::size_t>(kMaxTableBytes / 8);
  std::vector<double> values(kRecordsAtLimit);
  for (std::size_t i = 0; i < kRecordsAtLimit; ++i) values[i] = static_cast<double>(i + 1);
  TableFolder folder;
  folder.WriteAll({1, 2}, {1, 2}, {1, 2}, {1, 2});
  folder.Write(TableId::kResistors1, values);
  {
    TableShelf shelf(folder.path());
    StandardValueTable table(shelf, TableId::kResistors1);
    EXPECT_EQ(table.valueAt(static_cast<std::int64_t>(kRecordsAtLimit)),
              static_cast<double>(kRecordsAtLimit));
    EXPECT_TRUE(shelf.Preload());
  }
  values.push_back(static_cast<double>(kRecordsAtLimit + 1));
  folder.Write(TableId::kResistors1, values);
  // A new shelf is needed, since the one above was preloaded with the smaller file.
  TableShelf shelf(folder.path());
  StandardValueTable table(shelf, TableId::kResistors1);
  // Too large a file still counts as open; it differs from a missing one, which stays closed.
  EXPECT_TRUE(table.is_open());
  EXPECT_EQ(table.valueAt(1), std::nullopt);
  EXPECT_FALSE(shelf.Preload());
}

// Only joins names to the folder, so the folder need not exist.
TEST(TableShelf, MapsEachTableIntoTheDataFolder) {
  const TableShelf shelf("/opt/vord/ZARNO");
  EXPECT_EQ(shelf.HostPath(TableId::kCapacitors), "/opt/vord/ZARNO/CAPTRARY.DAT");
  EXPECT_EQ(shelf.HostPath(TableId::kResistors1), "/opt/vord/ZARNO/1RESARY.DAT");
  EXPECT_EQ(shelf.HostPath(TableId::kResistors5), "/opt/vord/ZARNO/5RESARY.DAT");
  EXPECT_EQ(shelf.HostPath(TableId::kResistors10), "/opt/vord/ZARNO/10RESARY.DAT");
}

}  // namespace
}  // namespace vord::values
