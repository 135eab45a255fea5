/*
 * Redraws only changed cells by comparing each frame with a kept copy. DrawCells stops when the
 * colour pairs run out; Draw then resets them and makes a second pass that always finishes.
 */
#include "hosts/terminal/cell_presenter.h"

#include "pc/screen_geometry.h"

namespace vord::platform::terminal {

bool CellPresenter::DrawCells(const TerminalFrame& frame, bool all, bool fallback) {
  for (std::size_t index = 0; index < frame.size(); ++index) {
    const TerminalCell& cell = frame[index];
    if (!all && cell == shown_[index]) continue;
    std::optional<int> pair = pairs_.PairFor(cell.foreground, cell.background);
    if (!pair) {
      if (!fallback) return false;
      pair = 0;
    }
    canvas_.Put(static_cast<int>(index) / kTextColumns, static_cast<int>(index) % kTextColumns,
                cell, *pair);
  }
  return true;
}

void CellPresenter::Draw(const TerminalFrame& frame) {
  // The copy is empty at first and after Forget, so the sizes differ and shown_ is not indexed.
  const bool all = shown_.size() != frame.size();
  if (!DrawCells(frame, all, false)) {
    pairs_.Reset();
    // Pair numbers may stand for other colours after the reset, so unchanged cells need drawing
    // too.
    DrawCells(frame, true, true);
  }
  shown_ = frame;
}

}  // namespace vord::platform::terminal
