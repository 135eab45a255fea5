/*
 * Runs the program's screen and keyboard on a terminal through curses. Create sets up locale,
 * curses, colours and the signal guard in a State, which the host then owns. WaitKey and PollKey
 * share ReadKey, which presents the screen before it reads; ScreenWillChange presents frames
 * during drawing when the pacer finds one due. Present chooses between a request to enlarge the
 * window, curses cells and a pixel image written straight to the descriptor. The shown fields
 * record what the terminal holds, so that each path can skip unchanged parts and clear away what
 * another path left.
 */
#include "platform/terminal/terminal_host.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/frame_pacer.h"
#include "platform/screen_geometry.h"
#include "platform/terminal/colour_mapping.h"
#include "platform/terminal/graphics_rendering.h"
#include "platform/terminal/key_translation.h"
#include "platform/terminal/signal_guard.h"
#include "platform/terminal/size_request.h"
#include "platform/terminal/terminal_cell.h"

namespace vord::platform::terminal {
namespace {

using Clock = std::chrono::steady_clock;

// How long curses waits after an Escape byte for the rest of a key sequence. A longer wait makes
// the Escape key lag; a shorter one may split a sequence that arrives slowly.
constexpr int kEscapeDelayMs = 25;
// Failed reads in a row that count as the end of input even when the
// descriptor does not say so (each needs a signal that is not a resize).
constexpr int kMaxFailedReads = 100;

struct ExtendedKeyName {
  int code = 0;
  Scan scan = Scan::kF1;
};

constexpr std::array<ExtendedKeyName, 22> kExtendedKeys = {{
    {KEY_UP, Scan::kUp},        {KEY_DOWN, Scan::kDown},      {KEY_LEFT, Scan::kLeft},
    {KEY_RIGHT, Scan::kRight},  {KEY_HOME, Scan::kHome},      {KEY_END, Scan::kEnd},
    {KEY_PPAGE, Scan::kPageUp}, {KEY_NPAGE, Scan::kPageDown}, {KEY_IC, Scan::kInsert},
    {KEY_DC, Scan::kDelete},    {KEY_F0 + 1, Scan::kF1},      {KEY_F0 + 2, Scan::kF2},
    {KEY_F0 + 3, Scan::kF3},    {KEY_F0 + 4, Scan::kF4},      {KEY_F0 + 5, Scan::kF5},
    {KEY_F0 + 6, Scan::kF6},    {KEY_F0 + 7, Scan::kF7},      {KEY_F0 + 8, Scan::kF8},
    {KEY_F0 + 9, Scan::kF9},    {KEY_F0 + 10, Scan::kF10},    {KEY_F0 + 11, Scan::kF11},
    {KEY_F0 + 12, Scan::kF12},
}};

// Sequences that VT-style terminals and multiplexers send for these keys,
// known as well when the terminal's terminfo entry names others, so that a
// TERM that does not quite match the terminal still gives keys, not text.
struct KeySequence {
  const char* sequence = "";
  int code = 0;
};

constexpr std::array<KeySequence, 34> kKeySequences = {{
    {"\x1b[A", KEY_UP},        {"\x1b[B", KEY_DOWN},      {"\x1b[C", KEY_RIGHT},
    {"\x1b[D", KEY_LEFT},      {"\x1bOA", KEY_UP},        {"\x1bOB", KEY_DOWN},
    {"\x1bOC", KEY_RIGHT},     {"\x1bOD", KEY_LEFT},      {"\x1b[H", KEY_HOME},
    {"\x1b[F", KEY_END},       {"\x1bOH", KEY_HOME},      {"\x1bOF", KEY_END},
    {"\x1b[1~", KEY_HOME},     {"\x1b[4~", KEY_END},      {"\x1b[2~", KEY_IC},
    {"\x1b[3~", KEY_DC},       {"\x1b[5~", KEY_PPAGE},    {"\x1b[6~", KEY_NPAGE},
    {"\x1bOP", KEY_F0 + 1},    {"\x1bOQ", KEY_F0 + 2},    {"\x1bOR", KEY_F0 + 3},
    {"\x1bOS", KEY_F0 + 4},    {"\x1b[11~", KEY_F0 + 1},  {"\x1b[12~", KEY_F0 + 2},
    {"\x1b[13~", KEY_F0 + 3},  {"\x1b[14~", KEY_F0 + 4},  {"\x1b[15~", KEY_F0 + 5},
    {"\x1b[17~", KEY_F0 + 6},  {"\x1b[18~", KEY_F0 + 7},  {"\x1b[19~", KEY_F0 + 8},
    {"\x1b[20~", KEY_F0 + 9},  {"\x1b[21~", KEY_F0 + 10}, {"\x1b[23~", KEY_F0 + 11},
    {"\x1b[24~", KEY_F0 + 12},
}};

void DefineMissingKeySequences() {
  for (const KeySequence& key : kKeySequences) {
    // key_defined gives 0 only for a free sequence: a positive result is an existing binding and
    // -1 a clash with a longer one, and both are left alone.
    if (key_defined(key.sequence) == 0) define_key(key.sequence, key.code);
  }
}

// Enter and Backspace become character keys and the table's codes extended keys. Any other code,
// such as F13's, gives nothing, and ReadKey then reads on.
std::optional<Key> KeyForCode(int code) {
  if (code == KEY_ENTER) return CharKey(kEnter);
  if (code == KEY_BACKSPACE) return CharKey(kBackspace);
  for (const ExtendedKeyName& name : kExtendedKeys) {
    if (name.code == code) return ExtendedKey(name.scan);
  }
  return std::nullopt;
}

// A terminfo string capability, or nothing when the terminal lacks it.
std::string_view Capability(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr returns null for an absent capability and -1 for a name that is no string capability;
  // neither may be read as text.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Writes past curses, straight to the descriptor, carrying on after partial writes. An error other
// than EINTR drops the remaining bytes without a report.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// A character the terminal shows in one cell, or a question mark.
wchar_t NarrowCharacter(char32_t character) {
  const auto wide = static_cast<wchar_t>(character);
  // Width 2 (wide), 0 (combining) or -1 (unprintable) would break the rule of one character to a
  // cell and shift the rest of the row.
  return wcwidth(wide) == 1 ? wide : L'?';
}

}  // namespace

// What was last presented, so that only changes are drawn.
enum class Shown { kNothing, kRequest, kCells, kPixels };

struct TerminalHost::State {
  // Stays null until newterm succeeds; the destructor then has nothing to undo.
  SCREEN* terminal = nullptr;
  int output_fd = STDOUT_FILENO;
  int input_fd = STDIN_FILENO;
  bool have_modes = false;
  struct termios saved_modes {};
  std::unique_ptr<SignalGuard> guard;

