/*
 * Keeps a curses terminal in step with the screen model and turns terminal input into keys. Create
 * opens the session, builds the reader and the drawing objects on it, and leaves them in one State
 * that the host's methods forward to. ReadKey loops over presenting and reading; Present first
 * refreshes the size, then picks the enlarge request, character cells or a picture. The `shown`
 * fields record what is on the terminal, so a path knows what to erase and what it may skip.
 * Pictures are written past curses, so leaving one means erasing it separately and forcing a full
 * repaint.
 */
#include "hosts/terminal/terminal_host.h"

#include <curses.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "hosts/terminal/aside_layout.h"
#include "hosts/terminal/cell_presenter.h"
#include "hosts/terminal/colour_pairs.h"
#include "hosts/terminal/curses_canvas.h"
#include "hosts/terminal/graphics_choice.h"
#include "hosts/terminal/key_reader.h"
#include "hosts/terminal/pixel_image.h"
#include "hosts/terminal/pixel_presenter.h"
#include "hosts/terminal/size_request.h"
#include "hosts/terminal/symbol_renderer.h"
#include "hosts/terminal/terminal_cell.h"
#include "hosts/terminal/terminal_setup.h"
#include "pc/frame_pacer.h"
#include "pc/screen_geometry.h"

namespace vord::platform::terminal {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kEscapeDelay{25};
// How long a resize request may take before the enlarge request is shown.
constexpr std::chrono::milliseconds kResizeWait{300};
// With a wait of 300 ms this makes about 15 size checks before a resize request counts as
// unanswered.
constexpr std::chrono::milliseconds kResizePoll{20};

// Terminfo's key strings, known besides the standard sequences.
struct KeyCapability {
  const char* name;
  Scan scan;
};
constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", Scan::kUp},     {"kcud1", Scan::kDown},   {"kcub1", Scan::kLeft},
    {"kcuf1", Scan::kRight},  {"khome", Scan::kHome},   {"kend", Scan::kEnd},
    {"kpp", Scan::kPageUp},   {"knp", Scan::kPageDown}, {"kich1", Scan::kInsert},
    {"kdch1", Scan::kDelete}, {"kf1", Scan::kF1},       {"kf2", Scan::kF2},
    {"kf3", Scan::kF3},       {"kf4", Scan::kF4},       {"kf5", Scan::kF5},
    {"kf6", Scan::kF6},       {"kf7", Scan::kF7},       {"kf8", Scan::kF8},
    {"kf9", Scan::kF9},       {"kf10", Scan::kF10},     {"kf11", Scan::kF11},
    {"kf12", Scan::kF12},
};

// The strings terminfo gives come first and the standard ones follow; a sequence found in both is
// listed twice.
std::vector<KeySequence> KnownKeySequences() {
  std::vector<KeySequence> sequences;
  for (const KeyCapability& capability : kKeyCapabilities) {
    const std::string_view bytes = TerminalSession::Capability(capability.name);
    // A capability the terminal lacks comes back empty and drops out here, as does a single byte
    // or a string that does not begin with Esc.
    if (bytes.size() > 1 && bytes[0] == '\x1b') {
      sequences.push_back(KeySequence{std::string(bytes), ExtendedKey(capability.scan)});
    }
  }
  for (KeySequence& standard : StandardKeySequences()) sequences.push_back(std::move(standard));
  return sequences;
}

// A resize interrupts the key wait: the next frame finds the new size.
void OnResize(int /*signal_number*/) {}

}  // namespace

// What was last presented, so that only changes are drawn.
enum class Shown { kNothing, kRequest, kCells, kPixels };

// Member order matters for destruction: `cells` is constructed from `canvas` and `pairs`, and
// `pixels` from `pixel_image`, so each is declared after what it is given and goes away before it.
struct TerminalHost::State {
  BellStyle bell = BellStyle::kSound;
  std::unique_ptr<TerminalSession> session;
  std::unique_ptr<KeyReader> reader;
  // Holds a meaningful handler only when `resize_handler` is true, that is, when sigaction
  // succeeded in Create.
  struct sigaction previous_resize {};
  bool resize_handler = false;
  FramePacer pacer;

