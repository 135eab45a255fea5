// The terminal size the emulated screen needs, and the request shown when the
// terminal is smaller.
#pragma once

#include <string>
#include <vector>

#include "pc/screen.h"

namespace vord::platform::terminal {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// 80 x 25 for text mode, 80 x 30 for graphics mode.
TerminalSize NeededSize(ScreenMode mode);

[[nodiscard]] bool Fits(TerminalSize have, TerminalSize needed);

// The window-manipulation sequence (CSI 8 ; rows ; columns t, which xterm
// and many others honour) that asks the terminal to grow to `needed`,
// keeping a dimension that is already larger.
std::string ResizeRequest(TerminalSize have, TerminalSize needed);

// "Please enlarge the terminal to at least 80 x 25 (now 40 x 10), or press
// Ctrl+C to quit", broken at blanks into lines no wider than the terminal (a
// word wider than the terminal is cut), at most as many lines as the
// terminal has rows. It is shown when the terminal did not follow the
// resize request.
std::vector<std::string> EnlargeRequest(TerminalSize have, TerminalSize needed);

}  // namespace vord::platform::terminal
