// The terminal taken over for the program, and given back: ncurses on
// standard output with single keys, no echo and no flow control, the colour
// depth terminfo describes, and a SignalGuard that restores the terminal
// when a signal ends the program. The destructor puts everything back.
//
// - TERM names an entry the system lacks (xterm-direct without Debian's
//   ncurses-term, say): the best entry that exists, xterm-256color, then
//   xterm.
// - The locale's character set is the terminal's: UTF-8, or another whose
//   characters each take one byte (Latin-1, say).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "hosts/terminal/colour_mapping.h"

namespace vord::platform::terminal {

class TerminalSession {
 public:
  // The terminal that `term` (TERM's value; nothing when unset) names taken
  // over, or in one line (without the program name) why there is no usable
  // terminal.
  static Expected<std::unique_ptr<TerminalSession>> Open(const std::optional<std::string>& term);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  [[nodiscard]] int output_fd() const { return output_fd_; }
  [[nodiscard]] int input_fd() const { return input_fd_; }
  // Whether keys come from the terminal itself (not from a pipe or a file).
  [[nodiscard]] bool keys_from_terminal() const { return keys_from_terminal_; }
  [[nodiscard]] ColourDepth depth() const { return depth_; }
  // The colour pairs the terminal has beside pair 0.
  [[nodiscard]] int pair_capacity() const { return pair_capacity_; }
  [[nodiscard]] bool utf8() const { return utf8_; }
  // The terminal entry in use (TERM, or the one that stood in for it).
  [[nodiscard]] const std::string& terminal_name() const { return terminal_name_; }

  // A terminfo string capability, or nothing when the terminal lacks it.
  [[nodiscard]] static std::string_view Capability(const char* name);
  // Writes bytes straight to the terminal, past ncurses.
  void Write(std::string_view bytes) const;

 private:
  TerminalSession() = default;
  struct Guard;
  void* screen_ = nullptr;  // ncurses' SCREEN
  int output_fd_ = 1;
  int input_fd_ = 0;
  bool keys_from_terminal_ = false;
  ColourDepth depth_ = ColourDepth::kNone;
  int pair_capacity_ = 0;
  bool utf8_ = true;
  std::string terminal_name_;
  std::unique_ptr<Guard> guard_;
};

// The terminfo entries tried for TERM, best first: TERM itself, then the
// stand-ins, without repeats.
std::vector<std::string> TerminalEntriesFor(const char* term);

}  // namespace vord::platform::terminal