  ColourDepth depth = ColourDepth::kNone;
  SymbolSet symbols = SymbolSet::kFull;
  std::unique_ptr<SymbolRenderer> symbol_renderer;
  std::unique_ptr<PixelImage> pixel_image;

  // Maps packed foreground and background numbers to the curses pair made for them; PairFor fills
  // it and DrawChangedCells empties it when pairs run out.
  std::unordered_map<std::uint64_t, int> pairs;
  int pair_capacity = 0;

  TerminalSize size{};
  // Pixel width (columns) and height (rows) of one character cell, 0 where the terminal does not
  // tell.
  TerminalSize cell_pixels{};
  Shown shown = Shown::kNothing;
  ScreenMode shown_mode = ScreenMode::kText;
  std::uint64_t shown_generation = 0;
  TerminalSize shown_request{};
  TerminalFrame shown_cells;
  TerminalFrame frame;
  // The last image's pixels with text cells masked out, kept for comparison in PresentPixels.
  std::vector<std::uint8_t> shown_image;
  std::vector<GraphicsTextCell> shown_text;
  // -1 means unknown, so the next SetCursorShape calls curs_set whatever shape it is given.
  int shown_cursor = -1;  // curs_set state last set
  FramePacer pacer;

  ~State();
  // `waiting`: the program is about to wait for a key.
  void Present(const Screen& screen, bool waiting);
  void UpdateSize();
  void PresentRequest(TerminalSize needed);
  void PresentCells(const Screen& screen);
  void PresentPixels(const Screen& screen, bool waiting);
  void DrawChangedCells();
  std::optional<int> PairFor(const TerminalCell& cell);
  void ShowCursor(const Screen& screen);
  void SetCursorShape(int visibility);
  [[nodiscard]] bool InputEnded() const;
  [[nodiscard]] bool Fits(const Screen& screen) const;
  std::optional<Key> ReadKey(bool wait, const Screen& screen);
};

TerminalHost::State::~State() {
  if (terminal == nullptr) return;
  if (shown == Shown::kPixels && pixel_image != nullptr) {
    WriteAll(output_fd, pixel_image->Erase());
  }
  // A terminal without an alternate screen (the Linux console) would keep the
  // program's last screen: the program ends on a cleared one, as it does on
  // the PC.
  if (Capability("rmcup").empty()) {
    wbkgdset(stdscr, ' ' | COLOR_PAIR(0));
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    clearok(curscr, TRUE);
    wmove(stdscr, 0, 0);
    wnoutrefresh(stdscr);
    doupdate();
  }
  // The guard outlives endwin, so a signal that arrives while curses is putting the terminal back
  // still restores it. The curses screen is freed last.
  endwin();
  guard.reset();
  delscreen(terminal);
}

void TerminalHost::State::UpdateSize() {
  // The curses size serves as the fallback when the ioctl fails or reports zero cells.
  TerminalSize now{getmaxx(stdscr), getmaxy(stdscr)};
  struct winsize window {};
  if (ioctl(output_fd, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
    now = TerminalSize{window.ws_col, window.ws_row};
    // For example 800 pixels over 80 columns give a cell width of 10. A terminal that reports 0
    // pixels gives 0.
    cell_pixels = TerminalSize{window.ws_xpixel / window.ws_col, window.ws_ypixel / window.ws_row};
  }
  if (now == size) return;
  size = now;
  if (getmaxx(stdscr) != size.columns || getmaxy(stdscr) != size.rows) {
    // Curses must have the new size before anything is drawn, or its window would not match the
    // terminal.
    resize_term(size.rows, size.columns);
  }
  if (shown == Shown::kPixels && pixel_image != nullptr) {
    WriteAll(output_fd, pixel_image->Erase());
  }
  // After a size change nothing on the terminal can be relied on: curses repaints from a cleared
  // screen, and kNothing makes the next presentation a full one.
  clearok(curscr, TRUE);
  shown = Shown::kNothing;
}

bool TerminalHost::State::Fits(const Screen& screen) const {
  return terminal::Fits(size, NeededSize(screen.mode()));
}

void TerminalHost::State::Present(const Screen& screen, bool waiting) {
  // Comes first because it may reset `shown`, which the paths below rely on.
  UpdateSize();
  if (!Fits(screen)) {
    PresentRequest(NeededSize(screen.mode()));
    return;
  }
  // A sixel image that reaches the bottom row can make the terminal scroll, so sixel needs a row
  // to spare: with a 30-row picture, 30 rows fall back to cells and 31 take the image.
  const bool pixels =
      screen.mode() == ScreenMode::kGraphics && pixel_image != nullptr &&
      pixel_image->Usable(cell_pixels.columns, cell_pixels.rows) &&
      (pixel_image->protocol() != PixelProtocol::kSixel || size.rows > kGraphicsRows);
  if (pixels) {
    PresentPixels(screen, waiting);
  } else {
    PresentCells(screen);
  }
}

void TerminalHost::State::PresentRequest(TerminalSize needed) {
  // The window size needs no comparison here, since UpdateSize resets `shown` whenever it changes.
  if (shown == Shown::kRequest && shown_request == needed) return;
  if (shown == Shown::kPixels && pixel_image != nullptr) {
    WriteAll(output_fd, pixel_image->Erase());
    clearok(curscr, TRUE);
  }
  werase(stdscr);
  const std::vector<std::string> lines = EnlargeRequest(size, needed);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    mvwaddnstr(stdscr, static_cast<int>(i), 0, lines[i].c_str(), static_cast<int>(lines[i].size()));
  }
  SetCursorShape(0);
  wnoutrefresh(stdscr);
  doupdate();
  shown = Shown::kRequest;
  shown_request = needed;
}

void TerminalHost::State::SetCursorShape(int visibility) {
  if (shown_cursor == visibility) return;
  curs_set(visibility);
  shown_cursor = visibility;
}

void TerminalHost::State::ShowCursor(const Screen& screen) {
  if (screen.cursor_visible()) {
    // Screen positions count from 1 and curses positions from 0.
    wmove(stdscr, screen.cursor_row() - 1, screen.cursor_column() - 1);
    SetCursorShape(1);
  } else {
    SetCursorShape(0);
  }
}

void TerminalHost::State::PresentCells(const Screen& screen) {
  if (shown == Shown::kPixels) {
    // PresentPixels alone sets kPixels, and it runs only with a pixel_image, so the pointer is not
    // null here.
    WriteAll(output_fd, pixel_image->Erase());
    clearok(curscr, TRUE);
  }
  const bool same_layout = shown == Shown::kCells && shown_mode == screen.mode();
  if (!same_layout) {
    werase(stdscr);
    // An empty shown_cells differs in size from the new frame, which makes DrawChangedCells draw
    // all cells onto the erased window.
    shown_cells.clear();
  }
  if (!same_layout || shown_generation != screen.generation()) {
    if (screen.mode() == ScreenMode::kText) {
      BuildTextFrame(screen, depth, &frame);
    } else {
      if (symbol_renderer == nullptr) {
        symbol_renderer = std::make_unique<SymbolRenderer>(depth, symbols);
      }
      symbol_renderer->Render(screen, &frame);
      // Render leaves the text cells of the graphics screen alone, so they are filled in here. Row
      // 2, column 1 lands at index 80 in an 80-column frame.
      for (int row = 1; row <= kGraphicsRows; ++row) {
        for (int column = 1; column <= kGraphicsColumns; ++column) {
          const GraphicsTextCell& cell = screen.GraphicsCellAt(row, column);
          if (!cell.is_text) continue;
          frame[static_cast<std::size_t>((row - 1) * kGraphicsColumns + column - 1)] =
              TerminalCellForGraphicsText(depth, cell);
        }
      }
    }
    DrawChangedCells();
  }
  shown = Shown::kCells;
  shown_mode = screen.mode();
  shown_generation = screen.generation();
  // Must follow the drawing, because adding cells moves the curses cursor too.
  ShowCursor(screen);
  wnoutrefresh(stdscr);
  doupdate();
}

// Finds or creates the curses pair for the cell's two colours. Nothing is returned when the pairs
// are used up or curses refuses the new one; without colour the answer is pair 0.
std::optional<int> TerminalHost::State::PairFor(const TerminalCell& cell) {
  if (depth == ColourDepth::kNone) return 0;
  // Foreground goes in the upper 32 bits and background in the lower: 7 on 1 gives
  // 0x0000000700000001. The cast through uint32_t keeps a negative background from spreading into
  // the upper half.
  const std::uint64_t key =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cell.foreground.number)) << 32) |
      static_cast<std::uint32_t>(cell.background.number);
  const auto found = pairs.find(key);
  if (found != pairs.end()) return found->second;
  // Pair 0 is the terminal's default, so numbering starts at 1. The map loses entries only by
  // being cleared whole, so its size plus one is the next free number.
  const int pair = static_cast<int>(pairs.size()) + 1;
  if (pair > pair_capacity) return std::nullopt;
  if (init_extended_pair(pair, cell.foreground.number, cell.background.number) == ERR) {
    return std::nullopt;
  }
  pairs.emplace(key, pair);
  return pair;
}

