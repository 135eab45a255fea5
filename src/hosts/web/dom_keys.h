// The web page's key events as the PC's keys: the same translation as the
// window's, from the DOM's `KeyboardEvent.key` values instead of SDL's.
#pragma once

#include <string_view>
#include <vector>

#include "pc/keys.h"

namespace vord::platform {

// The keys for one key press whose `KeyboardEvent.key` is `dom_key`.
// A named key ("Enter", "Backspace", "Tab", "Escape", the cursor, editing and
// function keys) gives its control character or extended key; the keypad's
// keys without Num Lock arrive under those same names. A printable value (one
// code point, UTF-8) gives its code page 437 character, as typed text does.
// Any other value ("Shift", "Dead", "Unidentified", "Ctrl+..." names) and
// characters code page 437 lacks give no key.
std::vector<Key> DomKeyToKeys(std::string_view dom_key);

}  // namespace vord::platform
