/*
 * Splits one line of text into the six answers and the extra fields after them, or says why it
 * cannot. ParseAnswerLine checks only the shape of the line, not the values of the answers.
 * IsHeaderLine is a separate test on the parsed parts, for telling column titles from data.
 */
#include "request/answer_line.h"

#include <utility>

#include "pc/characters.h"
#include "pc/input_line.h"

namespace vord::request {

namespace {

constexpr char kSeparator = ',';
constexpr char kComment = '#';

std::string Trimmed(std::string_view text) {
  while (!text.empty() && platform::IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && platform::IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// Only the first equals sign splits, so "a=b=c" gives the name "a" and the value "b=c". Without
// one, the name stays empty and the item is kept untrimmed.
ExtraField FieldOf(std::size_t column, std::string item) {
  ExtraField field;
  field.column = column;
  const std::size_t equals = item.find('=');
  if (equals == std::string::npos) {
    field.value = std::move(item);
    return field;
  }
  field.name = Trimmed(std::string_view(item).substr(0, equals));
  field.value = Trimmed(std::string_view(item).substr(equals + 1));
  return field;
}

// One digit anywhere rules a text out: "supply" passes, "12" and "Q1" do not.
bool IsName(std::string_view text) {
  if (text.empty() || !platform::IsLetter(text.front())) return false;
  for (const char c : text) {
    if (platform::IsDigit(c)) return false;
  }
  return true;
}

}  // namespace

ParsedLine ParseAnswerLine(std::string_view text) {
  ParsedLine line;
  // Lines from files with CRLF endings keep the carriage return, which would otherwise end up in
  // the last item.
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
    } else if (count < kAnswerCount + kMostFields) {
      // Items beyond the limit are counted but not stored, so the message below can give the full
      // number found. Columns count from 1 over the whole line, making the first extra field
      // column 7.
      line.fields.push_back(FieldOf(count + 1, std::move(item.answer)));
    }
    ++count;
    if (item.end == text.size()) {
      break;
    }
    start = item.end + 1;
  }
  if (count < kAnswerCount) {
    line.kind = LineKind::kMalformed;
    line.error = "expected 6 comma-separated answers, found " + std::to_string(count);
    return line;
  }
  if (count > kAnswerCount + kMostFields) {
    line.kind = LineKind::kMalformed;
    line.error = "expected 6 comma-separated answers and at most " + std::to_string(kMostFields) +
                 " fields after them, found " + std::to_string(count - kAnswerCount);
    return line;
  }
  line.kind = LineKind::kAnswers;
  return line;
}

bool IsHeaderLine(const Answers& answers, const FieldList& fields) {
  for (const std::string& answer : answers) {
    if (!IsName(answer)) return false;
  }
  for (const ExtraField& field : fields) {
    // A field written as name=value marks the line as data, whatever the answers look like.
    if (!field.name.empty() || !IsName(field.value)) return false;
  }
  return true;
}

}  // namespace vord::request
