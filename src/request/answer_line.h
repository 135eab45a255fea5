// One answer line, as every tool takes it: six comma-separated answers in
// the form's order (polarity, supply, lowest frequency, input signal, load,
// tolerance).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "entry/answers.h"

namespace vord::request {

inline constexpr std::size_t kAnswerCount = entry::kAnswerCount;

using Answers = std::array<std::string, kAnswerCount>;

enum class LineKind {
  kSkipped,    // blank, or a comment starting with '#'
  kAnswers,    // six answers
  kMalformed,  // see `error`
};

struct ParsedLine {
  LineKind kind = LineKind::kSkipped;
  Answers answers{};
  std::string error;
};

// Splits `text` (without its line end; a trailing carriage return is
// dropped) into its comma-separated answers by the line input's rules: blanks
// around an answer removed, a double-quoted answer taken from inside its
// quotes, commas included ("12,5" is the answer 12,5, as the form reads it).
// A line whose first character other than a blank is '#' is a comment.
ParsedLine ParseAnswerLine(std::string_view text);

// Whether six answers are a header of field names rather than a design: each
// begins with a letter and none holds a digit. No design line looks like
// this, since the supply voltage and the input signal need numbers.
bool IsHeaderLine(const Answers& answers);

}  // namespace vord::request
