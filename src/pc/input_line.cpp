// The line input's rules for splitting one typed line into its answer.
#include "pc/input_line.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pc/characters.h"

namespace vord::platform {
namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr char kBlank = ' ';

std::size_t SkipBlanks(std::string_view line, std::size_t position) {
  while (position < line.size() && line[position] == kBlank) ++position;
  return position;
}

}  // namespace

InputItem ReadInputItem(std::string_view line, std::size_t start) {
  // A start beyond the line is pulled back to its end, which gives an empty answer and keeps the
  // substr calls below within range.
  start = SkipBlanks(line, std::min(start, line.size()));
  if (start < line.size() && line[start] == kQuote) {
    const std::size_t close = line.find(kQuote, start + 1);
    if (close == std::string_view::npos) {
      return {.answer = std::string(line.substr(start + 1)), .end = line.size()};
    }
    // For `"AB" ,C` read from 0, close is 3, the answer is AB and end is 5, the comma.
    return {.answer = std::string(line.substr(start + 1, close - start - 1)),
            .end = SkipBlanks(line, close + 1)};
  }
  const std::size_t comma = line.find(kComma, start);
  const std::size_t stop = comma == std::string_view::npos ? line.size() : comma;
  std::size_t end = stop;
  while (end > start && line[end - 1] == kBlank) --end;
  // Only the answer loses its trailing blanks; `12 ,7` gives 12 with end 3, so the caller still
  // finds the comma there.
  return {.answer = std::string(line.substr(start, end - start)), .end = stop};
}

std::optional<std::string> ParseInputLine(std::string_view line) {
  InputItem item = ReadInputItem(line, 0);
  // A comma counts as leftover text, so `1,2` gives nothing, while an empty line gives an empty
  // answer.
  if (item.end != line.size()) return std::nullopt;
  return std::move(item.answer);
}

}  // namespace vord::platform
