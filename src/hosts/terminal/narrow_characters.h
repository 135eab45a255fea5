// Characters on a terminal whose character set is not UTF-8 (a Latin-1
// locale, say). What the locale's character set has is shown as it is; the
// box-drawing and block characters of code page 437 become the terminal's
// own line-drawing set (single lines for double ones); the rest have ASCII
// stand-ins. The ohm sign is a capital O: the nearest letter in shape, one
// cell wide like the sign.
#pragma once

namespace vord::platform::terminal {

struct NarrowGlyph {
  enum class Kind {
    kAsIs,         // the locale's character set has it
    kLineDrawing,  // `letter` of the VT100 line-drawing set (terminfo acsc)
    kStandIn,      // the ASCII character `letter`
  };
  Kind kind = Kind::kAsIs;
  char letter = ' ';
};

// How `character` is shown; `in_charset`: the locale's character set has it.
NarrowGlyph NarrowGlyphFor(char32_t character, bool in_charset);

}  // namespace vord::platform::terminal
