// A standard-value table opened for reading by record number, and the shelf
// the rounding operations open their tables from.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "values/table_format.h"

namespace vord::values {

// Counts of the table operations, for tests and benchmarks.
struct TableCounters {
  std::uint64_t opens = 0;
  std::uint64_t reads = 0;
  std::uint64_t closes = 0;
};

// Where the tables come from. From disk, every open opens the file afresh
// and every read reads it (the program). Preloaded, each file was read once
// at start and opens and reads serve its bytes from memory (the batch tool).
class TableShelf {
 public:
  // Tables read from `data_folder` at every open.
  explicit TableShelf(std::filesystem::path data_folder);
  // Reads all four tables into memory now; false (with `error`) if one fails.
  bool Preload(std::string* error);

  [[nodiscard]] const std::filesystem::path& data_folder() const { return data_folder_; }
  [[nodiscard]] std::filesystem::path HostPath(TableId id) const;
  [[nodiscard]] bool preloaded() const { return preloaded_; }
  [[nodiscard]] const std::vector<std::uint8_t>& bytes(TableId id) const;
  TableCounters& counters() { return counters_; }
  [[nodiscard]] const TableCounters& counters() const { return counters_; }

 private:
  std::filesystem::path data_folder_;
  bool preloaded_ = false;
  std::array<std::vector<std::uint8_t>, 4> bytes_{};
  TableCounters counters_{};
};

class StandardValueTable {
 public:
  StandardValueTable() = default;
  // Opens table `id` from the shelf; check is_open().
  StandardValueTable(TableShelf& shelf, TableId id);
  ~StandardValueTable();
  StandardValueTable(const StandardValueTable&) = delete;
  StandardValueTable& operator=(const StandardValueTable&) = delete;

  [[nodiscard]] bool is_open() const { return open_; }
  // The value of record k (from 1), or nothing past the end or before record 1.
  std::optional<double> valueAt(std::int64_t k);
  void close();

 private:
  TableShelf* shelf_ = nullptr;
  TableId id_ = TableId::kCapacitors;
  bool open_ = false;
  platform::RecordFile file_;
};

}  // namespace vord::values
