// What a front end (terminal, window, test script) offers the emulated PC:
// it presents the screen model and feeds it keys. Hosts know nothing of
// amplifiers.
#pragma once

#include <optional>

#include "pc/keys.h"
#include "pc/screen.h"

namespace vord::platform {

class Host {
 public:
  virtual ~Host() = default;

  // Tells the host the screen is about to change. When its frame pacer
  // (pc/frame_pacer.h) says a frame is due, the host presents the
  // screen as it stands now, before the change: after a quiet spell (a long
  // computation) that is what the user saw all along, never the half-drawn
  // state after a Clear.
  virtual void ScreenWillChange(const Screen& screen) = 0;
  // Presents the screen and blocks until a key arrives. Returns nothing at the
  // end of input (closed keyboard, vanished terminal, closed window).
  virtual std::optional<Key> WaitKey(const Screen& screen) = 0;
  // Presents the screen and returns a waiting key, or nothing at once.
  virtual std::optional<Key> PollKey(const Screen& screen) = 0;
  // Sounds the bell.
  virtual void Bell() = 0;
};

}  // namespace vord::platform
