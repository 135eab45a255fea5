#include "request/answer_reader.h"

#include <string_view>
#include <utility>

namespace vord::request {

namespace {

bool IsCommentStart(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  return first != std::string_view::npos && text[first] == '#';
}

std::string_view WithoutReturn(std::string_view text) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

InputLine Ended(InputLine::Kind kind, std::int64_t number) {
  InputLine line;
  line.kind = kind;
  line.number = number;
  return line;
}

InputLine TooLong(std::int64_t number) {
  InputLine line;
  line.kind = InputLine::Kind::kRefused;
  line.number = number;
  line.error = std::string(kLineTooLong);
  return line;
}

}  // namespace

AnswerReader::AnswerReader(platform::ByteSource& source)
    : reader_(source, kMaxLineBytes + 1, kLongLineSkipLimitBytes) {}

InputLine AnswerReader::Next() {
  std::string text;
  while (true) {
    ++number_;
    switch (reader_.Next(text)) {
      case platform::LineStatus::kLine:
        if (WithoutReturn(text).size() > kMaxLineBytes) {
          if (!IsCommentStart(text)) return TooLong(number_);
          continue;
        }
        break;
      case platform::LineStatus::kTooLong:
        before_first_line_ = false;
        if (!IsCommentStart(text)) return TooLong(number_);
        continue;
      case platform::LineStatus::kEnd:
        return Ended(InputLine::Kind::kEnd, --number_);
      case platform::LineStatus::kFailed:
        return Ended(InputLine::Kind::kFailed, --number_);
      case platform::LineStatus::kEndless:
        return Ended(InputLine::Kind::kEndless, --number_);
    }
    ParsedLine parsed = ParseAnswerLine(text);
    if (parsed.kind == LineKind::kSkipped) continue;
    const bool first = std::exchange(before_first_line_, false);
    if (first && parsed.kind == LineKind::kAnswers && IsHeaderLine(parsed.answers, parsed.fields)) {
      for (const ExtraField& field : parsed.fields) columns_.push_back(field.value);
      continue;
    }
    InputLine line;
    line.number = number_;
    line.text = std::string(WithoutReturn(text));
    if (parsed.kind == LineKind::kMalformed) {
      line.kind = InputLine::Kind::kRefused;
      line.error = std::move(parsed.error);
    } else {
      line.kind = InputLine::Kind::kAnswers;
      line.answers = std::move(parsed.answers);
      line.fields = std::move(parsed.fields);
      for (ExtraField& field : line.fields) {
        const std::size_t index = field.column - kAnswerCount - 1;
        if (field.name.empty() && index < columns_.size()) field.name = columns_[index];
      }
    }
    return line;
  }
}

}  // namespace vord::request
