// One character cell as the terminal host draws it, and how the screen
// model's cells become such cells.
#pragma once

#include <vector>

#include "hosts/terminal/colour_mapping.h"
#include "pc/screen.h"

namespace vord::platform::terminal {

struct TerminalCell {
  char32_t character = U' ';
  TerminalColour foreground{};
  TerminalColour background{};
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

// The cells of one frame, row by row, kTextColumns to a row.
using TerminalFrame = std::vector<TerminalCell>;

// A text-mode cell: its code page 437 character as Unicode in its colours
// (backgrounds 8-15 show as that number minus 8).
TerminalCell TerminalCellForText(ColourDepth depth, const TextCell& cell);

// A graphics text cell: the character in its colour on black.
TerminalCell TerminalCellForGraphicsText(ColourDepth depth, const GraphicsTextCell& cell);

// The text-mode screen as 25 rows of terminal cells.
void BuildTextFrame(const Screen& screen, ColourDepth depth, TerminalFrame* frame);

}  // namespace vord::platform::terminal
