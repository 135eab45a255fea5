#include "simulate/spice_number.h"

#include <array>
#include <charconv>

namespace vord::simulate {

namespace {

constexpr int kFractionDigits = 6;  // 7 significant digits: a single's precision

}  // namespace

std::string SpiceNumber(double value) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific, kFractionDigits);
  std::string text(buffer.data(), result.ptr);
  const std::size_t exponent = text.find('e');
  if (exponent == std::string::npos) {
    return text;  // inf or nan: left for the simulator to refuse
  }
  std::size_t end = exponent;
  while (end > 0 && text[end - 1] == '0') {
    --end;
  }
  if (end > 0 && text[end - 1] == '.') {
    --end;
  }
  return text.substr(0, end) + text.substr(exponent);
}

}  // namespace vord::simulate
