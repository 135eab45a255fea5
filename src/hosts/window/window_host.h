// The program in a desktop window: the emulated PC screen scaled to the
// window, the keyboard read through the desktop's text input, and the bell
// as a short tone or a flash. SDL stays inside this host's files.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/expected.h"
#include "io/settings.h"
#include "pc/host.h"
#include "pc/keys.h"
#include "pc/screen.h"

namespace vord::platform::window {

// The window always shows a 640 x 480 frame (4:3): the graphics screen fills
// it, the 640 x 400 text screen sits in its middle between black bands. It is
// scaled by the largest whole factor that fits the window (2 x at the start
// when the desktop has room), or with VORD_SCALE=smooth by any factor that
// fits, with black bars around it when the window's shape differs. F11 and
// Alt+Enter switch fullscreen on and off. Closing the window is the end of
// input: the window vanishes at once, a computation under way ends at its
// next screen change (ProgramExit{0}), and every later key request answers
// nothing, so the program ends with status 0. Ctrl+C ends the program
// wherever it stands with ProgramExit{130}, as SIGINT does in a terminal.
class WindowHost : public Host {
 public:
  // Opens the window on the display the settings name, scaling and sounding
  // the bell as they say, or says why not ("no display could be opened
  // (...)" without a desktop display) when SDL fails.
  static Expected<std::unique_ptr<WindowHost>> Create(const Settings& settings);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Keeps the window responsive (events are read at least every 10 ms while
  // the screen changes) and presents the screen as it stands before the
  // change when the frame pacer says so. Throws ProgramExit once the window
  // has been closed or Ctrl+C typed.
  void ScreenWillChange(const Screen& screen) override;
  // Presents the screen, blinking the cursor while it is visible (a blink
  // sends only the cursor's pixels), until a key arrives; nothing once the
  // window has been closed.
  std::optional<Key> WaitKey(const Screen& screen) override;
  std::optional<Key> PollKey(const Screen& screen) override;
  // An 800 Hz tone of a quarter second; a 150 ms flash of the inverted
  // window instead with VORD_BELL=visual or where no audio device opens.
  // Nothing the sound libraries print reaches standard error.
  void Bell() override;
  // In the PC's font below the frame (or to its right) where the window has
  // room; a window without room grows once to make it.
  void ShowAside(const std::vector<AsideLine>& lines) override;

 private:
  struct Sdl;
  explicit WindowHost(std::unique_ptr<Sdl> sdl);

  std::unique_ptr<Sdl> sdl_;
};

}  // namespace vord::platform::window
