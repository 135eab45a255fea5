#include "values/standard_value_table.h"

#include <algorithm>
#include <utility>

namespace vord::values {

namespace {

std::size_t IndexOf(TableId id) {
  return static_cast<std::size_t>(id);
}

// The 8 value bytes of record k (from 1) held in `bytes`, or nothing when they
// do not lie wholly inside them: the same rule the file reader applies.
std::optional<std::array<std::uint8_t, kValueBytes>> RecordStartInMemory(
    const std::vector<std::uint8_t>& bytes, std::size_t record_length_bytes, std::int64_t k) {
  if (k < 1 || bytes.size() < kValueBytes) {
    return std::nullopt;
  }
  const std::uint64_t index = static_cast<std::uint64_t>(k) - 1;
  if (index > (bytes.size() - kValueBytes) / record_length_bytes) {
    return std::nullopt;
  }
  const std::size_t offset = static_cast<std::size_t>(index) * record_length_bytes;
  std::array<std::uint8_t, kValueBytes> record{};
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), kValueBytes, record.begin());
  return record;
}

}  // namespace

TableShelf::TableShelf(std::filesystem::path data_folder) : data_folder_(std::move(data_folder)) {}

std::filesystem::path TableShelf::HostPath(TableId id) const {
  return platform::MapDosPath(FormatOf(id).dos_path, data_folder_);
}

const std::vector<std::uint8_t>& TableShelf::bytes(TableId id) const {
  return bytes_[IndexOf(id)];
}

bool TableShelf::Preload(std::string* error) {
  std::array<std::vector<std::uint8_t>, 4> loaded{};
  for (const TableFormat& format : kTableFormats) {
    platform::RecordFile file;
    const std::filesystem::path path = HostPath(format.id);
    if (!file.Open(path, format.record_length_bytes)) {
      if (error != nullptr) {
        *error = "standard-value table " + std::string(FileNameOf(format.id)) + " (" +
                 path.string() + ") cannot be read";
      }
      return false;
    }
    // Only the value bytes of each record are read; the bytes between them
    // (the capacitor records' last four) are never looked at and stay zero.
    std::vector<std::uint8_t>& bytes = loaded[IndexOf(format.id)];
    bytes.assign(static_cast<std::size_t>(file.SizeBytes().value_or(0)), 0);
    for (std::int64_t k = 1;; ++k) {
      const auto record = file.ReadRecordStart(k);
      if (!record) {
        break;
      }
      const std::size_t offset = static_cast<std::size_t>(k - 1) * format.record_length_bytes;
      if (offset + kValueBytes > bytes.size()) {
        break;
      }
      std::copy(record->begin(), record->end(),
                bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    file.Close();
  }
  bytes_ = std::move(loaded);
  preloaded_ = true;
  return true;
}

StandardValueTable::StandardValueTable(TableShelf& shelf, TableId id) : shelf_(&shelf), id_(id) {
  ++shelf.counters().opens;
  if (shelf.preloaded()) {
    open_ = true;
  } else {
    open_ = file_.Open(shelf.HostPath(id), FormatOf(id).record_length_bytes);
  }
}

StandardValueTable::~StandardValueTable() {
  close();
}

std::optional<double> StandardValueTable::valueAt(std::int64_t k) {
  if (!open_) {
    return std::nullopt;
  }
  ++shelf_->counters().reads;
  const auto record =
      shelf_->preloaded()
          ? RecordStartInMemory(shelf_->bytes(id_), FormatOf(id_).record_length_bytes, k)
          : file_.ReadRecordStart(k);
  if (!record) {
    return std::nullopt;
  }
  return DecodeValue(*record);
}

void StandardValueTable::close() {
  if (!open_) {
    return;
  }
  ++shelf_->counters().closes;
  file_.Close();
  open_ = false;
}

}  // namespace vord::values
