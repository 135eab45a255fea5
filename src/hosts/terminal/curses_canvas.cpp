#include "hosts/terminal/curses_canvas.h"

#include <curses.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cwchar>

#include "hosts/terminal/narrow_characters.h"

namespace vord::platform::terminal {
namespace {

// A character the terminal shows in one cell, or a question mark.
wchar_t NarrowCharacter(char32_t character) {
  const auto wide = static_cast<wchar_t>(character);
  return wcwidth(wide) == 1 ? wide : L'?';
}

// Whether the locale's character set has `character`.
bool InCharset(wchar_t character) {
  // MB_LEN_MAX is room for any one character of any locale, and the fresh state keeps one test
  // from affecting the next.
  std::array<char, MB_LEN_MAX> bytes{};
  std::mbstate_t state{};
  return std::wcrtomb(bytes.data(), character, &state) != static_cast<std::size_t>(-1);
}

}  // namespace

void CursesCanvas::Put(int row, int column, const TerminalCell& cell, int pair) {
  wchar_t character = static_cast<wchar_t>(cell.character);
  const attr_t attributes = cell.foreground.bold ? A_BOLD : A_NORMAL;
  if (!utf8_) {
    const NarrowGlyph glyph = NarrowGlyphFor(cell.character, InCharset(character));
    if (glyph.kind == NarrowGlyph::Kind::kLineDrawing) {
      // mvwaddch draws with the window's current attributes, so they are set first. The pair also
      // goes by pointer, as an int, because a short cannot hold one above 32767.
      wattr_set(stdscr, attributes, static_cast<short>(pair), &pair);
      mvwaddch(stdscr, row, column, NCURSES_ACS(glyph.letter));
      return;
    }
    if (glyph.kind == NarrowGlyph::Kind::kStandIn) character = static_cast<wchar_t>(glyph.letter);
  }
  // A character of zero or two columns would put the rest of the row out of step, hence the
  // question mark.
  character = NarrowCharacter(static_cast<char32_t>(character));
  const std::array<wchar_t, 2> text = {character, L'\0'};
  cchar_t drawn{};
  int pair_number = pair;
  setcchar(&drawn, text.data(), attributes, 0, &pair_number);
  mvwadd_wch(stdscr, row, column, &drawn);
}

ColourPairs::Define CursesPairDefiner() {
  return [](int pair, int foreground, int background) {
    return init_extended_pair(pair, foreground, background) != ERR;
  };
}

}  // namespace vord::platform::terminal
