// Text to number: the longest leading part of a text that reads as a decimal
// number, blanks ignored wherever they stand, with an engineer's scale letter
// right after its digits.
#include "pc/text_to_number.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "pc/characters.h"

namespace vord::platform {
namespace {

// Decimal exponents beyond these give infinity or zero whatever the digits:
// 0.d... x 10^e lies below 10^-400 or above 10^400.
constexpr std::int64_t kOverflowExponent = 400;
constexpr std::int64_t kUnderflowExponent = -400;
// The exponent digits saturate here, far beyond either limit, so that no
// count of digits can overflow the sum.
constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;

// The scale letters a number may carry right after its last digit, each with
// the power of ten it stands for. K stands beside k because the result
// screen itself writes kilohms as "K"; code page 437's 230 is the micro sign
// (both hosts deliver U+00B5 and the Greek U+03BC as it).
struct ScaleSuffix {
  char letter;
  int exponent10;
};
constexpr ScaleSuffix kScaleSuffixes[] = {
    {'p', -12}, {'n', -9}, {'u', -6}, {'\xE6', -6}, {'m', -3}, {'k', 3}, {'K', 3}, {'M', 6},
};

// The power of ten of a scale letter, or nothing.
std::optional<int> ScaleOf(char c) {
  for (const ScaleSuffix& suffix : kScaleSuffixes) {
    if (suffix.letter == c) return suffix.exponent10;
  }
  return std::nullopt;
}

// Reads the text with its blanks skipped, one character at a time.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) { SkipBlanks(); }

  [[nodiscard]] bool AtEnd() const { return position_ >= text_.size(); }
  [[nodiscard]] char Peek() const { return AtEnd() ? '\0' : text_[position_]; }
  void Advance() {
    last_taken_ = text_[position_];
    ++position_;
    touching_ = true;
    SkipBlanks();
  }
  // The next character touches the last one taken (no blank between).
  [[nodiscard]] bool Touching() const { return touching_; }
  // The last character taken, or NUL before the first.
  [[nodiscard]] char LastTaken() const { return last_taken_; }
  // Takes the next character when it is one of `choices`.
  bool Take(std::string_view choices) {
    if (AtEnd() || choices.find(Peek()) == std::string_view::npos) return false;
    Advance();
    return true;
  }

 private:
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[position_])) {
      ++position_;
      touching_ = false;
    }
  }

  std::string_view text_;
  std::size_t position_ = 0;
  char last_taken_ = '\0';
  bool touching_ = false;
};

// The value 0.<digits> x 10^exponent10 with its sign, as a double.
double Compose(bool negative, const std::string& digits, std::int64_t exponent10) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (digits.empty()) return 0.0;
  if (exponent10 > kOverflowExponent) return negative ? -kInfinity : kInfinity;
  if (exponent10 < kUnderflowExponent) return 0.0;

  std::string canonical = "0." + digits + "e" + std::to_string(exponent10);
  double magnitude = 0.0;
  const char* first = canonical.data();
  const char* last = first + canonical.size();
  const std::from_chars_result result =
      std::from_chars(first, last, magnitude, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    magnitude = exponent10 > 0 ? kInfinity : 0.0;
  } else if (result.ec != std::errc()) {
    magnitude = 0.0;
  }
  if (magnitude == 0.0) return 0.0;
  return negative ? -magnitude : magnitude;
}

}  // namespace

// The digits are gathered as 0.<significant digits> x 10^exponent10, leading
// zeros dropped (a scale letter only adds to the exponent, so 4.7u is the
// double nearest 4.7e-6), so that the conversion sees a short exponent whatever the
// text's length. Zero is always +0.
double TextToNumber(std::string_view text) {
  Reader reader(text);
  bool negative = false;
  if (reader.Peek() == '-') {
    negative = true;
    reader.Advance();
  } else if (reader.Peek() == '+') {
    reader.Advance();
  }

  std::string digits;
  std::int64_t exponent10 = 0;
  bool any_digit = false;
  while (IsDigit(reader.Peek())) {
    any_digit = true;
    const char digit = reader.Peek();
    if (!digits.empty() || digit != '0') {
      digits.push_back(digit);
      ++exponent10;
    }
    reader.Advance();
  }
  if (reader.Take(".")) {
    while (IsDigit(reader.Peek())) {
      any_digit = true;
      const char digit = reader.Peek();
      if (digits.empty() && digit == '0') {
        --exponent10;
      } else {
        digits.push_back(digit);
      }
      reader.Advance();
    }
  }
  if (!any_digit) return 0.0;

  // A scale letter ends the number in place of an exponent; one after a
  // blank, after the point or after an exponent is plain text, as before.
  const std::optional<int> scale =
      reader.Touching() && IsDigit(reader.LastTaken()) ? ScaleOf(reader.Peek()) : std::nullopt;
  if (scale) {
    exponent10 += *scale;
  } else if (reader.Take("Ee")) {
    bool exponent_negative = false;
    if (reader.Peek() == '-') {
      exponent_negative = true;
      reader.Advance();
    } else if (reader.Peek() == '+') {
      reader.Advance();
    }
    std::int64_t exponent = 0;
    while (IsDigit(reader.Peek())) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (reader.Peek() - '0');
      reader.Advance();
    }
    exponent10 += exponent_negative ? -exponent : exponent;
  }

  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return Compose(negative, digits, exponent10);
}

}  // namespace vord::platform
