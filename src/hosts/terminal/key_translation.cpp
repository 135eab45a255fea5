/*
 * Tests the special characters before the general control range, which would otherwise catch them
 * first: a line feed would keep code 10 instead of becoming Enter.
 */
#include "hosts/terminal/key_translation.h"

#include "pc/screen.h"

namespace vord::platform::terminal {

std::optional<Key> KeyForCharacter(char32_t character) {
  if (character == U'\r' || character == U'\n') return CharKey(kEnter);
  if (character == 0x7F || character == 0x08) return CharKey(kBackspace);
  if (character == 0) return std::nullopt;
  if (character < 0x20) return CharKey(static_cast<std::uint8_t>(character));
  const std::uint8_t code = UnicodeToCp437(character);
  if (code == 0) return std::nullopt;
  return CharKey(code);
}

}  // namespace vord::platform::terminal