  SymbolSet symbols = SymbolSet::kFull;
  std::unique_ptr<SymbolRenderer> symbol_renderer;
  // This and `pixels` are set together, or both stay null when no picture protocol was chosen;
  // Present tests this one before it takes the picture path.
  std::unique_ptr<PixelImage> pixel_image;
  std::unique_ptr<PixelPresenter> pixels;
  std::unique_ptr<CursesCanvas> canvas;
  std::unique_ptr<ColourPairs> pairs;
  std::unique_ptr<CellPresenter> cells;

  TerminalSize size{};
  // Pixels per character cell, not of the whole window: 800 pixels over 80 columns give 10. It is
  // 0 where the terminal reports no pixel size.
  TerminalSize cell_pixels{};
  Shown shown = Shown::kNothing;
  ScreenMode shown_mode = ScreenMode::kText;
  std::uint64_t shown_generation = 0;
  TerminalSize shown_request{};
  TerminalFrame frame;
  int shown_cursor = -1;  // curs_set state last set
  // The sizes the terminal was asked to take (CSI 8 t), once each.
  std::vector<TerminalSize> resizes_asked;
  // The lines beside the screen, and the region they were last drawn in.
  std::vector<AsideLine> aside;
  AsideRegion aside_drawn{};

  ~State();
  // `waiting`: the program is about to wait for a key.
  void Present(const Screen& screen, bool waiting);
  void UpdateSize();
  void ErasePicture();
  bool AskResize(TerminalSize needed);
  void PresentRequest(TerminalSize needed);
  void PresentCells(const Screen& screen);
  void PresentPixels(const Screen& screen, bool waiting);
  void PresentAside(const Screen& screen);
  void ShowCursor(const Screen& screen);
  void SetCursorShape(int visibility);
  [[nodiscard]] bool Fits(const Screen& screen) const;
  std::optional<Key> ReadKey(bool wait, const Screen& screen);
};

// The session is null when opening it failed, and then there is nothing to undo. Otherwise the
// picture is erased while the session can still write, and the former signal handler returns
// before curses shuts down.
TerminalHost::State::~State() {
  if (session == nullptr) return;
  ErasePicture();
  if (resize_handler) sigaction(SIGWINCH, &previous_resize, nullptr);
  session.reset();
}

// Curses does not know about the picture, so the erasing bytes go straight to the terminal.
// `shown` is left as it was: callers that go on drawing must set it and ask for a repaint with
// clearok.
void TerminalHost::State::ErasePicture() {
  if (shown == Shown::kPixels && pixels != nullptr) {
    session->Write(pixels->Erase());
    pixels->Forget();
  }
}

void TerminalHost::State::UpdateSize() {
  // Curses' own idea of the size serves as the fallback when the ioctl fails or reports zero
  // columns or rows; the check for zero also protects the divisions below.
  TerminalSize now{getmaxx(stdscr), getmaxy(stdscr)};
  struct winsize window {};
  if (ioctl(session->output_fd(), TIOCGWINSZ, &window) == 0 && window.ws_col > 0 &&
      window.ws_row > 0) {
    now = TerminalSize{window.ws_col, window.ws_row};
    cell_pixels = TerminalSize{window.ws_xpixel / window.ws_col, window.ws_ypixel / window.ws_row};
  }
  if (now == size) return;
  size = now;
  if (getmaxx(stdscr) != size.columns || getmaxy(stdscr) != size.rows) {
    // OnResize does nothing but interrupt the wait, so curses has to be told the new size here
    // before anything is drawn into stdscr.
    resize_term(size.rows, size.columns);
  }
  ErasePicture();
  // After a resize the terminal's contents can't be relied on. This makes the next refresh clear
  // and repaint everything, and kNothing makes the present methods start afresh instead of
  // skipping what seems unchanged.
  clearok(curscr, TRUE);
  shown = Shown::kNothing;
}

bool TerminalHost::State::Fits(const Screen& screen) const {
  return terminal::Fits(size, NeededSize(screen.mode()));
}

