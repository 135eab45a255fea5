// Lines of bounded length from a byte source. A line longer than the bound is
// reported with its first bytes only and the rest of it is read past, never
// held, so an endless line costs no memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "io/byte_stream.h"

namespace vord::platform {

enum class LineStatus {
  kLine,     // a whole line, without its "\n"
  kTooLong,  // a line longer than the bound: its first bytes, up to the bound
  kEnd,      // the input ended before another byte
  kFailed,   // a read failed: see error_number()
  kEndless,  // a line ran on past the skip bound with no "\n"; nothing more is read
};

class LineReader {
 public:
  // Lines of up to `max_line_bytes` bytes are delivered whole. Past a longer
  // line the reader looks for its end through at most `skip_limit_bytes`.
  LineReader(ByteSource& source, std::size_t max_line_bytes, std::uint64_t skip_limit_bytes);

  // The next line into `line` (which is cleared first). The last line of an
  // input need not end with "\n". A failure or the end met while reading past
  // a long line is the answer of the call after its kTooLong. After kEnd,
  // kFailed or kEndless every call returns the same.
  LineStatus Next(std::string& line);
  [[nodiscard]] int error_number() const { return error_number_; }

 private:
  // Refills the buffer; false at the end of the input or on a failure.
  bool Fill();

  ByteSource& source_;
  std::size_t max_line_bytes_ = 0;
  std::uint64_t skip_limit_bytes_ = 0;
  std::array<char, 65536> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  LineStatus final_ = LineStatus::kLine;  // kLine while the input goes on
  int error_number_ = 0;
};

}  // namespace vord::platform
