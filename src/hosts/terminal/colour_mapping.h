// How the PC palette is shown on a terminal of a given colour depth. Pure
// arithmetic over the palette; the terminal host applies the numbers.
#pragma once

#include <cstdint>

#include "pc/screen_geometry.h"

namespace vord::platform::terminal {

// What a terminal can show, best first.
enum class ColourDepth {
  kDirect,  // 24-bit colour numbers 0xRRGGBB (terminfo direct colour)
  kIndexed256,
  kAnsi16,
  kAnsi8,  // 8 colours; bright foregrounds through bold
  kNone,   // monochrome
};

// The depth for a terminal that reports `colours` colours (ncurses' COLORS);
// `direct` when its colour numbers are RGB values (terminfo "RGB").
ColourDepth ColourDepthFor(int colours, bool direct);

// One colour as the terminal takes it: a colour number for its depth, and
// whether a foreground needs bold to look bright (8-colour terminals only).
struct TerminalColour {
  int number = 0;
  bool bold = false;
  friend bool operator==(const TerminalColour&, const TerminalColour&) = default;
};

// Packs a colour for a direct-colour terminal. Numbers below 8 address the
// terminal's own ANSI colours there, so the blackest blues become 0x010101.
int DirectColourNumber(Rgb colour);

// The nearest entry of the xterm 256-colour palette to `colour`, taken from
// its 6 x 6 x 6 cube and grey ramp (16-255) only: the first 16 entries follow
// the terminal's theme and are not known.
int Nearest256(Rgb colour);
// The RGB value of an xterm 256-colour palette entry 16-255.
Rgb Xterm256Colour(int index);

// The ANSI colour (0-15) that stands for PC palette colour `pc` (0-15): the PC
// orders blue before red (PC 1 blue is ANSI 4, PC 6 brown is ANSI 3 yellow).
int AnsiForPc(int pc);

// PC palette colour `pc` as a foreground / background at `depth`.
TerminalColour ForegroundFor(ColourDepth depth, int pc);
TerminalColour BackgroundFor(ColourDepth depth, int pc);

}  // namespace vord::platform::terminal
