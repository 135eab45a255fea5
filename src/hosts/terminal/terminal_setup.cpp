#include "hosts/terminal/terminal_setup.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/terminal/signal_guard.h"

namespace vord::platform::terminal {
namespace {

// Entries that stand in for a TERM the system has no entry for, best first.
constexpr const char* kStandInTerminals[] = {"xterm-256color", "xterm"};

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Whether terminfo has an entry of this name.
bool EntryExists(const std::string& name) {
  int status = 0;
  TERMINAL* saved = cur_term;
  if (setupterm(name.c_str(), -1, &status) != OK) {
    set_curterm(saved);
    return false;
  }
  TERMINAL* probe = cur_term;
  set_curterm(saved);
  del_curterm(probe);
  return true;
}

}  // namespace

struct TerminalSession::Guard {
  std::unique_ptr<SignalGuard> signals;
  bool have_modes = false;
  struct termios saved_modes {};
};

std::vector<std::string> TerminalEntriesFor(const char* term) {
  std::vector<std::string> names;
  if (term != nullptr && *term != '\0') names.emplace_back(term);
  for (const char* stand_in : kStandInTerminals) {
    if (names.empty() || names.front() != stand_in) names.emplace_back(stand_in);
  }
  return names;
}

std::string_view TerminalSession::Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

void TerminalSession::Write(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t written = write(output_fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

Expected<std::unique_ptr<TerminalSession>> TerminalSession::Open(
    const std::optional<std::string>& term) {
  if (isatty(STDOUT_FILENO) == 0) {
    return Error{"needs a terminal (standard output is not one) or a display"};
  }
  std::setlocale(LC_CTYPE, "");

  std::unique_ptr<TerminalSession> session(new TerminalSession());
  session->utf8_ = LocaleIsUtf8();
  session->keys_from_terminal_ = isatty(STDIN_FILENO) != 0;
  session->guard_ = std::make_unique<Guard>();
  Guard& guard = *session->guard_;
  guard.have_modes = tcgetattr(session->output_fd_, &guard.saved_modes) == 0;

  const std::string term_text = term.value_or("");
  SCREEN* screen = nullptr;
  if (!term_text.empty()) {
    // TERM unset says nothing of the terminal: no stand-in then.
    for (const std::string& name : TerminalEntriesFor(term_text.c_str())) {
      if (name != term_text && !EntryExists(name)) continue;
      screen = newterm(name.c_str(), stdout, stdin);
      if (screen != nullptr) {
        session->terminal_name_ = name;
        break;
      }
    }
  }
  if (screen == nullptr) {
    return Error{"cannot drive this terminal (TERM=" + term_text + ")"};
  }
  session->screen_ = screen;
  set_term(screen);
  if (Capability("cup").empty()) {
    endwin();
    delscreen(screen);
    session->screen_ = nullptr;
    return Error{"this terminal cannot place the cursor (TERM=" + term_text + ")"};
  }

  // Single keys, no echo; Ctrl+C, Ctrl+\ and Ctrl+Z keep their signals;
  // Ctrl+S and Ctrl+Q are keys, not flow control. Keys are read past
  // ncurses (KeyReader); keypad transmit mode stays on for the cursor keys.
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  typeahead(-1);
  struct termios modes {};
  if (tcgetattr(session->output_fd_, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(session->output_fd_, TCSANOW, &modes);
    def_prog_mode();
  }

  if (has_colors()) {
    start_color();
    use_default_colors();
    session->depth_ = ColourDepthFor(COLORS, tigetflag("RGB") > 0 || COLORS >= 0x1000000);
    session->pair_capacity_ = COLOR_PAIRS - 1;
  }
  curs_set(0);

  std::string restore;
  restore += Capability("sgr0");
  restore += Capability("cnorm");
  restore += Capability("rmkx");
  restore += Capability("rmcup");
  guard.signals = std::make_unique<SignalGuard>(
      session->output_fd_, guard.have_modes ? &guard.saved_modes : nullptr, restore);
  return session;
}

TerminalSession::~TerminalSession() {
  if (screen_ == nullptr) return;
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
  endwin();
  guard_->signals.reset();
  delscreen(static_cast<SCREEN*>(screen_));
}

}  // namespace vord::platform::terminal
