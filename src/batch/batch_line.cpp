#include "batch/batch_line.h"

#include <optional>

#include "platform/console.h"

namespace vord::batch {

namespace {

constexpr char kSeparator = ',';
constexpr char kComment = '#';

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

BatchLine ParseBatchLine(std::string_view text) {
  BatchLine line;
  if (!text.empty() && text.back() == '\r') {
    text.remove_suffix(1);
  }
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) {
    ++first;
  }
  if (first == text.size() || text[first] == kComment) {
    return line;
  }

  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(kSeparator, start);
    const std::string_view piece =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (count < kAnswerCount) {
      const std::optional<std::string> answer = platform::ParseInputLine(piece);
      if (!answer) {
        line.kind = LineKind::kMalformed;
        line.error = "answer " + std::to_string(count + 1) + " has text after its closing quote";
        return line;
      }
      line.answers[count] = *answer;
    }
    ++count;
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
  if (count != kAnswerCount) {
    line.kind = LineKind::kMalformed;
    line.error = "expected 6 comma-separated answers, found " + std::to_string(count);
    return line;
  }
  line.kind = LineKind::kAnswers;
  return line;
}

}  // namespace vord::batch