// Asks the terminal to take at least `needed` (once for each size) and waits
// a moment for it. Whether it fits now.
bool TerminalHost::State::AskResize(TerminalSize needed) {
  for (const TerminalSize& asked : resizes_asked) {
    // A size already asked for returns at once, so a terminal that ignores the request costs the
    // 300 ms wait once and not on every frame. If it obeys late, UpdateSize in the next Present
    // notices.
    if (asked == needed) return false;
  }
  resizes_asked.push_back(needed);
  session->Write(ResizeRequest(size, needed));
  const auto deadline = Clock::now() + kResizeWait;
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(kResizePoll);
    // Refreshing the size here also resets `shown` when it changed, so the frame that follows is
    // drawn in full.
    UpdateSize();
    if (terminal::Fits(size, needed)) return true;
  }
  return false;
}

void TerminalHost::State::Present(const Screen& screen, bool waiting) {
  UpdateSize();
  if (!Fits(screen)) {
    const TerminalSize needed = NeededSize(screen.mode());
    if (!AskResize(needed) && !Fits(screen)) {
      PresentRequest(needed);
      return;
    }
  }
  // A sixel picture needs a spare row below it, because one that reaches the bottom row can scroll
  // the terminal. With 30 graphics rows the terminal must have at least 31; at exactly 30 the
  // symbols are drawn instead.
  const bool picture =
      screen.mode() == ScreenMode::kGraphics && pixel_image != nullptr &&
      pixel_image->Usable(cell_pixels.columns, cell_pixels.rows) &&
      (pixel_image->protocol() != PixelProtocol::kSixel || size.rows > kGraphicsRows);
  if (picture) {
    PresentPixels(screen, waiting);
  } else {
    PresentCells(screen);
  }
}