void TerminalHost::State::DrawChangedCells() {
  // Both modes are walked with kTextColumns, which requires the graphics frame to be just as wide:
  // 2400 cells at 80 columns make 30 rows.
  const int rows = static_cast<int>(frame.size()) / kTextColumns;
  bool redraw_all = shown_cells.size() != frame.size();
  // When the colour pairs run out they are handed out afresh and every cell
  // is drawn again, so no cell keeps a pair that now means other colours.
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool out_of_pairs = false;
    for (int row = 0; row < rows && !out_of_pairs; ++row) {
      for (int column = 0; column < kTextColumns; ++column) {
        const auto index = static_cast<std::size_t>(row * kTextColumns + column);
        const TerminalCell& cell = frame[index];
        if (!redraw_all && cell == shown_cells[index]) continue;
        std::optional<int> pair = PairFor(cell);
        if (!pair) {
          if (attempt == 0) {
            out_of_pairs = true;
            break;
          }
          // Even a fresh set of pairs was not enough, so the cell is drawn in the default colours
          // rather than left out.
          pair = 0;
        }
        const std::array<wchar_t, 2> text = {NarrowCharacter(cell.character), L'\0'};
        cchar_t drawn{};
        const attr_t attributes = cell.foreground.bold ? A_BOLD : A_NORMAL;
        int pair_number = *pair;
        // ncurses takes the pair from the int behind the last argument, not from the short 0, so
        // numbers beyond a short also work.
        setcchar(&drawn, text.data(), attributes, 0, &pair_number);
        mvwadd_wch(stdscr, row, column, &drawn);
      }
    }
    if (!out_of_pairs) break;
    pairs.clear();
    redraw_all = true;
  }
  shown_cells = frame;
}

