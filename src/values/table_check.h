// The start-up check of the four standard-value tables.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "values/standard_value_table.h"
#include "values/table_format.h"

namespace vord::values {

// What the search needs of table `id` read from `host_path`: the file exists
// and can be read, its size is a whole number of records (the last record of
// the capacitor table may end right after its value), it holds at least two
// records, and every value is finite, positive in single precision and no
// smaller than the one before. Nothing when the table is fit; otherwise one
// line naming the file and the path, e.g.
// "vord: standard-value table 5RESARY.DAT (/x/ZARNO/5RESARY.DAT) is not in
// ascending order at record 17".
std::optional<std::string> CheckTable(TableId id, const std::filesystem::path& host_path,
                                      std::string_view program_name = "vord");

// The four tables of `shelf`, as found on disk, in the order of kTableFormats;
// the first failure found.
std::optional<std::string> CheckTables(const TableShelf& shelf,
                                       std::string_view program_name = "vord");

}  // namespace vord::values
