// Where the lines beside the PC screen go in a terminal larger than the
// screen: below it when there are rows to spare, else to its right when
// there are columns to spare, else nowhere. No curses here.
#pragma once

#include "hosts/terminal/size_request.h"
#include "pc/aside_text.h"

namespace vord::platform::terminal {

// A blank row or column keeps the lines apart from the screen; the room to
// the right is used only when it is at least this wide.
inline constexpr int kAsideMinimumWidth = 24;

AsideRegion AsideRegionFor(TerminalSize terminal, TerminalSize screen_size);

}  // namespace vord::platform::terminal