void TerminalHost::State::PresentPixels(const Screen& screen, bool waiting) {
  bool redraw_image = shown != Shown::kPixels;
  // An image costs a megabyte on some protocols: it is sent only before a
  // wait for a key, never for the frames of a screen being drawn.
  if (!waiting) return;
  if (redraw_image) {
    // Curses clears its own cells off the terminal before the image goes out, so that a later
    // refresh does not draw them over it.
    werase(stdscr);
    SetCursorShape(0);
    wnoutrefresh(stdscr);
    doupdate();
    shown_text.clear();
  } else if (shown_generation == screen.generation()) {
    return;
  }
  // The image is what the non-text cells show; text cells are masked out.
  const std::size_t pixel_count = static_cast<std::size_t>(kGraphicsWidth * kGraphicsHeight);
  std::vector<std::uint8_t> image(screen.pixels(), screen.pixels() + pixel_count);
  std::vector<GraphicsTextCell> text(static_cast<std::size_t>(kGraphicsRows * kGraphicsColumns));
  for (int row = 1; row <= kGraphicsRows; ++row) {
    for (int column = 1; column <= kGraphicsColumns; ++column) {
      const GraphicsTextCell& cell = screen.GraphicsCellAt(row, column);
      text[static_cast<std::size_t>((row - 1) * kGraphicsColumns + column - 1)] = cell;
      if (!cell.is_text) continue;
      for (int y = (row - 1) * kGlyphHeight; y < row * kGlyphHeight; ++y) {
        std::memset(
            &image[static_cast<std::size_t>(y * kGraphicsWidth + (column - 1) * kGlyphWidth)], 0xFF,
            kGlyphWidth);
      }
    }
  }
  redraw_image = redraw_image || image != shown_image;
  std::string out;
  if (redraw_image) {
    out += pixel_image->Erase();
    out += pixel_image->Encode(screen, cell_pixels.columns, cell_pixels.rows);
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const GraphicsTextCell& cell = text[i];
    if (!cell.is_text) continue;
    // A new image covers the old text, so all text cells are written again; otherwise those that
    // differ suffice.
    if (!redraw_image && i < shown_text.size() && shown_text[i] == cell) continue;
    // Index 85 in an 80-column grid gives row 2, column 6.
    const int row = static_cast<int>(i) / kGraphicsColumns + 1;
    const int column = static_cast<int>(i) % kGraphicsColumns + 1;
    out += PixelImage::TextCell(row, column, Cp437ToUnicode(cell.character),
                                kPalette[static_cast<std::size_t>(cell.foreground & 15)]);
  }
  out += PixelImage::ResetAttributes();
  if (screen.cursor_visible()) {
    // The escape sequence counts from 1 like the screen, so nothing is subtracted here, unlike in
    // ShowCursor.
    out += "\x1b[" + std::to_string(screen.cursor_row()) + ";" +
           std::to_string(screen.cursor_column()) + "H";
    out += Capability("cnorm");
  } else {
    out += Capability("civis");
  }
  // The cursor was changed without curses, so its recorded state no longer holds.
  shown_cursor = -1;
  WriteAll(output_fd, out);
  shown_image = std::move(image);
  shown_text = std::move(text);
  shown = Shown::kPixels;
  shown_mode = screen.mode();
  shown_generation = screen.generation();
}

