// Typed text (the desktop's text input, the web page's key events: UTF-8,
// after the keyboard layout and any input method) as the PC's character keys.
#pragma once

#include <string_view>
#include <vector>

#include "pc/keys.h"

namespace vord::platform {

// One character key per code point that code page 437 holds, in order.
// Code points it lacks, control characters, NUL and malformed UTF-8 give no
// key; a malformed sequence is skipped one byte at a time.
std::vector<Key> TextInputKeys(std::string_view utf8);

}  // namespace vord::platform
