#include "request/answer_line.h"

#include <utility>

#include "pc/characters.h"
#include "pc/input_line.h"

namespace vord::request {

namespace {

constexpr char kSeparator = ',';
constexpr char kComment = '#';

}  // namespace

ParsedLine ParseAnswerLine(std::string_view text) {
  ParsedLine line;
  if (!text.empty() && text.back() == '\r') {
    text.remove_suffix(1);
  }
  std::size_t first = 0;
  while (first < text.size() && platform::IsBlank(text[first])) {
    ++first;
  }
  if (first == text.size() || text[first] == kComment) {
    return line;
  }

  // The answers are read one after another by the line input's rules, so a
  // comma inside quotes belongs to its answer.
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    platform::InputItem item = platform::ReadInputItem(text, start);
    if (item.end < text.size() && text[item.end] != kSeparator) {
      line.kind = LineKind::kMalformed;
      line.error = "answer " + std::to_string(count + 1) + " has text after its closing quote";
      return line;
    }
    if (count < kAnswerCount) {
      line.answers[count] = std::move(item.answer);
    }
    ++count;
    if (item.end == text.size()) {
      break;
    }
    start = item.end + 1;
  }
  if (count != kAnswerCount) {
    line.kind = LineKind::kMalformed;
    line.error = "expected 6 comma-separated answers, found " + std::to_string(count);
    return line;
  }
  line.kind = LineKind::kAnswers;
  return line;
}

bool IsHeaderLine(const Answers& answers) {
  for (const std::string& answer : answers) {
    if (answer.empty() || !platform::IsLetter(answer.front())) {
      return false;
    }
    for (const char c : answer) {
      if (platform::IsDigit(c)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace vord::request
