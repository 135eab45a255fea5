// Record-oriented file reading: open by path with a fixed record length, read
// the first 8 bytes of record k (from 1) or the whole file at once, close.
// Reading never goes outside the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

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
  // Returns false (and stays closed) when the file cannot be opened or is not
  // a regular file.
  bool Open(const std::filesystem::path& path, std::size_t record_length_bytes);
  // Opens `path` to be read whole by ReadAll, without asking first what kind
  // of file it is (one system call less, for a file read at every use). It
  // never blocks: a FIFO or a directory reads as empty, a device as what it
  // gives within ReadAll's limit. False when the file cannot be opened.
  bool OpenToReadWhole(const std::filesystem::path& path, std::size_t record_length_bytes);
  [[nodiscard]] bool is_open() const { return fd_ >= 0; }
  // The 8 bytes that begin record `k` (from 1), or nothing when k < 1 or
  // those 8 bytes do not lie wholly inside the file.
  std::optional<std::array<std::uint8_t, 8>> ReadRecordStart(std::int64_t k);
  // The file's size in bytes, or nothing when it is not open.
  [[nodiscard]] std::optional<std::uint64_t> SizeBytes() const;
  // The whole file, read from its start, or nothing when it is not open, a
  // read fails, or it holds more than `max_bytes` (then nothing past one byte
  // more is read). A file of the size found by Open, or of up to 16 KiB when
  // opened by OpenToReadWhole, takes one read: a read that gives fewer bytes
  // than asked for ends the file. The bytes stay valid until the next
  // ReadAll, Open or Close.
  std::optional<std::span<const std::uint8_t>> ReadAll(std::uint64_t max_bytes);
  void Close();

 private:
  bool OpenDescriptor(const std::filesystem::path& path, std::size_t record_length_bytes,
                      bool regular_only);

  int fd_ = -1;
  std::size_t record_length_bytes_ = 8;
  std::optional<std::uint64_t> size_bytes_;  // as found when opened, if asked
  std::unique_ptr<std::uint8_t[]> bytes_;    // what ReadAll read
};

}  // namespace vord::platform
