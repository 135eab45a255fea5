#include "values/table_format.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace vord::values {
namespace {

// Values with their IEEE 754 binary64 bit patterns (as any reference on the
// format gives them), least significant byte first on disk.
TEST(TableFormat, EncodesEachValueLeastSignificantByteFirstAndDecodesItBack) {
  struct Case {
    double value;
    std::array<std::uint8_t, kValueBytes> bytes;
  };
  const Case cases[] = {
      {1.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
      {100.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x59, 0x40}},
      {-2.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0}},
      {-0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}},
      {0.1, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}},
      {std::numeric_limits<double>::denorm_min(), {0x01, 0, 0, 0, 0, 0, 0, 0}},
      {std::numeric_limits<double>::infinity(), {0, 0, 0, 0, 0, 0, 0xF0, 0x7F}},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, kValueBytes> written{};
    EncodeValueAt(c.value, written.data());
    EXPECT_EQ(written, c.bytes) << c.value;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(DecodeValue(c.bytes)),
              std::bit_cast<std::uint64_t>(c.value))
        << c.value;
  }
}

TEST(TableFormat, EncodesATableAsRecordsOfItsLengthFilledAfterTheValue) {
  const std::vector<std::uint8_t> bytes = EncodeTable({1.0, 100.0}, 12, 0xAA);
  const std::vector<std::uint8_t> expected = {
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0xAA, 0xAA, 0xAA, 0xAA,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x59, 0x40, 0xAA, 0xAA, 0xAA, 0xAA,
  };
  EXPECT_EQ(bytes, expected);
  EXPECT_TRUE(EncodeTable({}, 8).empty());
  for (const TableFormat& format : kTableFormats) {
    const std::vector<std::uint8_t> table =
        EncodeTable({4.7, 10.0, 22.0}, format.record_length_bytes);
    ASSERT_EQ(table.size(), 3 * format.record_length_bytes) << FileNameOf(format.id);
    EXPECT_EQ(DecodeValueAt(table.data() + 2 * format.record_length_bytes), 22.0);
  }
}

}  // namespace
}  // namespace vord::values
