// Typed characters as the PC's keys.
#pragma once

#include <optional>

#include "pc/keys.h"

namespace vord::platform::terminal {

// The key for one typed Unicode character: carriage return and line feed are
// Enter (13), DEL and BS are Backspace (8), other control characters keep
// their codes, everything else is its code page 437 character. Nothing for
// NUL and for characters code page 437 lacks.
std::optional<Key> KeyForCharacter(char32_t character);

}  // namespace vord::platform::terminal
