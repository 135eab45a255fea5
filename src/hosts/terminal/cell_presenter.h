// Draws frames of terminal cells, only the cells that changed since the
// last frame, each in a colour pair of its own colours.
#pragma once

#include "hosts/terminal/colour_pairs.h"
#include "hosts/terminal/terminal_cell.h"

namespace vord::platform::terminal {

// Where the cells go (the ncurses window, or a test's record).
class CellCanvas {
 public:
  virtual ~CellCanvas() = default;
  // Puts one cell (row and column from 0) in colour pair `pair`.
  virtual void Put(int row, int column, const TerminalCell& cell, int pair) = 0;
};

class CellPresenter {
 public:
  CellPresenter(CellCanvas& canvas, ColourPairs& pairs) : canvas_(canvas), pairs_(pairs) {}

  // Draws the cells of `frame` (kTextColumns to a row) that differ from the
  // last frame drawn. When the colour pairs run out they are handed out
  // afresh and every cell is drawn again; a cell that still finds no pair
  // takes the default colours (pair 0).
  void Draw(const TerminalFrame& frame);
  // The canvas was cleared: the next frame is drawn whole.
  void Forget() { shown_.clear(); }

 private:
  // False when the pairs ran out before every cell was drawn.
  bool DrawCells(const TerminalFrame& frame, bool all, bool fallback);

  CellCanvas& canvas_;
  ColourPairs& pairs_;
  TerminalFrame shown_;
};

}  // namespace vord::platform::terminal
