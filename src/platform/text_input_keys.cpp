#include "platform/text_input_keys.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/screen.h"

namespace vord::platform {
namespace {

constexpr std::uint8_t kFirstPrintable = 32;
constexpr std::uint8_t kDeleteCharacter = 127;

struct Decoded {
  char32_t code_point = 0;
  std::size_t length_bytes = 1;
};

// The code point that starts at `at`, or nothing for a malformed sequence
// (a stray continuation byte, a truncated or overlong form, a surrogate or a
// value beyond U+10FFFF).
std::optional<Decoded> DecodeAt(std::string_view utf8, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(utf8[at]);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0U) == 0xC0U) {
    length = 2;
    code_point = lead & 0x1FU;
    smallest = 0x80;
  } else if ((lead & 0xF0U) == 0xE0U) {
    length = 3;
    code_point = lead & 0x0FU;
    smallest = 0x800;
  } else if ((lead & 0xF8U) == 0xF0U) {
    length = 4;
    code_point = lead & 0x07U;
    smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > utf8.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(utf8[at + i]);
    if ((next & 0xC0U) != 0x80U) return std::nullopt;
    code_point = (code_point << 6U) | (next & 0x3FU);
  }
  if (code_point < smallest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return std::nullopt;
  }
  return Decoded{code_point, length};
}

}  // namespace

std::vector<Key> TextInputKeys(std::string_view utf8) {
  std::vector<Key> keys;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::optional<Decoded> decoded = DecodeAt(utf8, at);
    if (!decoded) {
      ++at;
      continue;
    }
    at += decoded->length_bytes;
    // Control characters arrive as key presses, never as text.
    if (decoded->code_point < kFirstPrintable || decoded->code_point == kDeleteCharacter) continue;
    const std::uint8_t character = UnicodeToCp437(decoded->code_point);
    if (character != 0) keys.push_back(CharKey(character));
  }
  return keys;
}

}  // namespace vord::platform
