// Record-oriented file reading: open by path with a fixed record length, read
// the first 8 bytes of record k (from 1), close. Reading never goes outside
// the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vord::platform {

class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;

  // Opens `path` for reading with records of `record_length_bytes` (at least 8).
  // Returns false (and stays closed) when the file cannot be opened.
  bool Open(const std::filesystem::path& path, std::size_t record_length_bytes);
  [[nodiscard]] bool is_open() const { return fd_ >= 0; }
  // The 8 bytes that begin record `k` (from 1), or nothing when k < 1 or
  // those 8 bytes do not lie wholly inside the file.
  std::optional<std::array<std::uint8_t, 8>> ReadRecordStart(std::int64_t k);
  // The file's size in bytes, or nothing when it is not open.
  [[nodiscard]] std::optional<std::uint64_t> SizeBytes() const;
  // The whole file, read from its start in as few reads as the system allows,
  // or nothing when it is not open, a read fails, or it holds more than
  // `max_bytes` (then nothing past them is read).
  std::optional<std::vector<std::uint8_t>> ReadAll(std::uint64_t max_bytes);
  void Close();

 private:
  int fd_ = -1;
  std::size_t record_length_bytes_ = 8;
};

// Maps a drive-qualified path of the original PC ("C:\ZARNO\5RESARY.DAT") onto
// the host: the last component becomes a file in `data_folder`. Only the
// plain file name is taken, so no path can leave the data folder.
std::filesystem::path MapDosPath(std::string_view dos_path,
                                 const std::filesystem::path& data_folder);

// The program's data folder: `ZARNO/` next to the running executable (build
// tree), or `../share/vord/ZARNO/` from it (installed tree). Found through
// /proc/self/exe, never through the current directory or the environment.
std::filesystem::path DataFolderForExecutable();

}  // namespace vord::platform
