/*
 * Checks how table files are judged fit for use. CheckTables goes over the four files in a shelf's
 * folder, CheckPreloadedTables over the bytes a shelf has already read, and CheckTable over one
 * file at a given path. A failed check carries a single message made of the caller's name, the
 * table's file name and path, and what is wrong. The damage tests write a good set, spoil one
 * table and compare that message whole. The last two tests turn to the tables in
 * VORD_TEST_DATA_FOLDER and try their ends and a sample of their values.
 */
#include "values/table_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "values/nearest_standard_value.h"
#include "values/table_fixture.h"

namespace vord::values {
namespace {

using testing::TableFolder;

const std::vector<double> kResistors = {100, 120, 150, 180};
const std::vector<double> kCapacitors = {1e-6, 2.2e-6, 4.7e-6};

void WriteGoodTables(const TableFolder& folder) {
  folder.WriteAll(kResistors, kResistors, kResistors, kCapacitors);
}

// The check's message, or nothing when it passed.
std::optional<std::string> Problem(const Status& fit) {
  // Turning the Status into an optional lets a failed expectation print the message found, and
  // lets std::nullopt stand for a pass.
  if (fit) return std::nullopt;
  return fit.error();
}

std::string Message(const TableFolder& folder, TableId id, const std::string& what) {
  // "vord" is the name the checks use when the caller gives none. The bracket holds the full path,
  // so the text depends on the temporary folder of the test.
  return "vord: standard-value table " + std::string(FileNameOf(id)) + " (" +
         folder.PathOf(id).string() + ") " + what;
}

TEST(CheckTables, AcceptsWellFormedTables) {
  TableFolder folder;
  WriteGoodTables(folder);
  EXPECT_EQ(Problem(CheckTables(TableShelf(folder.path()))), std::nullopt);
}

TEST(CheckTables, AcceptsEqualNeighboursAndACapacitorFileWithoutItsLastTail) {
  TableFolder folder;
  WriteGoodTables(folder);
  // Ascending order allows equal neighbours, so only a value lower than the one before it is
  // damage.
  folder.Write(TableId::kResistors5, {100, 100, 120, 120});
  // The two records take 24 bytes, and 20 remain after the cut: 12 for the first and 8 for the
  // value of the second. The filler 0xFF would decode as NaN if it were taken for a value.
  std::vector<std::uint8_t> capacitors = EncodeTable({1e-12, 1e-12}, 12, 0xFF);
  capacitors.resize(capacitors.size() - 4);
  folder.WriteBytes(TableId::kCapacitors, capacitors);
  EXPECT_EQ(Problem(CheckTables(TableShelf(folder.path()))), std::nullopt);
}

// `damage` is given the table's id so that one helper can serve any table, and `what` is only the
// end of the message, after the path.
struct DamageCase {
  std::string name;
  TableId id;
  std::function<void(const TableFolder&, TableId)> damage;
  std::string what;
};

std::function<void(const TableFolder&, TableId)> Holding(std::vector<double> values) {
  // Captures the values by copy, because the returned function is called after the parameter is
  // gone.
  return [values](const TableFolder& folder, TableId id) { folder.Write(id, values); };
}

std::function<void(const TableFolder&, TableId)> OfBytes(std::size_t size_bytes) {
  return [size_bytes](const TableFolder& folder, TableId id) {
    // Five records make 60 bytes, of which the first size_bytes are kept. They are laid out for
    // capacitors even when the file is a resistor table, which does not matter where the size
    // alone is reported.
    std::vector<std::uint8_t> bytes = EncodeTable({1, 2, 3, 4, 5}, 12);
    bytes.resize(size_bytes);
    folder.WriteBytes(id, bytes);
  };
}

// One damage per case, each in an otherwise good set of tables.
TEST(CheckTables, NamesTheFirstDamageOfEachKind) {
  // Neither value can be left to the order check: comparisons with NaN are false, and an infinity
  // in last place is in ascending order.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // A capacitor file may end after a full record or after the 8 value bytes of its last one. So 28
  // and 30 bytes, which leave 4 and 6 after two records, are refused, while 8 bytes count as one
  // record and fail for being only one. 1e300 is finite as a double but above the largest float,
  // about 3.4e38, and 1e-50 is below the smallest, about 1.4e-45.
  const std::vector<DamageCase> cases = {
      {"missing", TableId::kResistors10,
       [](const TableFolder& folder, TableId id) { std::filesystem::remove(folder.PathOf(id)); },
       "is missing"},
      {"a folder in its place", TableId::kResistors1,
       [](const TableFolder& folder, TableId id) {
         // The good file has to go first, since a directory cannot be created where a file stands.
         std::filesystem::remove(folder.PathOf(id));
         std::filesystem::create_directory(folder.PathOf(id));
       },
       "is not a regular file"},
      {"empty", TableId::kCapacitors, OfBytes(0), "is empty"},
      {"shorter than a value", TableId::kResistors1, OfBytes(5),
       "has 5 bytes, not a whole number of 8-byte records"},
      {"odd resistor size", TableId::kResistors5, OfBytes(27),
       "has 27 bytes, not a whole number of 8-byte records"},
      {"odd capacitor size", TableId::kCapacitors, OfBytes(28),
       "has 28 bytes, not a whole number of 12-byte records"},
      {"capacitor record cut inside its value", TableId::kCapacitors, OfBytes(30),
       "has 30 bytes, not a whole number of 12-byte records"},
      {"single resistor", TableId::kResistors1, Holding({100}),
       "holds only one record; at least two are needed"},
      {"single capacitor", TableId::kCapacitors, Holding({1e-6}),
       "holds only one record; at least two are needed"},
      {"single capacitor without its tail", TableId::kCapacitors, OfBytes(8),
       "holds only one record; at least two are needed"},
      {"not ascending", TableId::kResistors5, Holding({100, 120, 110, 150}),
       "is not in ascending order at record 3"},
      {"a NaN", TableId::kResistors1, Holding({100, nan, 150}),
       "holds a value that is not a finite number at record 2"},
      {"an infinity", TableId::kCapacitors, Holding({1e-6, 2e-6, infinity}),
       "holds a value that is not a finite number at record 3"},
      {"a zero", TableId::kResistors10, Holding({0, 100, 150}),
       "holds a value that is not positive at record 1"},
      {"a negative value", TableId::kResistors10, Holding({-100, 100, 150}),
       "holds a value that is not positive at record 1"},
      {"too large for a single", TableId::kResistors1, Holding({100, 1e300}),
       "holds a value outside the single-precision range at record 2"},
      {"too small for a single", TableId::kCapacitors, Holding({1e-50, 1e-6}),
       "holds a value outside the single-precision range at record 1"},
      // Whole records all, but far more than any table: refused by its size
      // alone (the file is sparse: reading it would take a while).
      {"a gigabyte in its place", TableId::kResistors5,
       [](const TableFolder& folder, TableId id) {
         std::filesystem::resize_file(folder.PathOf(id), std::uintmax_t{1} << 30U);
       },
       "has 1073741824 bytes, far more than any table holds"},
      {"one record more than the largest allowed", TableId::kResistors1,
       [](const TableFolder& folder, TableId id) {
         // 1048576 + 8 is 1048584 bytes, or 131073 whole records, so the message must name the
         // limit and not a cut record.
         std::filesystem::resize_file(folder.PathOf(id), kMaxTableBytes + 8);
       },
       "has 1048584 bytes, far more than any table holds"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TableFolder folder;
    WriteGoodTables(folder);
    c.damage(folder, c.id);
    EXPECT_EQ(Problem(CheckTables(TableShelf(folder.path()))), Message(folder, c.id, c.what));
  }
}

// What the batch tool designs from is checked as read: the same findings.
TEST(CheckPreloadedTables, FindsInTheBytesReadWhatTheFileCheckFinds) {
  TableFolder folder;
  WriteGoodTables(folder);
  TableShelf good(folder.path());
  // The bytes are read here, before the file is spoilt below, so this shelf keeps the good table.
  ASSERT_TRUE(good.Preload());
  EXPECT_EQ(Problem(CheckPreloadedTables(good)), std::nullopt);

  folder.Write(TableId::kResistors5, {100, 120, 110, 150});
  TableShelf unsorted(folder.path());
  // Loading an unsorted table succeeds; the disorder is found only by the check.
  ASSERT_TRUE(unsorted.Preload());
  EXPECT_EQ(Problem(CheckPreloadedTables(unsorted, "vord-batch")),
            Problem(CheckTables(TableShelf(folder.path()), "vord-batch")));
  // The comparison above would also hold if both checks found nothing, so this makes sure that
  // there was a finding.
  EXPECT_NE(Problem(CheckPreloadedTables(unsorted)), std::nullopt);
}

// A file without read permission cannot be opened (except by root, to whom
// every file is readable); a link to itself cannot even be looked at, by
// anyone.
TEST(CheckTables, NamesAnUnreadableFile) {
  struct Case {
    std::string name;
    // Whether the damage also stops root; if not, the case is skipped when the test runs as root.
    bool as_root;
    std::function<void(const std::filesystem::path&)> damage;
  };
  const std::vector<Case> cases = {
      {"no read permission", false,
       [](const std::filesystem::path& file) {
         std::filesystem::permissions(file, std::filesystem::perms::none);
       }},
      {"a link to itself", true,
       [](const std::filesystem::path& file) {
         std::filesystem::remove(file);
         // The target is the bare file name, which is resolved in the link's own folder and so
         // leads back to the link. Following it never ends, and the system gives up with an error.
         std::filesystem::create_symlink(file.filename(), file);
       }},
  };
  for (const Case& c : cases) {
    if (geteuid() == 0 && !c.as_root) continue;
    TableFolder folder;
    WriteGoodTables(folder);
    c.damage(folder.PathOf(TableId::kResistors5));
    EXPECT_EQ(Problem(CheckTables(TableShelf(folder.path()))),
              Message(folder, TableId::kResistors5, "cannot be read"))
        << c.name;
  }
}

TEST(CheckTables, ReportsTheFirstFileInTableOrderUnderTheCallersName) {
  TableFolder folder;
  // The folder does not exist, so all four files are missing. Just the first in table order is
  // reported, and that is the capacitor table.
  std::filesystem::path missing = folder.path() / "nowhere";
  const auto problem = Problem(CheckTables(TableShelf(missing), "vord-batch"));
  EXPECT_EQ(problem, "vord-batch: standard-value table CAPTRARY.DAT (" +
                         (missing / "CAPTRARY.DAT").string() + ") is missing");
}

TEST(CheckTable, ChecksOneFileInTheFormatOfItsTable) {
  TableFolder folder;
  // Two capacitor records, the last without its tail, are 20 bytes: two and a
  // half resistor records.
  std::vector<std::uint8_t> bytes = EncodeTable({1e-6, 2e-6}, 12);
  bytes.resize(20);
  const auto path = folder.WriteBytes(TableId::kCapacitors, bytes);
  EXPECT_TRUE(CheckTable(TableId::kCapacitors, path));
  // The message takes its file name from the id and its path from the argument, so here the two
  // differ: 1RESARY.DAT in front and the capacitor file in the brackets.
  EXPECT_EQ(Problem(CheckTable(TableId::kResistors1, path)),
            "vord: standard-value table 1RESARY.DAT (" + path.string() +
                ") has 20 bytes, not a whole number of 8-byte records");
}

// The tables built for the program: fit, and bracketing every value the
// designs round against them.
TEST(BuiltTables, PassTheCheckAndBracketTheDesignRange) {
  TableShelf shelf(VORD_TEST_DATA_FOLDER);
  // Stops the test unless the tables are in ascending order, because the code below takes the
  // first and last records for the lowest and highest values.
  ASSERT_EQ(Problem(CheckTables(shelf)), std::nullopt);

  struct Range {
    TableId id;
    float lowest;
    float highest;
  };
  for (const Range& range :
       {Range{TableId::kResistors1, 1.0F, 1e7F}, Range{TableId::kResistors5, 1.0F, 1e7F},
        Range{TableId::kResistors10, 1.0F, 1e7F}, Range{TableId::kCapacitors, 1e-12F, 0.1F}}) {
    SCOPED_TRACE(std::string(FileNameOf(range.id)));
    StandardValueTable table(shelf, range.id);
    ASSERT_TRUE(table.is_open());
    EXPECT_LE(static_cast<float>(table.valueAt(1).value_or(0)), range.lowest);
    std::int64_t last = 1;
    // The length is found by asking for one record after another until none comes back; `last` is
    // then the final record that exists.
    while (table.valueAt(last + 1)) {
      ++last;
    }
    // Compared as floats, the precision the designs use. The double 0.1 is slightly less than
    // 0.1F, so a table ending exactly at 0.1 would fail without the cast.
    EXPECT_GE(static_cast<float>(table.valueAt(last).value_or(0)), range.highest);
  }
}

TEST(BuiltTables, StockTheirSeries) {
  struct Stocked {
    TableId id;
    float value;
  };
  TableShelf shelf(VORD_TEST_DATA_FOLDER);
  for (const Stocked& stocked : {Stocked{TableId::kResistors1, 4750},
                                 {TableId::kResistors1, 1},
                                 {TableId::kResistors5, 4700},
                                 {TableId::kResistors5, 1e7F},
                                 {TableId::kResistors10, 8.2F},
                                 {TableId::kResistors10, 1e6F},
                                 {TableId::kCapacitors, 1e-12F},
                                 {TableId::kCapacitors, 4.7e-6F},
                                 {TableId::kCapacitors, 0.82e-6F},
                                 {TableId::kCapacitors, 0.1F}}) {
    SCOPED_TRACE(std::string(FileNameOf(stocked.id)) + " " + std::to_string(stocked.value));
    StandardValueTable table(shelf, stocked.id);
    // A stocked value is its own nearest value, so it must come back unchanged. Were 4750 not in
    // the table, a neighbour would be returned and the exact comparison would fail.
    EXPECT_EQ(NearestStandardValue(table, stocked.value), stocked.value);
  }
}

}  // namespace
}  // namespace vord::values