bool TerminalHost::State::InputEnded() const {
  struct pollfd input {};
  input.fd = input_fd;
  input.events = POLLIN;
  // No input and no hang-up: the failed read had another cause, such as a signal, and reading may
  // go on.
  if (poll(&input, 1, 0) <= 0) return false;
  if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  // Readable, yet the read found nothing: the end of the file, unless bytes
  // arrived since.
  int waiting_bytes = 0;
  if (ioctl(input_fd, FIONREAD, &waiting_bytes) != 0) return true;
  return waiting_bytes == 0;
}

std::optional<Key> TerminalHost::State::ReadKey(bool wait, const Screen& screen) {
  int failed_reads = 0;
  for (;;) {
    // Runs on each pass, so a resize or an ignored key brings a fresh look at the window size.
    // Polling also passes true, so a pixel image can go out then too.
    Present(screen, true);
    pacer.FrameEnded(Clock::now());
    // Returns before reading, so keys typed while the request is shown stay queued during polls.
    if (!wait && !Fits(screen)) return std::nullopt;
    // -1 blocks until a key comes; 0 returns at once with ERR when none is ready.
    wtimeout(stdscr, wait ? -1 : 0);
    wint_t character = 0;
    const int kind = wget_wch(stdscr, &character);
    if (kind == ERR) {
      if (!wait) return std::nullopt;
      // The limit ends the loop should reads keep failing while InputEnded sees no end.
      if (InputEnded() || ++failed_reads > kMaxFailedReads) return std::nullopt;
      continue;
    }
    failed_reads = 0;
    if (kind == KEY_CODE_YES && character == KEY_RESIZE) continue;
    // While waiting, a key typed at the request to enlarge is dropped, as the user cannot see what
    // it would answer.
    if (!Fits(screen)) continue;
    // The kind decides, not the number: a typed character may have the same value as a curses key
    // code.
    const std::optional<Key> key = kind == KEY_CODE_YES
                                       ? KeyForCode(static_cast<int>(character))
                                       : KeyForCharacter(static_cast<char32_t>(character));
    if (key) return key;
  }
}

