// Record-oriented reading of one regular file through POSIX descriptors.
#include "io/record_file.h"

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
// What ReadAll asks for first when the size is not known.
constexpr std::size_t kFirstReadBytes = 16 * 1024;

}  // namespace

RecordFile::~RecordFile() {
  Close();
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      record_length_bytes_(other.record_length_bytes_),
      size_bytes_(other.size_bytes_),
      bytes_(std::move(other.bytes_)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    record_length_bytes_ = other.record_length_bytes_;
    size_bytes_ = other.size_bytes_;
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

// The descriptor is opened non-blocking so that a FIFO given as the path
// cannot stall the open; Open refuses it afterwards, with every other file
// that is not a regular one.
bool RecordFile::Open(const std::filesystem::path& path, std::size_t record_length_bytes) {
  return OpenDescriptor(path, record_length_bytes, true);
}

bool RecordFile::OpenToReadWhole(const std::filesystem::path& path,
                                 std::size_t record_length_bytes) {
  return OpenDescriptor(path, record_length_bytes, false);
}

bool RecordFile::OpenDescriptor(const std::filesystem::path& path, std::size_t record_length_bytes,
                                bool regular_only) {
  Close();
  if (record_length_bytes < kRecordStartBytes) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  if (regular_only) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      ::close(fd);
      return false;
    }
    size_bytes_ = status.st_size < 0 ? 0 : static_cast<std::uint64_t>(status.st_size);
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

// The first read asks for one byte more than the size found at the open, or
// for kFirstReadBytes, so that its falling short shows the end; a read that
// fills what was asked for asks for twice as much again, up to one byte past
// `max_bytes`.
std::optional<std::span<const std::uint8_t>> RecordFile::ReadAll(std::uint64_t max_bytes) {
  bytes_.reset();
  if (!is_open()) return std::nullopt;
  if (size_bytes_ && *size_bytes_ > max_bytes) return std::nullopt;
  const std::uint64_t most = max_bytes + 1;
  std::size_t capacity = static_cast<std::size_t>(
      size_bytes_ ? *size_bytes_ + 1 : std::min<std::uint64_t>(kFirstReadBytes, most));
  // Left uninitialised: the reads fill it (make_unique_for_overwrite is not in
  // the web build's library).
  bytes_ = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[capacity]);
  std::size_t done = 0;
  for (;;) {
    const ssize_t got =
        ::pread(fd_, bytes_.get() + done, capacity - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
    if (done > max_bytes) return std::nullopt;
    if (done < capacity) break;
    const auto larger =
        static_cast<std::size_t>(std::min<std::uint64_t>(most, std::uint64_t{capacity} * 2));
    auto grown = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[larger]);
    std::copy_n(bytes_.get(), done, grown.get());
    bytes_ = std::move(grown);
    capacity = larger;
  }
  return std::span<const std::uint8_t>(bytes_.get(), done);
}

void RecordFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_bytes_.reset();
  bytes_.reset();
}

}  // namespace vord::platform
