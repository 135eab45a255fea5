// The ncurses window as the cell presenter's canvas, and the colour pairs
// ncurses defines.
#pragma once

#include "hosts/terminal/cell_presenter.h"
#include "hosts/terminal/colour_pairs.h"

namespace vord::platform::terminal {

class CursesCanvas : public CellCanvas {
 public:
  // `utf8`: the locale's character set is UTF-8; else characters it lacks
  // are drawn as NarrowGlyphFor says.
  explicit CursesCanvas(bool utf8) : utf8_(utf8) {}
  void Put(int row, int column, const TerminalCell& cell, int pair) override;

 private:
  bool utf8_ = true;
};

// Defines colour pairs with ncurses (init_extended_pair).
ColourPairs::Define CursesPairDefiner();

}  // namespace vord::platform::terminal
