/*
 * Converts the screen model's cells, text or graphics text, into terminal cells with Unicode
 * characters and colours fitted to the terminal's depth.
 */
#include "hosts/terminal/terminal_cell.h"

namespace vord::platform::terminal {

TerminalCell TerminalCellForText(ColourDepth depth, const TextCell& cell) {
  return TerminalCell{Cp437ToUnicode(cell.character), ForegroundFor(depth, cell.foreground),
                      BackgroundFor(depth, cell.background & 7)};
}

TerminalCell TerminalCellForGraphicsText(ColourDepth depth, const GraphicsTextCell& cell) {
  return TerminalCell{Cp437ToUnicode(cell.character), ForegroundFor(depth, cell.foreground),
                      BackgroundFor(depth, kBlack)};
}

void BuildTextFrame(const Screen& screen, ColourDepth depth, TerminalFrame* frame) {
  // Resizes the frame whatever it held before. Model rows and columns count from 1, the vector
  // from 0: row 2, column 1 lands at 1 * 80 + 0 = index 80.
  frame->assign(static_cast<std::size_t>(kTextRows * kTextColumns), TerminalCell{});
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      (*frame)[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1)] =
          TerminalCellForText(depth, screen.CellAt(row, column));
    }
  }
}

}  // namespace vord::platform::terminal
