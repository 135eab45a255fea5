// The rules by which the PC's line input splits a typed line into answers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vord::platform {

// Longest line that line input accepts; a printable key beyond it gets the bell.
inline constexpr std::size_t kMaxLineLength = 255;

// Splits one typed line into its answer by the line input's rules. Returns
// nothing when something other than the line end follows the answer (the
// "Redo from start" case).
std::optional<std::string> ParseInputLine(std::string_view line);

// One answer of a line that holds several, read from `start` by the same
// rules: blanks skipped; a quoted answer taken from inside its quotes (to the
// line end when the closing quote is missing), with the blanks after it;
// otherwise up to the next comma, trailing blanks removed. `end` is where the
// answer stops: the line end, a comma, or (after a closing quote) other text.
struct InputItem {
  std::string answer;
  std::size_t end = 0;
};
InputItem ReadInputItem(std::string_view line, std::size_t start);

}  // namespace vord::platform
