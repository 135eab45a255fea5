// The answer lines of one input, read the same way by every tool: lines of
// bounded length, blank and comment lines and a first line of field names
// left out, a line too long to hold refused without being held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/byte_stream.h"
#include "io/line_reader.h"
#include "pc/input_line.h"
#include "request/answer_line.h"

namespace vord::request {

// The longest line six answers and the fields after them can make: each at
// most as long as the form's line input holds, and the commas between them. A carriage return
// before the line end does not count.
inline constexpr std::size_t kMaxLineBytes =
    (kAnswerCount + kMostFields) * platform::kMaxLineLength + (kAnswerCount + kMostFields - 1);
// How far past a too-long line the reader looks for its end before it gives
// up on the rest of that input.
inline constexpr std::uint64_t kLongLineSkipLimitBytes = std::uint64_t{4} << 30U;

// What a refused line too long to hold is answered.
inline constexpr std::string_view kLineTooLong = "line too long";

struct InputLine {
  enum class Kind {
    kAnswers,  // six answers in `answers`
    kRefused,  // no answer line: `error` says why
    kEnd,      // the input ended
    kFailed,   // a read failed: see AnswerReader::error_number()
    kEndless,  // a line ran on past kLongLineSkipLimitBytes; nothing more is read
  };
  Kind kind = Kind::kEnd;
  std::int64_t number = 0;  // the line's number in its input, from 1
  // The line as read, without a carriage return before its end; empty for a
  // line too long to hold.
  std::string text;
  Answers answers{};
  // The fields after the answers; a bare value named by the header line's
  // column when there was one.
  FieldList fields{};
  std::string error;
};

class AnswerReader {
 public:
  explicit AnswerReader(platform::ByteSource& source);

  // The next answer line or refused line; kEnd, kFailed or kEndless (with the
  // number of the last line read) once the input gives no more.
  InputLine Next();
  [[nodiscard]] int error_number() const { return reader_.error_number(); }

 private:
  platform::LineReader reader_;
  std::int64_t number_ = 0;
  bool before_first_line_ = true;     // no line but blanks and comments yet
  std::vector<std::string> columns_;  // the header line's names after the six answers
};

}  // namespace vord::request
