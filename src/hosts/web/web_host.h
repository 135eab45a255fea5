// The program's front end in a web page: presents the screen model on the
// page's canvas and takes the page's key events. Built with emscripten and
// ASYNCIFY: a wait for a key hands control back to the browser until a key
// arrives or the cursor blinks, and so does a frame presented during a long
// computation, so the page stays responsive and shows the computing notices.
//
// - Frames: the 640 x 480 frame of the pixel hosts (the text screen between
//   black bands), the same pixels as the window and the scripted host's
//   pictures; the page scales it by whole numbers. WaitKey and PollKey always
//   present; ScreenWillChange presents the screen as it stands before the
//   change when the FramePacer says a frame is due (30 ms after the last one,
//   or after the key that started the work) and the screen is not blank
//   from a Clear, then yields. PollKey yields when it finds no key, so a
//   loop that polls for one lets the page deliver it.
// - The cursor: the PC's underline cursor, blinking every 114 ms.
// - Keys: the page's key events with the window's translation (DomKeyToKeys);
//   up to 64 typed ahead while the program computes wait for it.
// - The bell: the window's tone through Web Audio; a visual flash where the
//   page may not play sound.
// - The page (vord_page.js) provides Module.vordPage; see there.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "pc/host.h"

namespace vord::platform::web {

class WebHost : public Host {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  void ScreenWillChange(const Screen& screen) override;
  std::optional<Key> WaitKey(const Screen& screen) override;
  std::optional<Key> PollKey(const Screen& screen) override;
  void Bell() override;

  // A key event from the page (its KeyboardEvent.key), to the host that is
  // running; ignored when none is.
  static void TakeDomKey(std::string_view dom_key);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Tells the page that the program ended with `status`.
void ShowProgramEnded(int status);
// Tells the page that the program cannot start, and why (one line).
void ShowStartFailure(std::string_view message);

}  // namespace vord::platform::web
