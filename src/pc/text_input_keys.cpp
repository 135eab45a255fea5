/*
 * Decodes UTF-8 into code points, drops control characters and turns the rest into code page 437
 * character keys in their order.
 */
#include "pc/text_input_keys.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "pc/screen.h"
#include "pc/utf8.h"

namespace vord::platform {
namespace {

constexpr std::uint8_t kFirstPrintable = 32;
constexpr std::uint8_t kDeleteCharacter = 127;

}  // namespace

std::vector<Key> TextInputKeys(std::string_view utf8) {
  std::vector<Key> keys;
  for (const char32_t code_point : Utf8CodePoints(utf8)) {
    // Control characters arrive as key presses, never as text.
    if (code_point < kFirstPrintable || code_point == kDeleteCharacter) continue;
    const std::uint8_t character = UnicodeToCp437(code_point);
    // A result of 0 counts as no such character, so that code point is skipped and the text goes
    // on.
    if (character != 0) keys.push_back(CharKey(character));
  }
  return keys;
}

}  // namespace vord::platform
