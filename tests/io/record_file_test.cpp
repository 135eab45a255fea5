/*
 * Exercises a file of fixed-length records through real files in a temporary folder, and the
 * mapping of DOS paths to names in a data folder. The fixture writes tables whose byte values
 * follow from record number and position, so a read from a wrong offset shows up as wrong values.
 * The tests then open, move, close and reopen a RecordFile and compare what it reads with those
 * computed bytes. The path tests touch no table; one of them changes the process's current
 * directory for a moment.
 */
#include "io/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "io/data_folder.h"

namespace vord::platform {
namespace {

namespace fs = std::filesystem;

// Longer than the 8 bytes a record start takes, so a cut-off last record can still hold a whole
// start. It is also below 16, so neighbouring records share no byte values.
constexpr std::size_t kRecordLengthBytes = 12;

// A fresh folder per test, removed afterwards.
class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's in place, hence a string of its own rather than
    // a constant.
    std::string name = (fs::temp_directory_path() / "vord-record-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    folder_ = name;
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(folder_, error);
  }

  // Writes `records` whole records of kRecordLengthBytes, byte i of record k
  // (from 1) being 16 * k + i, then `tail_bytes` bytes of one more record.
  fs::path WriteTable(const std::string& name, int records, std::size_t tail_bytes) {
    std::vector<char> bytes;
    // The loop runs one record past the whole ones to write the tail: 2 records and 7 tail bytes
    // give 31 bytes, the last seven being 48 to 54.
    for (int k = 1; k <= records + 1; ++k) {
      const std::size_t count = k <= records ? kRecordLengthBytes : tail_bytes;
      for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>(16 * k + i));
    }
    const fs::path path = folder_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test opens the path.
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  static std::array<std::uint8_t, 8> StartOf(int k) {
    std::array<std::uint8_t, 8> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(16 * k + i);
    return bytes;
  }

