/*
 * Checks where a picture with a 640 x 480 frame lands inside a window, and which window pixels a
 * rectangle of that frame covers. The placement one function returns is the input of the other, so
 * both work in the same window coordinates. The tests need no real window, just sizes and expected
 * rectangles.
 */
#include "hosts/window/window_layout.h"

#include <gtest/gtest.h>

namespace vord::platform::window {
namespace {

struct Placement {
  int width;
  int height;
  Scaling scaling;
  WindowRect expected;
};

bool operator==(const WindowRect& a, const WindowRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(FrameInWindow, WholeFactorsThatFitElseTheSmoothFit) {
  // At 1920 x 1080 the whole factor is the smaller of 1920 / 640 = 3 and 1080 / 480 = 2, and the
  // rest is halved: (1920 - 1280) / 2 = 320. Smoothly, 1279 wide gives 1279 * 3 / 4 = 959 high.
  const Placement kCases[] = {
      {640, 480, Scaling::kWhole, {0, 0, 640, 480}},
      {1280, 960, Scaling::kWhole, {0, 0, 1280, 960}},
      {1279, 960, Scaling::kWhole, {319, 240, 640, 480}},  // 2 x does not fit
      {1920, 1080, Scaling::kWhole, {320, 60, 1280, 960}},
      {3840, 2160, Scaling::kWhole, {640, 120, 2560, 1920}},
      {2000, 500, Scaling::kWhole, {680, 10, 640, 480}},
      {600, 480, Scaling::kWhole, {0, 15, 600, 450}},  // smaller than the frame
      {640, 480, Scaling::kSmooth, {0, 0, 640, 480}},
      {1279, 960, Scaling::kSmooth, {0, 0, 1279, 959}},
      {1920, 1080, Scaling::kSmooth, {240, 0, 1440, 1080}},
      {1000, 2000, Scaling::kSmooth, {0, 625, 1000, 750}},
      {1, 1, Scaling::kSmooth, {0, 0, 1, 1}},
      {0, 480, Scaling::kWhole, {0, 0, 0, 0}},
      {640, -1, Scaling::kSmooth, {0, 0, 0, 0}},
  };
  for (const Placement& c : kCases) {
    const WindowRect place = FrameInWindow(c.width, c.height, c.scaling);
    EXPECT_TRUE(place == c.expected) << c.width << " x " << c.height << ": " << place.x << ","
                                     << place.y << " " << place.width << " x " << place.height;
  }
}

TEST(WindowPixelsOf, CoversTheScaledRectangleWithinThePicture) {
  const FrameRect cursor{432, 437, 8, 2};
  // 2 x whole: exactly the doubled pixels, one more on the right and bottom.
  const WindowRect twice{320, 60, 1280, 960};
  const WindowRect a = WindowPixelsOf(cursor, twice, 0);
  EXPECT_TRUE(a == (WindowRect{320 + 864, 60 + 874, 17, 5}));
  // With a margin, clipped at the picture's edges.
  const WindowRect corner = WindowPixelsOf(FrameRect{636, 478, 4, 2}, twice, 2);
  EXPECT_EQ(corner.x + corner.width, 320 + 1280);
  EXPECT_EQ(corner.y + corner.height, 60 + 960);
  EXPECT_EQ(corner.x, 320 + 1272 - 2);
  // An empty placement has no pixels, and the margin must not make some.
  EXPECT_TRUE(WindowPixelsOf(cursor, WindowRect{}, 2) == WindowRect{});
}

}  // namespace
}  // namespace vord::platform::window
