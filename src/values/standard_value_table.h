// A standard-value table opened for reading by record number, and the shelf
// the rounding operations open their tables from. An open table holds the
// file's bytes, read in one call when it was opened; its records are served
// from them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/expected.h"
#include "io/record_file.h"
#include "values/table_failure.h"
#include "values/table_format.h"

namespace vord::values {

// Counts of the table operations, for tests and benchmarks.
struct TableCounters {
  std::uint64_t opens = 0;
  std::uint64_t reads = 0;  // records read (valueAt calls on an open table)
  std::uint64_t closes = 0;
  std::uint64_t file_reads = 0;  // whole-file reads from disk: one per open found
};

// Where the tables come from. From disk, every open opens the file afresh and
// reads it whole (the program). Preloaded, each file was read once at start
// and opens serve its bytes from memory (the batch tool).
class TableShelf {
 public:
  // Tables read from `data_folder` at every open.
  explicit TableShelf(std::filesystem::path data_folder);
  // Reads all four tables into memory now, or says which one cannot be read.
  Status Preload();

  [[nodiscard]] const std::filesystem::path& data_folder() const { return data_folder_; }
  [[nodiscard]] const std::filesystem::path& HostPath(TableId id) const;
  [[nodiscard]] bool preloaded() const { return preloaded_; }
  [[nodiscard]] const std::vector<std::uint8_t>& bytes(TableId id) const;
  TableCounters& counters() { return counters_; }
  [[nodiscard]] const TableCounters& counters() const { return counters_; }

  // Why a rounding could not give a stocked value: the first failure met
  // since the last TakeFailure. A design stops at it.
  [[nodiscard]] const std::optional<TableFailure>& failure() const { return failure_; }
  // Keeps `failure` unless one is kept already.
  void Fail(TableFailure failure);
  // The failure kept, which is then forgotten.
  std::optional<TableFailure> TakeFailure();

 private:
  std::filesystem::path data_folder_;
  std::array<std::filesystem::path, 4> host_paths_{};
  bool preloaded_ = false;
  std::array<std::vector<std::uint8_t>, 4> bytes_{};
  TableCounters counters_{};
  std::optional<TableFailure> failure_;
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
  [[nodiscard]] TableId id() const { return id_; }
  [[nodiscard]] TableShelf* shelf() const { return shelf_; }

  // Whether the bytes this open read are a table fit for the search, by the
  // start-up check (CheckTableBytes; a file far larger than any table was
  // refused by its size, unread). Preloaded tables were checked when they
  // were read. Success when fit, else what is wrong ("is missing" when the
  // table did not open).
  [[nodiscard]] Status Check() const;
  // The value of record k (from 1), or nothing past the end or before record 1.
  // Counts one record read.
  std::optional<double> valueAt(std::int64_t k) {
    if (!open_) {
      return std::nullopt;
    }
    ++shelf_->counters().reads;
    if (k < 1 || static_cast<std::uint64_t>(k) > records_) {
      return std::nullopt;
    }
    return RecordValue(static_cast<std::uint64_t>(k));
  }

  // For a scan that counts its own reads: the number of records, and the value
  // of record k, REQUIRES: 1 <= k <= record_count(). Neither counts a read.
  [[nodiscard]] std::uint64_t record_count() const { return records_; }
  [[nodiscard]] double RecordValue(std::uint64_t k) const {
    return DecodeValueAt(bytes_.data() + static_cast<std::size_t>(k - 1) * record_length_bytes_);
  }
  // Adds `count` record reads to the counters, as if valueAt had been called
  // that many times on this open table.
  void CountReads(std::uint64_t count) {
    if (open_) shelf_->counters().reads += count;
  }

  void close();

 private:
  TableShelf* shelf_ = nullptr;
  TableId id_ = TableId::kCapacitors;
  bool read_failed_ = false;  // the whole-file read failed or passed its limit
  std::size_t record_length_bytes_ = kValueBytes;
  std::uint64_t records_ = 0;  // the records whose value lies wholly in bytes_
  bool open_ = false;
  platform::RecordFile file_;            // holds the bytes it read until closed
  std::span<const std::uint8_t> bytes_;  // the file's bytes or the shelf's
};

}  // namespace vord::values
