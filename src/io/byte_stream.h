// Byte streams with their failures as values: where a tool's input comes from
// and where its output goes, over a file descriptor or, for tests, a string.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vord::platform {

// One read: `bytes` read (0 at the end of the input), or the errno of the
// failure in `error_number` (0 when there was none).
struct ReadResult {
  std::size_t bytes = 0;
  int error_number = 0;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads at most `buffer.size()` bytes; blocks until at least one is there,
  // the input ends or it fails.
  virtual ReadResult Read(std::span<char> buffer) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all of `bytes`; returns 0, or the errno of the failure.
  virtual int Write(std::string_view bytes) = 0;
};

// Reads a file descriptor, owned or borrowed. A closed source (no descriptor)
// fails every read with EBADF.
class DescriptorSource : public ByteSource {
 public:
  DescriptorSource() = default;
  // Borrows `fd`: the caller keeps it open and closes it.
  static DescriptorSource Borrow(int fd);
  // Opens `path` for reading; returns 0 or the errno of the failure.
  int Open(const std::filesystem::path& path);
  ~DescriptorSource() override;
  DescriptorSource(DescriptorSource&& other) noexcept;
  DescriptorSource& operator=(DescriptorSource&& other) noexcept;
  DescriptorSource(const DescriptorSource&) = delete;
  DescriptorSource& operator=(const DescriptorSource&) = delete;

  ReadResult Read(std::span<char> buffer) override;

 private:
  int fd_ = -1;
  bool owned_ = false;
};

// Writes to a borrowed file descriptor; -1 stands for a closed one, which
// fails every write with EBADF.
class DescriptorSink : public ByteSink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}
  int Write(std::string_view bytes) override;

 private:
  int fd_ = -1;
};

// The bytes of a string, then the end of the input.
class TextSource : public ByteSource {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  ReadResult Read(std::span<char> buffer) override;

 private:
  std::string text_;
  std::size_t position_ = 0;
};

// Appends everything written to a string.
class TextSink : public ByteSink {
 public:
  int Write(std::string_view bytes) override {
    text_.append(bytes);
    return 0;
  }
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The system's text for an errno value ("No space left on device").
std::string ErrorText(int error_number);

}  // namespace vord::platform
