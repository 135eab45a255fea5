// What a front end (terminal, window, test script) offers the emulated PC:
// it presents the screen model and feeds it keys. Hosts know nothing of
// amplifiers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pc/keys.h"
#include "pc/screen.h"

namespace vord::platform {

// A line shown beside the emulated PC's screen, never on it, in the host's
// own text and colours.
struct AsideLine {
  enum class Tone { kPlain, kHeading, kGood, kBad };
  std::string text;  // UTF-8
  Tone tone = Tone::kPlain;
};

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
  // Shows `lines` beside the screen where the host has room for them (none
  // to take them away); a host without room shows nothing. The screen's own
  // cells and pixels stay as they are.
  virtual void ShowAside(const std::vector<AsideLine>& lines) { (void)lines; }
};

}  // namespace vord::platform
