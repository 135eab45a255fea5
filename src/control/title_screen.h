#pragma once

#include "pc/console.h"

namespace vord::control {

// The opening screen; returns when a line has been ended with Enter.
void ShowTitleScreen(platform::Console& console);

}  // namespace vord::control