// ---------------------------------------------------------------------------

std::unique_ptr<TerminalHost> TerminalHost::Create(std::string* error) {
  if (isatty(STDOUT_FILENO) == 0) {
    *error = "needs a terminal (standard output is not one) or a display";
    return nullptr;
  }
  // The locale must be set before newterm, since curses takes its character encoding from it.
  // C.UTF-8 is tried when the user's locale is not UTF-8.
  std::setlocale(LC_CTYPE, "");
  if (!LocaleIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");

  auto state = std::make_unique<State>();
  // Read before newterm, so that the guard can give back the modes from before curses changed
  // them.
  state->have_modes = tcgetattr(state->output_fd, &state->saved_modes) == 0;
  state->terminal = newterm(nullptr, stdout, stdin);
  if (state->terminal == nullptr) {
    const char* term = std::getenv("TERM");
    *error = std::string("cannot drive this terminal (TERM=") + (term != nullptr ? term : "") + ")";
    return nullptr;
  }
  set_term(state->terminal);
  if (Capability("cup").empty()) {
    endwin();
    delscreen(state->terminal);
    // Already torn down here; null keeps the State destructor from doing it again.
    state->terminal = nullptr;
    const char* term = std::getenv("TERM");
    *error = std::string("this terminal cannot place the cursor (TERM=") +
             (term != nullptr ? term : "") + ")";
    return nullptr;
  }

  // Line mode and echo off; Ctrl+C, Ctrl+\ and Ctrl+Z keep their signals;
  // Ctrl+S and Ctrl+Q are keys, not flow control.
  cbreak();
  noecho();
  // Keeps curses from turning the Return key into a newline on input.
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  DefineMissingKeySequences();
  // Stops curses from cutting an update short when input is waiting.
  typeahead(-1);
  set_escdelay(kEscapeDelayMs);
  struct termios modes {};
  if (tcgetattr(state->output_fd, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(state->output_fd, TCSANOW, &modes);
    // Records the modes without IXON as curses' program modes, so that curses does not bring flow
    // control back when it restores them.
    def_prog_mode();
  }

  if (has_colors()) {
    start_color();
    use_default_colors();
    // 0x1000000 is 2 to the 24th, one colour for each 8-bit RGB triple.
    state->depth = ColourDepthFor(COLORS, tigetflag("RGB") > 0 || COLORS >= 0x1000000);
    // Pair 0 is reserved, so 256 pairs leave numbers 1 to 255 for PairFor.
    state->pair_capacity = COLOR_PAIRS - 1;
  }
  const char* term = std::getenv("TERM");
  const bool console =
      term != nullptr && (std::strncmp(term, "linux", 5) == 0 || std::strncmp(term, "vt", 2) == 0);
  state->symbols = console || !LocaleIsUtf8() ? SymbolSet::kBasic : SymbolSet::kFull;
  const PixelProtocol protocol = DetectPixelProtocol();
  if (protocol != PixelProtocol::kNone) state->pixel_image = std::make_unique<PixelImage>(protocol);

  curs_set(0);
  state->shown_cursor = 0;
  // Attributes, cursor and keypad mode are reset before the terminal leaves the alternate screen.
  std::string restore;
  restore += Capability("sgr0");
  restore += Capability("cnorm");
  restore += Capability("rmkx");
  restore += Capability("rmcup");
  // Installed after newterm, which may set curses' own handlers for SIGINT and SIGTERM; the
  // guard's then replace them.
  state->guard = std::make_unique<SignalGuard>(
      state->output_fd, state->have_modes ? &state->saved_modes : nullptr, restore);
  return std::unique_ptr<TerminalHost>(new TerminalHost(std::move(state)));
}

TerminalHost::TerminalHost(std::unique_ptr<State> state) : state_(std::move(state)) {}

TerminalHost::~TerminalHost() = default;

void TerminalHost::ScreenWillChange(const Screen& screen) {
  // A graphics frame is a picture rendered whole (the symbols alone take
  // tens of milliseconds).
  const FramePacer::Cost cost = screen.mode() == ScreenMode::kGraphics ? FramePacer::Cost::kCostly
                                                                       : FramePacer::Cost::kCheap;
  // Runs before the change, so a due frame shows the screen as drawn so far. When none is due, the
  // call costs no drawing.
  if (!state_->pacer.FrameDueBeforeChange(Clock::now(), cost)) return;
  state_->Present(screen, false);
  // The clock is read again so that the pacer learns when the drawing ended, not when it began.
  state_->pacer.FrameEnded(Clock::now());
}

std::optional<Key> TerminalHost::WaitKey(const Screen& screen) {
  return state_->ReadKey(true, screen);
}

std::optional<Key> TerminalHost::PollKey(const Screen& screen) {
  return state_->ReadKey(false, screen);
}

void TerminalHost::Bell() {
  beep();
}

}  // namespace vord::platform::terminal
