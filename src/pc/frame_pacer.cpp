#include "pc/frame_pacer.h"

namespace vord::platform {

FramePacer::FramePacer(std::chrono::milliseconds interval) : interval_(interval) {}

bool FramePacer::FrameDueBeforeChange(Clock::time_point now, Cost cost) {
  const bool quiet_before = !have_change_ || now - last_change_ >= interval_;
  have_change_ = true;
  last_change_ = now;
  if (have_frame_ && now - last_frame_end_ < interval_) return false;
  return cost == Cost::kCheap || quiet_before;
}

void FramePacer::FrameEnded(Clock::time_point now) {
  have_frame_ = true;
  last_frame_end_ = now;
}

}  // namespace vord::platform
