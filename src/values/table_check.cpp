/*
 * Decides whether a standard-value table is fit for the search, from a file or from bytes already
 * loaded. For a file, CheckTable calls ReadTableFile, which tests the kind and size of the file
 * before reading it, and passes the bytes to CheckTableBytes; preloaded bytes go straight there.
 * The inner checks return only a phrase such as "is empty", and Problem puts the program, table
 * and path in front of it. The checks over several tables stop at the first failure.
 */
#include "values/table_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <utility>

#include "io/record_file.h"

namespace vord::values {

namespace {

std::string Problem(std::string_view program_name, TableId id,
                    const std::filesystem::path& host_path, const std::string& what) {
  return std::string(program_name) + ": standard-value table " + std::string(FileNameOf(id)) +
         " (" + host_path.string() + ") " + what;
}

std::string AtRecord(std::string_view what, std::int64_t k) {
  return std::string(what) + " at record " + std::to_string(k);
}

// The records whose value lies wholly inside a file of `size_bytes`.
std::uint64_t RecordCount(std::uint64_t size_bytes, std::size_t record_length_bytes) {
  // The last record needs only its 8 value bytes, so these are set aside before dividing: with
  // 12-byte records, 20 bytes give (20 - 8) / 12 + 1 = 2 records and 19 bytes give 1. The test for
  // fewer than 8 bytes keeps the unsigned subtraction from wrapping.
  return size_bytes < kValueBytes ? 0 : (size_bytes - kValueBytes) / record_length_bytes + 1;
}

// Whether `size_bytes` is `records` whole records, or that less the unread
// tail of the last one.
bool WholeRecords(std::uint64_t size_bytes, std::uint64_t records,
                  std::size_t record_length_bytes) {
  if (records == 0) {
    return false;
  }
  const std::uint64_t full = records * record_length_bytes;
  // Two 12-byte records may take 24 or 20 bytes; for 8-byte records both sizes are the same.
  return size_bytes == full || size_bytes == full - (record_length_bytes - kValueBytes);
}

// Whether `value` after `previous` passes every test of CheckValue: the
// loop that runs at every rounding asks this, and only a value that fails
// is described.
bool ValueFit(double value, double previous) {
  const auto taken = static_cast<float>(value);
  return std::isfinite(taken) && taken > 0 && value >= previous;
}

// Success when the value of a record that follows `previous` (nothing for the
// first record) is fit; otherwise what is wrong with it.
Status CheckValue(double value, std::optional<double> previous) {
  // Must reject exactly what ValueFit rejects. The double is tested before the single, so 1e-60,
  // which turns to zero in single precision, is reported as out of range and not as not positive.
  if (!std::isfinite(value)) {
    return Error{"holds a value that is not a finite number"};
  }
  if (!(value > 0)) {
    return Error{"holds a value that is not positive"};
  }
  const float taken = static_cast<float>(value);
  if (!std::isfinite(taken) || !(taken > 0)) {
    return Error{"holds a value outside the single-precision range"};
  }
  if (previous && value < *previous) {
    return Error{"is not in ascending order"};
  }
  return {};
}

}  // namespace

Status CheckTableBytes(TableId id, std::span<const std::uint8_t> bytes) {
  const std::size_t record_length_bytes = FormatOf(id).record_length_bytes;
  const std::uint64_t size_bytes = bytes.size();
  if (size_bytes == 0) {
    return Error{"is empty"};
  }
  const std::uint64_t records = RecordCount(size_bytes, record_length_bytes);
  if (!WholeRecords(size_bytes, records, record_length_bytes)) {
    return Error{"has " + std::to_string(size_bytes) + " bytes, not a whole number of " +
                 std::to_string(record_length_bytes) + "-byte records"};
  }
  if (records < 2) {
    return Error{"holds only one record; at least two are needed"};
  }
  // Zero lets the first record pass the order test, as ValueFit demands a positive value anyway.
  double previous = 0;
  for (std::uint64_t k = 1; k <= records; ++k) {
    // Stays inside the bytes even for a shortened last record, because RecordCount counts a record
    // only when its 8 value bytes are present.
    const double value = DecodeValueAt(bytes.data() + (k - 1) * record_length_bytes);
    if (!ValueFit(value, previous)) {
      const Status fit = CheckValue(value, k == 1 ? std::nullopt : std::optional(previous));
      // The words "cannot be read" are used only if CheckValue finds no fault where ValueFit did.
      return Error{AtRecord(fit ? "cannot be read" : fit.error(), static_cast<std::int64_t>(k))};
    }
    previous = value;
  }
  return {};
}

Status CheckTableSize(std::uint64_t size_bytes) {
  if (size_bytes <= kMaxTableBytes) {
    return {};
  }
  std::string what = "has ";
  what += std::to_string(size_bytes);
  what += " bytes, far more than any table holds";
  return Error{std::move(what)};
}

Status CheckTableFile(const std::filesystem::path& host_path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(host_path, error);
  // Tested before `error`, since a missing file may set the error code too and would then be
  // reported as unreadable.
  if (status.type() == std::filesystem::file_type::not_found) {
    return Error{"is missing"};
  }
  if (error) {
    return Error{"cannot be read"};
  }
  if (status.type() != std::filesystem::file_type::regular) {
    return Error{"is not a regular file"};
  }
  return {};
}

Expected<std::vector<std::uint8_t>> ReadTableFile(const std::filesystem::path& host_path) {
  if (Status file_fit = CheckTableFile(host_path); !file_fit) {
    return Error{file_fit.error()};
  }
  platform::RecordFile file;
  if (!file.Open(host_path, kValueBytes)) {
    return Error{"cannot be read"};
  }
  // The size is asked again after a failed read: the file may have grown.
  const auto size_fit = [&file] { return CheckTableSize(file.SizeBytes().value_or(0)); };
  // A size that cannot be asked counts as 0 and passes here, which leaves the verdict to the read.
  if (const Status fit = size_fit(); !fit) {
    return Error{fit.error()};
  }
  const std::optional<std::span<const std::uint8_t>> bytes = file.ReadAll(kMaxTableBytes);
  if (!bytes) {
    const Status fit = size_fit();
    return Error{fit ? std::string("cannot be read") : fit.error()};
  }
  // Copied so that the result does not depend on `file`, which is destroyed on return.
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

Status CheckTable(TableId id, const std::filesystem::path& host_path,
                  std::string_view program_name) {
  const Expected<std::vector<std::uint8_t>> read = ReadTableFile(host_path);
  if (!read) {
    return Error{Problem(program_name, id, host_path, read.error())};
  }
  if (const Status fit = CheckTableBytes(id, *read); !fit) {
    return Error{Problem(program_name, id, host_path, fit.error())};
  }
  return {};
}

Status CheckTables(const TableShelf& shelf, std::string_view program_name) {
  for (const TableFormat& format : kTableFormats) {
    // CheckTable has already put the program, table and path into its error, so it is returned
    // unchanged.
    if (Status fit = CheckTable(format.id, shelf.HostPath(format.id), program_name); !fit) {
      return fit;
    }
  }
  return {};
}

Status CheckPreloadedTables(const TableShelf& shelf, std::string_view program_name) {
  for (const TableFormat& format : kTableFormats) {
    if (const Status fit = CheckTableBytes(format.id, shelf.bytes(format.id)); !fit) {
      // CheckTableBytes gives the bare phrase, so the message is completed here; the path is used
      // for nothing else.
      return Error{Problem(program_name, format.id, shelf.HostPath(format.id), fit.error())};
    }
  }
  return {};
}

}  // namespace vord::values
