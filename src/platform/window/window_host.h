// The program in a desktop window: the emulated PC screen shown at whole
// multiples of its pixels, the keyboard read through the desktop's text
// input, and the bell as a short tone. SDL stays inside this host's files.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace vord::platform::window {

// The window always shows a 640 x 480 frame (4:3): the graphics screen fills
// it, the 640 x 400 text screen sits in its middle between black bands. It is
// scaled by the largest whole factor that fits the window (2 x at the start
// when the desktop has room), with black bars around it when the window's
// shape differs. Closing the window is the end of input: the window vanishes
// at once, and every later key request answers nothing, so the program ends
// with status 0 at its next wait.
class WindowHost : public Host {
 public:
  // Opens the window, or returns nothing with `error` set when there is no
  // display or SDL fails. A missing audio device only silences the bell.
  static std::unique_ptr<WindowHost> Create(std::string* error);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Keeps the window responsive (events are read at most every 10 ms) and
  // presents the screen as it stands before the change when the last frame
  // is 30 ms old or older.
  void ScreenWillChange(const Screen& screen) override;
  // Presents the screen, blinking the cursor while it is visible, until a key
  // arrives; nothing once the window has been closed.
  std::optional<Key> WaitKey(const Screen& screen) override;
  std::optional<Key> PollKey(const Screen& screen) override;
  // An 800 Hz tone of a quarter second; silent without an audio device.
  void Bell() override;

 private:
  struct Sdl;
  explicit WindowHost(std::unique_ptr<Sdl> sdl);

  std::unique_ptr<Sdl> sdl_;
};

}  // namespace vord::platform::window