void TerminalHost::State::PresentRequest(TerminalSize needed) {
  // The text also depends on the current size, but comparing `needed` is enough: UpdateSize resets
  // `shown` whenever the size changes, and that gets past this test.
  if (shown == Shown::kRequest && shown_request == needed) return;
  if (shown == Shown::kPixels) {
    ErasePicture();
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
  // The values are those of curs_set, 0 for hidden and 1 for normal. A `shown_cursor` of -1
  // matches neither, so the next call goes through to curses.
  if (shown_cursor == visibility) return;
  curs_set(visibility);
  shown_cursor = visibility;
}

void TerminalHost::State::ShowCursor(const Screen& screen) {
  if (screen.cursor_visible()) {
    // The model counts from 1 and curses from 0, so row 1, column 1 becomes 0, 0.
    wmove(stdscr, screen.cursor_row() - 1, screen.cursor_column() - 1);
    SetCursorShape(1);
  } else {
    SetCursorShape(0);
  }
}

void TerminalHost::State::PresentCells(const Screen& screen) {
  if (shown == Shown::kPixels) {
    ErasePicture();
    clearok(curscr, TRUE);
  }
  // False after a resize, a request, a picture or a change of mode. Then the window is erased and
  // the presenter must forget its cells, or it would take erased cells for ones still on display.
  const bool same_layout = shown == Shown::kCells && shown_mode == screen.mode();
  if (!same_layout) {
    werase(stdscr);
    cells->Forget();
  }
  // An unchanged generation saves building the frame; the lines beside the screen and the cursor
  // are still brought up to date below.
  if (!same_layout || shown_generation != screen.generation()) {
    if (screen.mode() == ScreenMode::kText) {
      BuildTextFrame(screen, session->depth(), &frame);
    } else {
      // Made on the first graphics frame drawn as symbols, so a session that stays in text mode or
      // shows pictures never builds it.
      if (symbol_renderer == nullptr) {
        symbol_renderer = std::make_unique<SymbolRenderer>(session->depth(), symbols);
      }
      // Render fills the frame first and the text cells then overwrite their places; in the other
      // order the symbols would replace the text.
      symbol_renderer->Render(screen, &frame);
      for (int row = 1; row <= kGraphicsRows; ++row) {
        for (int column = 1; column <= kGraphicsColumns; ++column) {
          const GraphicsTextCell& cell = screen.GraphicsCellAt(row, column);
          if (!cell.is_text) continue;
          frame[static_cast<std::size_t>((row - 1) * kGraphicsColumns + column - 1)] =
              TerminalCellForGraphicsText(session->depth(), cell);
        }
      }
    }
    cells->Draw(frame);
  }
  shown = Shown::kCells;
  shown_mode = screen.mode();
  shown_generation = screen.generation();
  // PresentAside moves the curses cursor while it writes, so ShowCursor has to come after it and
  // set the final position just before the refresh.
  PresentAside(screen);
  ShowCursor(screen);
  wnoutrefresh(stdscr);
  doupdate();
}

// Into stdscr, outside the screen's cells; curses sends only what changed.
void TerminalHost::State::PresentAside(const Screen& screen) {
  const AsideRegion region =
      aside.empty() ? AsideRegion{} : AsideRegionFor(size, NeededSize(screen.mode()));
  // Blanks the old region as well as the new one, so nothing stays behind when the lines move, get
  // shorter or disappear. With no lines the new region is empty and just the old one is cleared.
  for (const AsideRegion& clear : {aside_drawn, region}) {
    for (int row = clear.row; row < clear.row + clear.height && clear.width > 0; ++row) {
      wmove(stdscr, row, clear.column);
      for (int column = 0; column < clear.width; ++column) waddch(stdscr, ' ');
    }
  }
  for (const PlacedText& text : PlaceAside(aside, region)) {
    attr_t attributes = A_NORMAL;
    if (text.tone == AsideLine::Tone::kHeading) attributes = A_BOLD | A_UNDERLINE;
    if (text.tone == AsideLine::Tone::kBad) attributes = A_BOLD;
    wattrset(stdscr, attributes);
    mvwaddnstr(stdscr, text.row, text.column, text.text.c_str(),
               static_cast<int>(text.text.size()));
  }
  wattrset(stdscr, A_NORMAL);
  aside_drawn = region;
}

void TerminalHost::State::PresentPixels(const Screen& screen, bool waiting) {
  // A picture costs a megabyte on some protocols: it is sent only before a
  // wait for a key, never for the frames of a screen being drawn.
  if (!waiting) return;
  // The blank window must reach the terminal before the picture does; left pending, curses would
  // send it later, over the picture. Forget then makes the presenter treat the picture as not yet
  // sent.
  if (shown != Shown::kPixels) {
    werase(stdscr);
    SetCursorShape(0);
    wnoutrefresh(stdscr);
    doupdate();
    pixels->Forget();
  }
  const std::string out =
      pixels->Frame(screen, cell_pixels.columns, cell_pixels.rows,
                    TerminalSession::Capability("cnorm"), TerminalSession::Capability("civis"));
  if (!out.empty()) {
    session->Write(out);
    // The presenter was given the strings that show and hide the cursor and may have used them, so
    // the state last set through curs_set no longer counts as known.
    shown_cursor = -1;
  }
  // The second condition covers lines that were just removed: their region needs one more pass to
  // be cleared, after which its width is 0.
  if (!aside.empty() || aside_drawn.width > 0) {
    PresentAside(screen);
    wnoutrefresh(stdscr);
    doupdate();
  }
  shown = Shown::kPixels;
  shown_mode = screen.mode();
  shown_generation = screen.generation();
}

std::optional<Key> TerminalHost::State::ReadKey(bool wait, const Screen& screen) {
  for (;;) {
    // Presenting on each turn is what makes a resize visible: the signal interrupts the read, the
    // loop comes back here and the screen is laid out for the new size.
    Present(screen, true);
    pacer.FrameEnded(Clock::now());
    // Leaves before the read, so on a terminal that is too small a poll takes no key out of the
    // input.
    if (!wait && !Fits(screen)) return std::nullopt;
    // A wait passes -1, for no time limit, and a poll passes 0 to return at once.
    const KeyReader::Result read =
        reader->Read(wait ? std::chrono::milliseconds(-1) : std::chrono::milliseconds(0));
    switch (read.outcome) {
      case KeyReader::Outcome::kKey:
        // Keys typed while the request to enlarge shows are dropped.
        if (!Fits(screen)) continue;
        return read.key;
      case KeyReader::Outcome::kNothing:
        if (!wait) return std::nullopt;
        continue;
      case KeyReader::Outcome::kInterrupted:
        continue;
      case KeyReader::Outcome::kEnded:
        // The caller gets the same empty result as from a poll that found no key.
        return std::nullopt;
    }
  }
}

// ---------------------------------------------------------------------------

Expected<std::unique_ptr<TerminalHost>> TerminalHost::Create(const Settings& settings) {
  auto state = std::make_unique<State>();
  state->bell = settings.bell;
  Expected<std::unique_ptr<TerminalSession>> session_opened = TerminalSession::Open(settings.term);
  // Leaving here destroys a State without a session, which its destructor allows for.
  if (!session_opened) return Error{session_opened.error()};
  state->session = std::move(session_opened).value();
  TerminalSession& session = *state->session;

  struct sigaction resize {};
  sigemptyset(&resize.sa_mask);
  resize.sa_handler = OnResize;
  // Without SA_RESTART a blocked read returns with EINTR instead of resuming, which lets ReadKey
  // draw at the new size.
  resize.sa_flags = 0;
  // Installed after the session is open, so that it replaces any handler curses set up; that one
  // is kept in `previous_resize` for the destructor.
  state->resize_handler = sigaction(SIGWINCH, &resize, &state->previous_resize) == 0;

  state->reader = std::make_unique<KeyReader>(
      session.input_fd(), KeyParser(KnownKeySequences(), session.utf8()), kEscapeDelay);
  state->canvas = std::make_unique<CursesCanvas>(session.utf8());
  state->pairs = std::make_unique<ColourPairs>(
      session.pair_capacity(), session.depth() == ColourDepth::kNone, CursesPairDefiner());
  state->cells = std::make_unique<CellPresenter>(*state->canvas, *state->pairs);

  const std::string& name = session.terminal_name();
  // rfind with position 0 is a prefix test, so names such as linux-16color and vt220 count as
  // consoles and get the basic symbols under UTF-8.
  const bool console = name.rfind("linux", 0) == 0 || name.rfind("vt", 0) == 0;
  state->symbols =
      !session.utf8() ? SymbolSet::kAscii : (console ? SymbolSet::kBasic : SymbolSet::kFull);

  // Ask the terminal what it shows, once, before the first screen; keys
  // typed meanwhile wait in the reader. The Linux console shows no pictures
  // and would print the kitty query's text.
  const GraphicsSetting setting = settings.graphics;
  const bool linux_console = name.rfind("linux", 0) == 0;
  // The answer arrives as terminal input, so there is no point in asking when keys come from a
  // pipe or file. A forced setting skips the query and its delay.
  if (setting == GraphicsSetting::kAuto && session.keys_from_terminal() && !linux_console) {
    session.Write(kGraphicsQuery);
    state->reader->ReadReplies(kGraphicsQueryTimeout, GraphicsQueryAnswered);
  }
  const PixelProtocol protocol = ProtocolFor(setting, state->reader->replies());
  if (protocol != PixelProtocol::kNone) {
    state->pixel_image = std::make_unique<PixelImage>(protocol);
    state->pixels = std::make_unique<PixelPresenter>(*state->pixel_image);
  }
  // Opening the session ended with curs_set(0), so the cursor is already hidden.
  state->shown_cursor = 0;
  return std::unique_ptr<TerminalHost>(new TerminalHost(std::move(state)));
}

TerminalHost::TerminalHost(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defined here, where State is a complete type, because unique_ptr needs that to delete it.
TerminalHost::~TerminalHost() = default;

void TerminalHost::ScreenWillChange(const Screen& screen) {
  // A graphics frame is a picture rendered whole (the symbols alone take
  // tens of milliseconds).
  const FramePacer::Cost cost =
      screen.mode() == ScreenMode::kGraphics ? FramePacer::Cost::kCostly : FramePacer::Cost::kCheap;
  if (!state_->pacer.FrameDueBeforeChange(Clock::now(), cost)) return;
  // Passing false means a picture is not sent at this point; character cells and the enlarge
  // request are drawn as usual.
  state_->Present(screen, false);
  state_->pacer.FrameEnded(Clock::now());
}

std::optional<Key> TerminalHost::WaitKey(const Screen& screen) {
  return state_->ReadKey(true, screen);
}

std::optional<Key> TerminalHost::PollKey(const Screen& screen) {
  return state_->ReadKey(false, screen);
}

void TerminalHost::ShowAside(const std::vector<AsideLine>& lines) {
  // Stores a copy and draws nothing; the lines appear when a later present reaches PresentAside.
  state_->aside = lines;
}

void TerminalHost::Bell() {
  // The terminal's own visual bell (its flash capability; the audible bell
  // where it has none) when the user asks for it.
  if (state_->bell == BellStyle::kVisual) {
    flash();
  } else {
    beep();
  }
}

}  // namespace vord::platform::terminal
