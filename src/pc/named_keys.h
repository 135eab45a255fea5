// The one table of the keys that are not text: each by its name in the W3C
// UI Events key values ("Enter", "ArrowUp", "F11"), with the control
// character or extended key the PC gets for it. The hosts map their own key
// codes (SDL's, the DOM's) to these names.
#pragma once

#include <optional>
#include <string_view>

#include "pc/keys.h"

namespace vord::platform {

// The PC's key for a named key, or nothing for a name the table lacks.
std::optional<Key> KeyForName(std::string_view name);

}  // namespace vord::platform