  fs::path folder_;
};

TEST_F(RecordFileTest, ReadsTheStartOfEveryWholeRecord) {
  RecordFile file;
  ASSERT_TRUE(file.Open(WriteTable("T.DAT", 3, 0), kRecordLengthBytes));
  EXPECT_TRUE(file.is_open());
  EXPECT_EQ(file.SizeBytes(), 36U);
  // Read backwards, so a reader that merely went on from its last position would fail.
  for (int k = 3; k >= 1; --k) EXPECT_EQ(file.ReadRecordStart(k), StartOf(k)) << k;
  EXPECT_EQ(file.ReadRecordStart(4), std::nullopt);
}

TEST_F(RecordFileTest, ARecordStartMustLieWhollyInsideTheFile) {
  RecordFile file;
  // Record 3 starts at byte 24 and its start needs 32 bytes, but the file has 31. The next table
  // has exactly 32.
  ASSERT_TRUE(file.Open(WriteTable("T.DAT", 2, 7), kRecordLengthBytes));
  EXPECT_EQ(file.ReadRecordStart(2), StartOf(2));
  EXPECT_EQ(file.ReadRecordStart(3), std::nullopt);

  ASSERT_TRUE(file.Open(WriteTable("U.DAT", 2, 8), kRecordLengthBytes));
  EXPECT_EQ(file.ReadRecordStart(3), StartOf(3));
  EXPECT_EQ(file.ReadRecordStart(4), std::nullopt);
}

TEST_F(RecordFileTest, RefusesRecordNumbersOutsideTheFile) {
  RecordFile file;
  ASSERT_TRUE(file.Open(WriteTable("T.DAT", 3, 0), kRecordLengthBytes));
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // The offset is (k - 1) * 12, so kMax / 12 gives one that fits in 64 bits but lies far past the
  // end, while kMax / 12 + 2 overflows. For the minimum, k - 1 overflows already.
  for (const std::int64_t k :
       {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min(), kMax, kMax - 1,
        kMax / 12, kMax / 12 + 2, std::int64_t{1} << 60}) {
    EXPECT_EQ(file.ReadRecordStart(k), std::nullopt) << k;
  }
  EXPECT_EQ(file.ReadRecordStart(1), StartOf(1));
}

TEST_F(RecordFileTest, RefusesWhatIsNotAReadableRegularFile) {
  RecordFile file;
  EXPECT_FALSE(file.Open(folder_ / "MISSING.DAT", kRecordLengthBytes));
  // POSIX lets a folder be opened for reading, so a successful open is not proof of a regular
  // file.
  EXPECT_FALSE(file.Open(folder_, kRecordLengthBytes));
  EXPECT_FALSE(file.Open(fs::path(), kRecordLengthBytes));
  const fs::path fifo = folder_ / "FIFO.DAT";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // No one writes to this FIFO: a plain blocking open would wait here for ever and hang the test.
  EXPECT_FALSE(file.Open(fifo, kRecordLengthBytes));
  // A record of 7 bytes is shorter than the 8-byte start, so the length is refused though the file
  // is good.
  EXPECT_FALSE(file.Open(WriteTable("T.DAT", 1, 0), 7));
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(file.SizeBytes(), std::nullopt);
  EXPECT_EQ(file.ReadRecordStart(1), std::nullopt);
}

TEST_F(RecordFileTest, OpeningAgainClosesTheFirstFile) {
  RecordFile file;
  ASSERT_TRUE(file.Open(WriteTable("T.DAT", 3, 0), kRecordLengthBytes));
  // A failed open must not leave the earlier table readable under the new name's guise.
  EXPECT_FALSE(file.Open(folder_ / "MISSING.DAT", kRecordLengthBytes));
  EXPECT_FALSE(file.is_open());
  ASSERT_TRUE(file.Open(WriteTable("U.DAT", 1, 0), 8));
  EXPECT_EQ(file.SizeBytes(), 12U);
  file.Close();
  file.Close();
  EXPECT_FALSE(file.is_open());
}

TEST_F(RecordFileTest, MovesCarryTheOpenFile) {
  RecordFile first;
  ASSERT_TRUE(first.Open(WriteTable("T.DAT", 3, 0), kRecordLengthBytes));
  RecordFile second(std::move(first));
  EXPECT_FALSE(first.is_open());  // NOLINT(bugprone-use-after-move): moved-from is closed
  EXPECT_EQ(second.ReadRecordStart(2), StartOf(2));

  RecordFile third;
  ASSERT_TRUE(third.Open(WriteTable("U.DAT", 1, 0), 8));
  // The target is already open with record length 8. Record 3 reads correctly afterwards only if
  // the length of 12 moved along with the file: with 8 the read would begin at byte 16, not 24.
  third = std::move(second);
  EXPECT_FALSE(second.is_open());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(third.ReadRecordStart(3), StartOf(3));
}

// Backslash, slash and colon all end a folder part, and what follows the last of them is the name.
// The two strings with explicit lengths contain a NUL, which a plain literal would be cut at; a
// NUL left in the name itself maps to nothing.
TEST(MapDosPathTest, TakesOnlyThePlainFileName) {
  const fs::path folder = "/opt/vord/ZARNO";
  const struct {
    std::string dos_path;
    fs::path expected;
  } kCases[] = {
      {"C:\\ZARNO\\5RESARY.DAT", folder / "5RESARY.DAT"},
      {"C:\\ZARNO\\CAPTRARY.DAT", folder / "CAPTRARY.DAT"},
      {"C:\\ZARNO\\10RESARY.DAT", folder / "10RESARY.DAT"},
      {"C:\\ZARNO\\..\\x", folder / "x"},
      {"..\\..\\etc/passwd", folder / "passwd"},
      {"/etc/passwd", folder / "passwd"},
      {"C:5RESARY.DAT", folder / "5RESARY.DAT"},
      {"1resary.dat", folder / "1resary.dat"},
      {"C:\\ZARNO\\..", fs::path()},
      {"C:\\ZARNO\\.", fs::path()},
      {"C:\\ZARNO\\", fs::path()},
      {"C:..", fs::path()},
      {"C:", fs::path()},
      {"..", fs::path()},
      {"", fs::path()},
      {std::string("C:\\..\0/x", 8), folder / "x"},
      {std::string("C:\\ZARNO\\..\0x", 13), fs::path()},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(MapDosPath(c.dos_path, folder), c.expected) << c.dos_path;
  }
}

TEST(MapDosPathTest, AnUnknownDataFolderMapsToNothing) {
  // Joined to an empty folder, the name would become a relative path and be looked up in the
  // current directory.
  EXPECT_EQ(MapDosPath("C:\\ZARNO\\5RESARY.DAT", fs::path()), fs::path());
}

TEST(DataFolderTest, FollowsTheExecutableNotTheCurrentDirectory) {
  const fs::path found = DataFolderForExecutable();
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(found.is_absolute());
  EXPECT_EQ(found.filename(), "ZARNO");

  const fs::path previous = fs::current_path();
  fs::current_path(fs::temp_directory_path());
  const fs::path elsewhere = DataFolderForExecutable();
  // Restored before the comparison, since the current directory belongs to the whole process and
  // later tests share it.
  fs::current_path(previous);
  EXPECT_EQ(elsewhere, found);
}

// ReadAll gives the whole file, opened either way, and nothing for a file
// over its limit; opened to be read whole, a FIFO reads as empty at once.
TEST_F(RecordFileTest, ReadsTheWholeFileUpToItsLimit) {
  const fs::path table = WriteTable("T.DAT", 3, 5);  // 41 bytes
  for (const bool checked : {true, false}) {
    SCOPED_TRACE(checked ? "Open" : "OpenToReadWhole");
    RecordFile file;
    ASSERT_TRUE(checked ? file.Open(table, kRecordLengthBytes)
                        : file.OpenToReadWhole(table, kRecordLengthBytes));
    const auto whole = file.ReadAll(41);
    ASSERT_TRUE(whole.has_value());
    ASSERT_EQ(whole->size(), 41U);
    EXPECT_EQ((*whole)[0], 16U);
    // Byte 40 is the fifth byte of the cut-off record 4, so 16 * 4 + 4 = 68. One byte less of
    // limit gives nothing, not a shortened file.
    EXPECT_EQ((*whole)[40], static_cast<std::uint8_t>(16 * 4 + 4));
    EXPECT_EQ(file.ReadAll(40), std::nullopt);
  }
  // Larger than the first read of a file whose size was not asked.
  const fs::path large = WriteTable("L.DAT", 3000, 0);
  RecordFile file;
  ASSERT_TRUE(file.OpenToReadWhole(large, kRecordLengthBytes));
  const auto whole = file.ReadAll(1 << 20);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->size(), 3000 * kRecordLengthBytes);
  // The value wraps to 8 bits: 48011 becomes 139.
  EXPECT_EQ((*whole)[whole->size() - 1], static_cast<std::uint8_t>(16 * 3000 + 11));

  const fs::path fifo = folder_ / "FIFO.DAT";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Unlike Open, this way of opening accepts a FIFO, and must return although nobody writes to it.
  ASSERT_TRUE(file.OpenToReadWhole(fifo, kRecordLengthBytes));
  const auto empty = file.ReadAll(1 << 20);
  EXPECT_TRUE(!empty.has_value() || empty->empty());
}

}  // namespace
}  // namespace vord::platform
