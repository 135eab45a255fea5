#include "values/standard_value_table.h"

#include <algorithm>
#include <utility>

#include "io/data_folder.h"
#include "values/table_check.h"

namespace vord::values {

namespace {

std::size_t IndexOf(TableId id) {
  return static_cast<std::size_t>(id);
}

// The records whose value lies wholly inside `size_bytes`.
std::uint64_t RecordsIn(std::size_t size_bytes, std::size_t record_length_bytes) {
  return size_bytes < kValueBytes ? 0 : (size_bytes - kValueBytes) / record_length_bytes + 1;
}

}  // namespace

TableShelf::TableShelf(std::filesystem::path data_folder) : data_folder_(std::move(data_folder)) {
  for (const TableFormat& format : kTableFormats) {
    host_paths_[IndexOf(format.id)] = platform::MapDosPath(format.dos_path, data_folder_);
  }
}

const std::filesystem::path& TableShelf::HostPath(TableId id) const {
  return host_paths_[IndexOf(id)];
}

const std::vector<std::uint8_t>& TableShelf::bytes(TableId id) const {
  return bytes_[IndexOf(id)];
}

Status TableShelf::Preload() {
  std::array<std::vector<std::uint8_t>, 4> loaded{};
  for (const TableFormat& format : kTableFormats) {
    platform::RecordFile file;
    const std::filesystem::path path = HostPath(format.id);
    if (!file.Open(path, format.record_length_bytes)) {
      return Error{"standard-value table " + std::string(FileNameOf(format.id)) + " (" +
                   path.string() + ") cannot be read"};
    }
    const std::optional<std::span<const std::uint8_t>> read = file.ReadAll(kMaxTableBytes);
    if (!read) {
      return Error{"standard-value table " + std::string(FileNameOf(format.id)) + " (" +
                   path.string() + ") cannot be read"};
    }
    loaded[IndexOf(format.id)].assign(read->begin(), read->end());
    file.Close();
  }
  bytes_ = std::move(loaded);
  preloaded_ = true;
  return {};
}

void TableShelf::Fail(TableFailure failure) {
  if (!failure_) {
    failure_ = std::move(failure);
  }
}

std::optional<TableFailure> TableShelf::TakeFailure() {
  return std::exchange(failure_, std::nullopt);
}

StandardValueTable::StandardValueTable(TableShelf& shelf, TableId id)
    : shelf_(&shelf), id_(id), record_length_bytes_(FormatOf(id).record_length_bytes) {
  ++shelf.counters().opens;
  if (shelf.preloaded()) {
    open_ = true;
    bytes_ = shelf.bytes(id);
  } else if (file_.OpenToReadWhole(shelf.HostPath(id), record_length_bytes_)) {
    open_ = true;
    ++shelf.counters().file_reads;
    const std::optional<std::span<const std::uint8_t>> read = file_.ReadAll(kMaxTableBytes);
    read_failed_ = !read;
    bytes_ = read.value_or(std::span<const std::uint8_t>());
  }
  records_ = RecordsIn(bytes_.size(), record_length_bytes_);
}

Status StandardValueTable::Check() const {
  if (open_ && shelf_->preloaded()) {
    return {};
  }
  // What kind of file it is, asked only when something is wrong, so that a
  // sound table costs no system call more than its open and its read.
  // A fault of the file itself comes before `found`, which comes before
  // "cannot be read".
  const auto what_is_wrong = [this](const Status& found) -> Status {
    if (Status file_fit = CheckTableFile(shelf_->HostPath(id_)); !file_fit) {
      return file_fit;
    }
    return found ? Status(Error{"cannot be read"}) : found;
  };
  if (!open_) {
    return what_is_wrong({});
  }
  if (read_failed_) {
    return what_is_wrong(CheckTableSize(file_.SizeBytes().value_or(0)));
  }
  if (const Status fit = CheckTableBytes(id_, bytes_); !fit) {
    return what_is_wrong(fit);
  }
  return {};
}

StandardValueTable::~StandardValueTable() {
  close();
}

void StandardValueTable::close() {
  if (!open_) {
    return;
  }
  ++shelf_->counters().closes;
  file_.Close();
  open_ = false;
  bytes_ = {};
  records_ = 0;
}

}  // namespace vord::values
