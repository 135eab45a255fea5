// The four standard-value table files and their record layout, read and
// written: the program decodes the tables with this, and the table generator
// (tools/mktables.cpp) and the tests encode them with it.
//
// A table is nothing but fixed-length records, numbered from 1; record k
// begins at byte (k - 1) x record length. No header, no count, no end marker.
// Each record begins with its value: an IEEE 754 binary64, little-endian, in
// ohms (resistor tables) or farads (capacitor table). The capacitor records
// carry 4 more bytes that are never read (the generator writes zeros).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vord::values {

enum class TableId { kCapacitors, kResistors1, kResistors5, kResistors10 };

struct TableFormat {
  TableId id;
  std::string_view dos_path;        // the fixed path of the original PC
  std::size_t record_length_bytes;  // 12 for capacitors, 8 for resistors
};

inline constexpr std::size_t kValueBytes = 8;  // the value at offset 0
// A table file larger than this is far larger than any standard-value table
// (the largest shipped holds 5.4 KB): the check refuses it without reading
// it, and a rounding finds no records in it.
inline constexpr std::uint64_t kMaxTableBytes = std::uint64_t{1} << 20U;

// The value held in the 8 bytes at `bytes`, least significant byte first,
// whatever the host's byte order. (Written out byte by byte so that the
// compiler makes it one load on a little-endian host.)
constexpr double DecodeValueAt(const std::uint8_t* bytes) {
  const std::uint64_t bits = std::uint64_t{bytes[0]} | std::uint64_t{bytes[1]} << 8U |
                             std::uint64_t{bytes[2]} << 16U | std::uint64_t{bytes[3]} << 24U |
                             std::uint64_t{bytes[4]} << 32U | std::uint64_t{bytes[5]} << 40U |
                             std::uint64_t{bytes[6]} << 48U | std::uint64_t{bytes[7]} << 56U;
  return std::bit_cast<double>(bits);
}

// The value held in the first 8 bytes of a record.
constexpr double DecodeValue(const std::array<std::uint8_t, kValueBytes>& bytes) {
  return DecodeValueAt(bytes.data());
}

// Writes `value` into the 8 bytes at `bytes`, least significant byte first:
// what DecodeValueAt reads back bit for bit.
constexpr void EncodeValueAt(double value, std::uint8_t* bytes) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < kValueBytes; ++i) {
    bytes[i] = static_cast<std::uint8_t>(bits >> (8U * i));
  }
}

// `values` as the records of a table of `record_length_bytes` (at least
// kValueBytes): each value, then `filler` up to the record length.
inline std::vector<std::uint8_t> EncodeTable(const std::vector<double>& values,
                                             std::size_t record_length_bytes,
                                             std::uint8_t filler = 0) {
  std::vector<std::uint8_t> bytes(values.size() * record_length_bytes, filler);
  for (std::size_t k = 0; k < values.size(); ++k) {
    EncodeValueAt(values[k], bytes.data() + k * record_length_bytes);
  }
  return bytes;
}

inline constexpr std::array<TableFormat, 4> kTableFormats = {{
    {TableId::kCapacitors, "C:\\ZARNO\\CAPTRARY.DAT", 12},
    {TableId::kResistors1, "C:\\ZARNO\\1RESARY.DAT", 8},
    {TableId::kResistors5, "C:\\ZARNO\\5RESARY.DAT", 8},
    {TableId::kResistors10, "C:\\ZARNO\\10RESARY.DAT", 8},
}};

constexpr const TableFormat& FormatOf(TableId id) {
  return kTableFormats[static_cast<std::size_t>(id)];
}

// The file's own name, without drive and directory: "5RESARY.DAT".
constexpr std::string_view FileNameOf(TableId id) {
  const std::string_view path = FormatOf(id).dos_path;
  return path.substr(path.rfind('\\') + 1);
}

}  // namespace vord::values
