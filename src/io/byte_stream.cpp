// Byte streams over POSIX descriptors and strings.
#include "io/byte_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vord::platform {

DescriptorSource DescriptorSource::Borrow(int fd) {
  DescriptorSource source;
  source.fd_ = fd;
  // Unowned, so neither the destructor nor a later Open or assignment closes the caller's
  // descriptor.
  source.owned_ = false;
  return source;
}

int DescriptorSource::Open(const std::filesystem::path& path) {
  if (owned_ && fd_ >= 0) ::close(fd_);
  // Forgetting the old descriptor first means a failed open leaves a closed source, not one still
  // tied to the old file.
  fd_ = -1;
  owned_ = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  fd_ = fd;
  owned_ = true;
  return 0;
}

DescriptorSource::~DescriptorSource() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

// The moved-from source gives up both number and ownership, so the descriptor is closed only once.
DescriptorSource::DescriptorSource(DescriptorSource&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), owned_(std::exchange(other.owned_, false)) {}

DescriptorSource& DescriptorSource::operator=(DescriptorSource&& other) noexcept {
  if (this != &other) {
    if (owned_ && fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

ReadResult DescriptorSource::Read(std::span<char> buffer) {
  if (fd_ < 0) return {.bytes = 0, .error_number = EBADF};
  while (true) {
    const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    if (got >= 0) return {.bytes = static_cast<std::size_t>(got), .error_number = 0};
    // EINTR means a signal came before any data, so the read is repeated.
    if (errno != EINTR) return {.bytes = 0, .error_number = errno};
  }
}

int DescriptorSink::Write(std::string_view bytes) {
  if (fd_ < 0) return EBADF;
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd_, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write may take only part: 4 of 10 bytes leave 6 for the next round. After a failure, bytes
    // already taken stay written, though only the errno is returned.
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return 0;
}

ReadResult TextSource::Read(std::span<char> buffer) {
  // Five bytes read through a four-byte buffer give 4, 1, then 0, the end of the input.
  const std::size_t count = std::min(buffer.size(), text_.size() - position_);
  std::copy_n(text_.data() + position_, count, buffer.data());
  position_ += count;
  return {.bytes = count, .error_number = 0};
}

std::string ErrorText(int error_number) {
  return std::strerror(error_number);
}

}  // namespace vord::platform
