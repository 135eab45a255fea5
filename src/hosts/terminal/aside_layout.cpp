/*
 * Tries the room below the screen first, then the room to its right. For a screen of 25 rows by 80
 * columns, a terminal of 30 by 100 gives 4 rows from row 26, counted from 0, with row 25 left
 * blank.
 */
#include "hosts/terminal/aside_layout.h"

namespace vord::platform::terminal {

AsideRegion AsideRegionFor(TerminalSize terminal, TerminalSize screen_size) {
  if (terminal.rows >= screen_size.rows + 2 && terminal.columns >= screen_size.columns) {
    return AsideRegion{screen_size.rows + 1, 0, terminal.columns,
                       terminal.rows - screen_size.rows - 1};
  }
  if (terminal.columns >= screen_size.columns + 1 + kAsideMinimumWidth &&
      terminal.rows >= screen_size.rows) {
    return AsideRegion{0, screen_size.columns + 1, terminal.columns - screen_size.columns - 1,
                       terminal.rows};
  }
  return AsideRegion{};
}

}  // namespace vord::platform::terminal
