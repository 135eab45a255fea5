#include "io/line_reader.h"

#include <algorithm>
#include <cstring>

namespace vord::platform {

LineReader::LineReader(ByteSource& source, std::size_t max_line_bytes,
                       std::uint64_t skip_limit_bytes)
    : source_(source), max_line_bytes_(max_line_bytes), skip_limit_bytes_(skip_limit_bytes) {}

bool LineReader::Fill() {
  begin_ = 0;
  end_ = 0;
  if (final_ != LineStatus::kLine) return false;
  const ReadResult result = source_.Read(buffer_);
  if (result.error_number != 0) {
    error_number_ = result.error_number;
    final_ = LineStatus::kFailed;
    return false;
  }
  if (result.bytes == 0) {
    final_ = LineStatus::kEnd;
    return false;
  }
  end_ = result.bytes;
  return true;
}

LineStatus LineReader::Next(std::string& line) {
  line.clear();
  if (final_ != LineStatus::kLine && begin_ == end_) return final_;

  bool any = false;  // whether the line has a first byte (or its "\n")
  while (true) {
    if (begin_ == end_ && !Fill()) {
      // The input ended (or failed) inside a line without "\n": that line
      // counts; an input that ends right after a "\n" has no further line.
      if (final_ == LineStatus::kFailed || !any) return final_;
      return LineStatus::kLine;
    }
    any = true;
    const char* start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const void* newline = std::memchr(start, '\n', available);
    const std::size_t taken =
        newline == nullptr ? available
                           : static_cast<std::size_t>(static_cast<const char*>(newline) - start);
    if (line.size() + taken > max_line_bytes_) {
      line.append(start, max_line_bytes_ - line.size());
      break;
    }
    line.append(start, taken);
    begin_ += taken;
    if (newline != nullptr) {
      ++begin_;
      return LineStatus::kLine;
    }
  }

  // Too long: read past the rest of the line, keeping nothing of it.
  std::uint64_t skipped = 0;
  while (true) {
    // An end or a failure here is the next call's answer.
    if (begin_ == end_ && !Fill()) return LineStatus::kTooLong;
    const char* start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const void* newline = std::memchr(start, '\n', available);
    if (newline != nullptr) {
      begin_ += static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1;
      return LineStatus::kTooLong;
    }
    skipped += available;
    begin_ = end_;
    if (skipped > skip_limit_bytes_) {
      final_ = LineStatus::kEndless;
      return LineStatus::kTooLong;
    }
  }
}

}  // namespace vord::platform
