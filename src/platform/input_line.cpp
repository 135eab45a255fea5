// The line input's rules for splitting one typed line into its answer.
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"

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

std::optional<std::string> ParseInputLine(std::string_view line) {
  const std::size_t start = SkipBlanks(line, 0);
  // A blank line is a valid empty answer, unlike nullopt, which refuses the line.
  if (start == line.size()) return std::string();

  if (line[start] == kQuote) {
    const std::size_t close = line.find(kQuote, start + 1);
    // With no closing quote the rest of the line is the answer, commas and trailing blanks
    // included.
    if (close == std::string_view::npos) return std::string(line.substr(start + 1));
    // Only blanks may follow the closing quote: "A,B" gives A,B, but "A" x is refused.
    if (SkipBlanks(line, close + 1) != line.size()) return std::nullopt;
    return std::string(line.substr(start + 1, close - start - 1));
  }

  if (line.find(kComma, start) != std::string_view::npos) return std::nullopt;
  // For two blanks, AB and two more blanks, start is 2 and end falls from 6 to 4.
  std::size_t end = line.size();
  while (end > start && line[end - 1] == kBlank) --end;
  return std::string(line.substr(start, end - start));
}

}  // namespace vord::platform
