// The start-up check of the four standard-value tables.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "values/standard_value_table.h"
#include "values/table_format.h"

namespace vord::values {

// What the search needs of a table's contents: their size is a whole number
// of records (the last record of the capacitor table may end right after its
// value), they hold at least two records, and every value is finite,
// positive in single precision and no smaller than the one before. Success
// when they are fit; otherwise what is wrong, e.g. "is not in ascending order
// at record 17".
Status CheckTableBytes(TableId id, std::span<const std::uint8_t> bytes);

// The file at `host_path` read in one read: its bytes, or what kept them from
// being read ("is missing", "is not a regular file", "cannot be read", "has N
// bytes, far more than any table holds").
Expected<std::vector<std::uint8_t>> ReadTableFile(const std::filesystem::path& host_path);

// What the search needs of table `id` read from `host_path`: the file exists
// and can be read, is not far larger than any table, and its contents pass
// CheckTableBytes. Success when the table is fit; otherwise an error of one
// line naming the file and the path, e.g.
// "vord: standard-value table 5RESARY.DAT (/x/ZARNO/5RESARY.DAT) is not in
// ascending order at record 17".
Status CheckTable(TableId id, const std::filesystem::path& host_path,
                  std::string_view program_name = "vord");

// The four tables of `shelf`, as found on disk, in the order of kTableFormats;
// the first failure found.
Status CheckTables(const TableShelf& shelf, std::string_view program_name = "vord");

// The four tables as `shelf` preloaded them, in the order of kTableFormats:
// the first whose bytes fail CheckTableBytes, in the form above. A table
// changed between the start-up check and the preload is caught here.
Status CheckPreloadedTables(const TableShelf& shelf, std::string_view program_name = "vord");

// Success for a file of `size_bytes` up to kMaxTableBytes; above it the error
// "has N bytes, far more than any table holds".
Status CheckTableSize(std::uint64_t size_bytes);

// Success when the file at `host_path` can be a table before it is read;
// otherwise why not: "is missing", "cannot be read" or "is not a regular file".
Status CheckTableFile(const std::filesystem::path& host_path);

}  // namespace vord::values
