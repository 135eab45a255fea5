// The program's front end in a terminal (ncursesw): presents the screen model
// at the top left of the terminal and reads the keyboard. Its parts:
// terminal_setup (taking the terminal over and giving it back), key_reader
// and key_parser (keys), colour_mapping and colour_pairs (colour),
// cell_presenter, symbol_renderer, pixel_presenter and pixel_image (drawing),
// size_request (the size), graphics_choice (pictures or symbols).
//
// - Colours: direct colour where terminfo describes the terminal so (for
//   example TERM=xterm-direct), the exact PC palette then; else the nearest
//   of the 256-colour cube and grey ramp (within 10/255 on every channel);
//   else the 16 ANSI colours standing for their PC counterparts; else 8 with
//   bold for bright foregrounds. COLORTERM is not consulted: ncurses can only
//   send the colours terminfo describes.
// - Frames: WaitKey and PollKey always present; ScreenWillChange presents the
//   screen as it stands before the change when the frame pacer says so (30 ms
//   after the end of the last frame; graphics frames only after the program
//   stood still that long). Only changed cells are drawn.
// - The graphics screen: text cells as text (their character in its colour
//   on black), the other cells as chafa's symbol characters; where the
//   terminal shows pictures (sixel, kitty, iTerm2) the pixels as one picture
//   on the 80 x 30 cell grid, sent again only when a non-text pixel changed
//   and only before a wait for a key. Before the first screen the terminal
//   is asked (kitty graphics query, primary device attributes: sixel is
//   attribute 4; at most 200 ms, once; not the Linux console, which has no
//   pictures); VORD_GRAPHICS=sixel, kitty, iterm or symbols forces the
//   choice, auto asks.
// - Size: 80 x 25 is needed in text mode, 80 x 30 in graphics mode. A smaller
//   terminal is first asked to resize itself (CSI 8 ; rows ; columns t); if
//   it does not, a request to enlarge it shows, which says that Ctrl+C
//   quits; meanwhile keys are not delivered (WaitKey drops them, PollKey
//   leaves them unread), so nothing is typed blind. The screen comes back
//   when the terminal is large enough again.
// - Keys: UTF-8 input (or the locale's one-byte character set) as code page
//   437 characters (others dropped), Enter 13, Backspace 8, Esc 27, other
//   control characters as their codes, the cursor, editing and function keys
//   as extended keys; unknown escape sequences (mouse reports, bracketed
//   paste markers, late replies) are swallowed whole. Ctrl+C stays a signal.
// - Characters: code page 437 shown as Unicode under a UTF-8 locale; under
//   another, what its character set lacks as the terminal's line-drawing set
//   or ASCII stand-ins (narrow_characters.h).
// - End of input (the terminal gone, standard input closed or at its end):
//   WaitKey returns nothing.
// - The terminal is restored by the destructor and, through a SignalGuard,
//   on every signal whose default action ends the program.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/expected.h"
#include "io/settings.h"
#include "pc/host.h"

namespace vord::platform::terminal {

class TerminalHost : public Host {
 public:
  // Takes over the terminal on standard output (keys from standard input)
  // that the settings' TERM names, showing pictures and sounding the bell as
  // they say, or says in one line (without the program name) why there is
  // no usable terminal.
  static Expected<std::unique_ptr<TerminalHost>> Create(const Settings& settings);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  void ScreenWillChange(const Screen& screen) override;
  std::optional<Key> WaitKey(const Screen& screen) override;
  std::optional<Key> PollKey(const Screen& screen) override;
  void Bell() override;
  // Below the screen when the terminal has rows beyond it, else to its right
  // when it has columns beyond it, in the terminal's own colours; shown
  // with the next frame.
  void ShowAside(const std::vector<AsideLine>& lines) override;

 private:
  struct State;
  explicit TerminalHost(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vord::platform::terminal
