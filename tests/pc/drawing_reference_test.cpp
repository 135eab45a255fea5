// The screen's line, circle and flood fill against slow references on random
// input of a fixed seed: the line against Bresenham's incremental walk of the
// whole (unclipped) line, the circle against the incremental midpoint
// algorithm drawn without clipping, the fill against a breadth-first search
// over four neighbours. Only the pixels that fall on the screen are compared,
// so the references never clip and the screen's clipping is checked too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <random>
#include <vector>

#include "pc/screen.h"

namespace vord::platform {
namespace {

constexpr unsigned kSeed = 1989U;

// A picture as the references draw it: a colour for every pixel.
struct Picture {
  std::vector<int> pixels = std::vector<int>(kGraphicsWidth * kGraphicsHeight, 0);

  void Plot(std::int64_t x, std::int64_t y, int colour) {
    if (x < 0 || x >= kGraphicsWidth || y < 0 || y >= kGraphicsHeight) return;
    pixels[static_cast<std::size_t>(y * kGraphicsWidth + x)] = colour;
  }
  [[nodiscard]] int At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y * kGraphicsWidth + x)];
  }
};

// The first pixel where the screen and the picture differ, as a message.
::testing::AssertionResult SamePixels(const Screen& screen, const Picture& picture) {
  for (int y = 0; y < kGraphicsHeight; ++y) {
    for (int x = 0; x < kGraphicsWidth; ++x) {
      if (screen.PixelAt(x, y) != picture.At(x, y)) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << screen.PixelAt(x, y)
               << ", the reference " << picture.At(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Bresenham's walk from (x1, y1) to (x2, y2), every pixel of it: along the
// longer axis one pixel a step, the other coordinate moving on when the error
// reaches half a pixel (a half moves it on, away from the start).
void ReferenceLine(Picture& picture, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                   std::int64_t y2, int colour) {
  const std::int64_t dx = std::abs(x2 - x1);
  const std::int64_t dy = std::abs(y2 - y1);
  const std::int64_t sx = x2 < x1 ? -1 : 1;
  const std::int64_t sy = y2 < y1 ? -1 : 1;
  std::int64_t x = x1;
  std::int64_t y = y1;
  if (dx >= dy) {
    std::int64_t error = 0;  // twice dx times the distance the line has run from y
    for (std::int64_t i = 0; i <= dx; ++i) {
      picture.Plot(x, y, colour);
      x += sx;
      error += 2 * dy;
      if (error >= dx && dx > 0) {
        y += sy;
        error -= 2 * dx;
      }
    }
  } else {
    std::int64_t error = 0;
    for (std::int64_t i = 0; i <= dy; ++i) {
      picture.Plot(x, y, colour);
      y += sy;
      error += 2 * dx;
      if (error >= dy) {
        x += sx;
        error -= 2 * dy;
      }
    }
  }
}

// The incremental midpoint circle as the textbooks give it: from (r, 0) up
// the first octant while x >= y, each point mirrored into all eight octants;
// the decision term says whether the midpoint between x and x - 1 on the next
// row lies outside the circle, and then x steps in.
void ReferenceCircle(Picture& picture, std::int64_t cx, std::int64_t cy, std::int64_t r,
                     int colour) {
  std::int64_t x = r;
  std::int64_t y = 0;
  std::int64_t decision = 1 - r;
  while (x >= y) {
    const std::int64_t points[8][2] = {{cx + x, cy + y}, {cx - x, cy + y}, {cx + x, cy - y},
                                       {cx - x, cy - y}, {cx + y, cy + x}, {cx - y, cy + x},
                                       {cx + y, cy - x}, {cx - y, cy - x}};
    for (const auto& point : points) picture.Plot(point[0], point[1], colour);
    ++y;
    if (decision < 0) {
      decision += 2 * y + 1;
    } else {
      --x;
      decision += 2 * (y - x) + 1;
    }
  }
}

// Breadth-first fill over four neighbours through every pixel that is
// neither `border` nor `fill`.
void ReferenceFill(Picture& picture, int x, int y, int fill, int border) {
  const auto fillable = [&](int px, int py) {
    const int value = picture.At(px, py);
    return value != border && value != fill;
  };
  if (!fillable(x, y)) return;
  std::deque<std::pair<int, int>> open = {{x, y}};
  picture.Plot(x, y, fill);
  while (!open.empty()) {
    const auto [px, py] = open.front();
    open.pop_front();
    const int next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[0] >= kGraphicsWidth || n[1] < 0 || n[1] >= kGraphicsHeight) continue;
      if (!fillable(n[0], n[1])) continue;
      picture.Plot(n[0], n[1], fill);
      open.emplace_back(n[0], n[1]);
    }
  }
}

class DrawingReference : public ::testing::Test {
 protected:
  DrawingReference() { screen.SetGraphicsMode(); }

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  Screen screen;
  Picture picture;
  std::mt19937 random{kSeed};
};

TEST_F(DrawingReference, LinesAreBresenhamsClippedToTheScreen) {
  for (int i = 0; i < 2000; ++i) {
    // Short lines inside, long ones across and beyond the edges, and a few
    // that lie wholly off the screen.
    const int reach = i % 3 == 0 ? 40 : 1500;
    const int x1 = Between(-reach, kGraphicsWidth + reach);
    const int y1 = Between(-reach, kGraphicsHeight + reach);
    const int x2 = i % 5 == 0 ? x1 + Between(-3, 3) : Between(-reach, kGraphicsWidth + reach);
    const int y2 = i % 7 == 0 ? y1 : Between(-reach, kGraphicsHeight + reach);
    const int colour = 1 + i % 15;
    screen.DrawLine(x1, y1, x2, y2, colour);
    ReferenceLine(picture, x1, y1, x2, y2, colour);
    if (i % 10 != 9) continue;  // compared ten lines at a time
    ASSERT_TRUE(SamePixels(screen, picture)) << "lines to " << i << ", the last (" << x1 << ", "
                                             << y1 << ") to (" << x2 << ", " << y2 << ")";
  }
}

TEST_F(DrawingReference, CirclesAreTheIncrementalMidpointOutline) {
  for (int i = 0; i < 600; ++i) {
    const int radius = i % 4 == 0 ? Between(0, 12) : Between(0, 900);
    const int cx = Between(-600, kGraphicsWidth + 600);
    const int cy = Between(-600, kGraphicsHeight + 600);
    const int colour = 1 + i % 15;
    screen.DrawCircle(cx, cy, radius, colour);
    ReferenceCircle(picture, cx, cy, radius, colour);
    if (i % 5 != 4) continue;  // compared five circles at a time
    ASSERT_TRUE(SamePixels(screen, picture))
        << "circles to " << i << ", the last at (" << cx << ", " << cy << ") radius " << radius;
  }
}

TEST_F(DrawingReference, FloodFillReachesWhatABreadthFirstSearchReaches) {
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    screen.Clear();
    screen.SetGraphicsMode();
    picture = Picture();
    // A random picture of outlines and specks in a few colours.
    const int shapes = Between(5, 60);
    for (int s = 0; s < shapes; ++s) {
      const int colour = Between(0, 3);
      const int x = Between(0, kGraphicsWidth - 1);
      const int y = Between(0, kGraphicsHeight - 1);
      switch (Between(0, 2)) {
        case 0: {
          const int x2 = Between(0, kGraphicsWidth - 1);
          const int y2 = Between(0, kGraphicsHeight - 1);
          screen.DrawLine(x, y, x2, y2, colour);
          ReferenceLine(picture, x, y, x2, y2, colour);
          break;
        }
        case 1: {
          const int r = Between(0, 200);
          screen.DrawCircle(x, y, r, colour);
          ReferenceCircle(picture, x, y, r, colour);
          break;
        }
        default:
          screen.SetPixel(x, y, colour);
          picture.Plot(x, y, colour);
          break;
      }
    }
    ASSERT_TRUE(SamePixels(screen, picture));
    const int x = Between(-2, kGraphicsWidth + 1);
    const int y = Between(-2, kGraphicsHeight + 1);
    const int fill = Between(0, 3);
    const int border = Between(0, 3);
    screen.FloodFill(x, y, fill, border);
    if (x >= 0 && x < kGraphicsWidth && y >= 0 && y < kGraphicsHeight) {
      ReferenceFill(picture, x, y, fill, border);
    }
    ASSERT_TRUE(SamePixels(screen, picture))
        << "fill from (" << x << ", " << y << ") with " << fill << " inside " << border;
  }
}

}  // namespace
}  // namespace vord::platform
