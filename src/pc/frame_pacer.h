// When a host presents the screen while the program is changing it. Hosts
// know nothing of what is drawn; they tell the pacer of each change and of
// each frame they end, and present before any wait for a key in any case.
//
// - Frames during changes come at most once an interval, counted from the
//   end of the last frame, so what a frame costs never decides how many
//   frames there are: however slow a frame, the program gets a whole
//   interval of work between two of them.
// - A costly frame (a picture of the graphics screen) is presented during
//   changes only after the program stood still for an interval: while a
//   drawing goes on, its intermediate frames are skipped, and the screen as
//   it finally stands comes with the next wait for a key.
#pragma once

#include <chrono>

namespace vord::platform {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDefaultInterval{30};

  enum class Cost {
    kCheap,   // a few changed cells or a texture upload
    kCostly,  // a picture that is rendered whole (tens of milliseconds)
  };

  explicit FramePacer(std::chrono::milliseconds interval = kDefaultInterval);

  // Called when the screen is about to change, at `now`: whether the host
  // should present the screen as it stands, before the change. The host
  // calls FrameEnded when that frame is out.
  [[nodiscard]] bool FrameDueBeforeChange(Clock::time_point now, Cost cost);
  // A frame (for a change or for a wait) ended at `now`.
  void FrameEnded(Clock::time_point now);

 private:
  std::chrono::milliseconds interval_;
  bool have_frame_ = false;
  Clock::time_point last_frame_end_{};
  bool have_change_ = false;
  Clock::time_point last_change_{};
};

}  // namespace vord::platform
