// Text to number on random texts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "pc/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = vord::platform::TextToNumber(text);
  if (std::isnan(value)) __builtin_trap();
  if (value == 0.0 && std::signbit(value)) __builtin_trap();

  // Blanks are ignored wherever they stand, except that one before a scale
  // letter keeps it plain text: with each run of blanks gone, or cut to one
  // blank before a scale letter, the value is the same.
  const std::string_view scale_letters("pnu\xE6mkKM", 8);
  std::string packed;
  bool after_blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      after_blank = true;
      continue;
    }
    if (after_blank && scale_letters.find(c) != std::string_view::npos) packed.push_back(' ');
    after_blank = false;
    packed.push_back(c);
  }
  const double packed_value = vord::platform::TextToNumber(packed);
  if (std::memcmp(&value, &packed_value, sizeof value) != 0) __builtin_trap();
  return 0;
}
