// The frame pacer on made-up timelines: the interval runs from the end of a
// frame, and costly frames wait for the program to stand still.
#include "pc/frame_pacer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vord::platform {
namespace {

using std::chrono::milliseconds;
using Cost = FramePacer::Cost;

FramePacer::Clock::time_point At(int ms) {
  return FramePacer::Clock::time_point{} + milliseconds(1000000 + ms);
}

TEST(FramePacerTest, TheFirstChangeShowsWhatStoodBefore) {
  FramePacer cheap;
  EXPECT_TRUE(cheap.FrameDueBeforeChange(At(0), Cost::kCheap));
  FramePacer costly;
  EXPECT_TRUE(costly.FrameDueBeforeChange(At(0), Cost::kCostly));
}

TEST(FramePacerTest, TheIntervalRunsFromTheEndOfTheLastFrame) {
  const struct {
    int change_ms;
    bool due;
  } kCases[] = {{81, false}, {109, false}, {110, true}, {200, true}};
  for (const auto& c : kCases) {
    FramePacer pacer;
    // A frame that took 80 ms: began at 0, ended at 80.
    ASSERT_TRUE(pacer.FrameDueBeforeChange(At(0), Cost::kCheap));
    pacer.FrameEnded(At(80));
    EXPECT_EQ(pacer.FrameDueBeforeChange(At(c.change_ms), Cost::kCheap), c.due)
        << "change at " << c.change_ms << " ms";
  }
}

// Changes every millisecond for a second, each frame taking `frame_ms`: the
// number of frames shown.
int FramesOfASecondOfChanges(Cost cost, int frame_ms) {
  FramePacer pacer;
  int frames = 0;
  int now = 0;
  while (now < 1000) {
    if (pacer.FrameDueBeforeChange(At(now), cost)) {
      ++frames;
      now += frame_ms;
      pacer.FrameEnded(At(now));
    }
    ++now;
  }
  return frames;
}

TEST(FramePacerTest, SlowFramesLeaveTheProgramWholeIntervals) {
  // 80 ms frames and 30 ms after each: one every 110 ms, not one a change;
  // free frames: one every 30 ms.
  EXPECT_EQ(FramesOfASecondOfChanges(Cost::kCheap, 80), 10);
  EXPECT_EQ(FramesOfASecondOfChanges(Cost::kCheap, 0), 34);
}

TEST(FramePacerTest, CostlyFramesAreSkippedWhileDrawingGoesOn) {
  EXPECT_EQ(FramesOfASecondOfChanges(Cost::kCostly, 80), 1);
}

TEST(FramePacerTest, ACostlyFrameFollowsAQuietSpell) {
  FramePacer pacer;
  ASSERT_TRUE(pacer.FrameDueBeforeChange(At(0), Cost::kCostly));
  pacer.FrameEnded(At(80));
  EXPECT_FALSE(pacer.FrameDueBeforeChange(At(85), Cost::kCostly));
  EXPECT_FALSE(pacer.FrameDueBeforeChange(At(114), Cost::kCostly));
  // The program computed for 40 ms since its last change.
  EXPECT_TRUE(pacer.FrameDueBeforeChange(At(154), Cost::kCostly));
}

}  // namespace
}  // namespace vord::platform
