// Record-oriented reading of one regular file through POSIX descriptors.
#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

namespace vord::platform {
namespace {

constexpr std::size_t kRecordStartBytes = 8;

}  // namespace

RecordFile::~RecordFile() {
  Close();
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), record_length_bytes_(other.record_length_bytes_) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    record_length_bytes_ = other.record_length_bytes_;
  }
  return *this;
}

// Only regular files are taken. The descriptor is opened non-blocking so that
// a FIFO given as the path cannot stall the open; it is refused afterwards.
bool RecordFile::Open(const std::filesystem::path& path, std::size_t record_length_bytes) {
  Close();
  if (record_length_bytes < kRecordStartBytes) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  record_length_bytes_ = record_length_bytes;
  return true;
}

std::optional<std::array<std::uint8_t, 8>> RecordFile::ReadRecordStart(std::int64_t k) {
  if (!is_open() || k < 1) return std::nullopt;
  // The record's offset must leave room for its 8 bytes within off_t.
  constexpr std::uint64_t kLastStart =
      static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - kRecordStartBytes;
  const std::uint64_t index = static_cast<std::uint64_t>(k) - 1;
  const std::uint64_t length = record_length_bytes_;
  if (index > kLastStart / length) return std::nullopt;
  const std::uint64_t offset = index * length;
  if (offset > kLastStart) return std::nullopt;

  std::array<std::uint8_t, 8> bytes{};
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got =
        ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

std::optional<std::uint64_t> RecordFile::SizeBytes() const {
  if (!is_open()) return std::nullopt;
  struct stat status {};
  if (::fstat(fd_, &status) != 0 || status.st_size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

std::optional<std::vector<std::uint8_t>> RecordFile::ReadAll(std::uint64_t max_bytes) {
  if (!is_open()) return std::nullopt;
  const std::uint64_t size_bytes = SizeBytes().value_or(0);
  if (size_bytes > max_bytes) return std::nullopt;
  // Room for one byte more than the size, so that a file that has grown since
  // is read to its new end (up to one byte past `max_bytes`).
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size_bytes) + 1);
  std::size_t done = 0;
  while (true) {
    const ssize_t got =
        ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
    if (done > max_bytes) return std::nullopt;
    if (done == bytes.size()) {
      bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(max_bytes + 1, done * 2)));
    }
  }
  bytes.resize(done);
  return bytes;
}

void RecordFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace vord::platform
