// The graphics operations of the screen model, checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pc/screen.h"

namespace vord::platform {
namespace {

using Point = std::pair<int, int>;
using PointSet = std::set<Point>;

// Every pixel of colour `colour` on the screen.
PointSet PixelsOf(const Screen& screen, int colour) {
  PointSet points;
  for (int y = 0; y < kGraphicsHeight; ++y) {
    for (int x = 0; x < kGraphicsWidth; ++x) {
      if (screen.PixelAt(x, y) == colour) points.insert({x, y});
    }
  }
  return points;
}

class Drawing : public ::testing::Test {
 protected:
  Drawing() { screen.SetGraphicsMode(); }
  Screen screen;
};

TEST_F(Drawing, SetPixelSetsTheCurrentPointAndClips) {
  screen.SetPixel(10, 20, kYellow);
  EXPECT_EQ(screen.PixelAt(10, 20), kYellow);
  EXPECT_EQ(screen.current_x(), 10);
  EXPECT_EQ(screen.current_y(), 20);
  screen.SetPixel(700, -3, kYellow);  // off the screen: nothing drawn, the point still moves
  EXPECT_EQ(screen.current_x(), 700);
  EXPECT_EQ(screen.current_y(), -3);
  EXPECT_EQ(PixelsOf(screen, kYellow), (PointSet{{10, 20}}));
  EXPECT_EQ(screen.PixelAt(-1, 0), 0);
  EXPECT_EQ(screen.PixelAt(640, 0), 0);
  EXPECT_EQ(screen.PixelAt(0, 480), 0);
  screen.SetPixel(639, 479, kBlue);
  EXPECT_EQ(screen.PixelAt(639, 479), kBlue);
}

TEST_F(Drawing, IgnoredInTextMode) {
  screen.SetTextMode();
  screen.SetPixel(5, 5, kYellow);
  screen.DrawLine(0, 0, 100, 0, kYellow);
  screen.Turtle("R10");
  EXPECT_EQ(screen.PixelAt(5, 5), 0);
  EXPECT_EQ(screen.PixelAt(50, 0), 0);
}

TEST_F(Drawing, LinesIncludeBothEnds) {
  struct {
    int x1, y1, x2, y2;
    PointSet expected;
  } const kCases[] = {
      {5, 5, 5, 5, {{5, 5}}},
      {2, 3, 5, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {5, 3, 2, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {7, 9, 7, 6, {{7, 6}, {7, 7}, {7, 8}, {7, 9}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {10, 10, 7, 13, {{10, 10}, {9, 11}, {8, 12}, {7, 13}}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {0, 0, 1, 5, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {1, 5}}},
  };
  for (const auto& c : kCases) {
    Screen s;
    s.SetGraphicsMode();
    s.DrawLine(c.x1, c.y1, c.x2, c.y2, kBrightWhite);
    EXPECT_EQ(PixelsOf(s, kBrightWhite), c.expected)
        << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

TEST_F(Drawing, LinesAreClippedToTheScreen) {
  screen.DrawLine(-10, 5, 3, 5, kBrightWhite);
  EXPECT_EQ(PixelsOf(screen, kBrightWhite), (PointSet{{0, 5}, {1, 5}, {2, 5}, {3, 5}}));

  Screen corner;
  corner.SetGraphicsMode();
  corner.DrawLine(-5, 8, 10, -7, kBrightWhite);
  EXPECT_EQ(PixelsOf(corner, kBrightWhite), (PointSet{{0, 3}, {1, 2}, {2, 1}, {3, 0}}));

  // A clipped line keeps its pixels exactly where the whole line has them:
  // the same line drawn 300 pixels further right, wholly on the screen,
  // matches it pixel for pixel on the visible part.
  Screen clipped;
  clipped.SetGraphicsMode();
  clipped.DrawLine(-300, 7, 300, 207, kBrightWhite);
  Screen whole;
  whole.SetGraphicsMode();
  whole.DrawLine(0, 7, 600, 207, kBrightWhite);
  PointSet visible_part;
  for (const auto& [x, y] : PixelsOf(whole, kBrightWhite)) {
    if (x >= 300) visible_part.insert({x - 300, y});
  }
  EXPECT_EQ(PixelsOf(clipped, kBrightWhite), visible_part);
  EXPECT_EQ(visible_part.size(), 301U);

  // Lines of extreme length cost no more than the screen and draw the same
  // on-screen pixels as a short one along the same row.
  Screen far;
  far.SetGraphicsMode();
  far.DrawLine(INT_MIN, 100, INT_MAX, 100, kBrightWhite);
  far.DrawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kYellow);
  PointSet row;
  for (int x = 0; x < kGraphicsWidth; ++x) row.insert({x, 100});
  row.erase({100, 100});  // the diagonal crosses the row there
  EXPECT_EQ(PixelsOf(far, kBrightWhite), row);
  PointSet diagonal;
  for (int i = 0; i < kGraphicsHeight; ++i) diagonal.insert({i, i});
  EXPECT_EQ(PixelsOf(far, kYellow), diagonal);

  Screen off;
  off.SetGraphicsMode();
  off.DrawLine(-100, -100, -1, 700, kBrightWhite);
  off.DrawLine(650, 0, 900, 479, kBrightWhite);
  EXPECT_TRUE(PixelsOf(off, kBrightWhite).empty());
}

TEST_F(Drawing, BoxOutline) {
  screen.DrawBox(12, 8, 10, 10, kBrightWhite);  // corners in any order
  EXPECT_EQ(PixelsOf(screen, kBrightWhite),
            (PointSet{{10, 8}, {11, 8}, {12, 8}, {10, 9}, {12, 9}, {10, 10}, {11, 10}, {12, 10}}));
  Screen clipped;
  clipped.SetGraphicsMode();
  clipped.DrawBox(-5, -5, 2, 1, kBrightWhite);
  EXPECT_EQ(PixelsOf(clipped, kBrightWhite), (PointSet{{2, 0}, {2, 1}, {0, 1}, {1, 1}}));
}

// The midpoint outline of a circle around the origin, written out by hand:
// for each y from 0 while x >= y, x is the whole number nearest to
// sqrt(r^2 - y^2), mirrored into the eight octants.
PointSet Octants(const std::vector<Point>& first_octant, int cx, int cy) {
  PointSet points;
  for (const auto& [x, y] : first_octant) {
    for (const int sx : {-1, 1}) {
      for (const int sy : {-1, 1}) {
        points.insert({cx + sx * x, cy + sy * y});
        points.insert({cx + sx * y, cy + sy * x});
      }
    }
  }
  return points;
}

TEST_F(Drawing, CirclesAreTheMidpointOutline) {
  // clang-format off
  struct {
    int radius;
    std::vector<Point> first_octant;
    std::size_t pixel_count;
  } const kCases[] = {
      {0, {{0, 0}}, 1},
      {2, {{2, 0}, {2, 1}}, 12},
      {3, {{3, 0}, {3, 1}, {2, 2}}, 16},
      {20,
       {{20, 0}, {20, 1}, {20, 2}, {20, 3}, {20, 4}, {19, 5}, {19, 6}, {19, 7},
        {18, 8}, {18, 9}, {17, 10}, {17, 11}, {16, 12}, {15, 13}, {14, 14}},
       112},
  };
  // clang-format on
  for (const auto& c : kCases) {
    Screen s;
    s.SetGraphicsMode();
    s.DrawCircle(400, 175, c.radius, kBrightWhite);
    const PointSet drawn = PixelsOf(s, kBrightWhite);
    EXPECT_EQ(drawn, Octants(c.first_octant, 400, 175)) << "radius " << c.radius;
    EXPECT_EQ(drawn.size(), c.pixel_count) << "radius " << c.radius;
    for (const auto& [x, y] : drawn) {  // symmetric about both axes and the diagonals
      const int dx = x - 400;
      const int dy = y - 175;
      EXPECT_TRUE(drawn.count({400 - dx, y}) && drawn.count({x, 175 - dy}) &&
                  drawn.count({400 + dy, 175 + dx}))
          << "radius " << c.radius << " at " << x << "," << y;
    }
  }
  // Named pixels of the schematic's transistor body: top, right, and the
  // diagonal points.
  EXPECT_EQ(screen.PixelAt(400, 155), 0);
  screen.DrawCircle(400, 175, 20, kBrightWhite);
  EXPECT_EQ(screen.PixelAt(400, 155), kBrightWhite);
  EXPECT_EQ(screen.PixelAt(420, 175), kBrightWhite);
  EXPECT_EQ(screen.PixelAt(414, 189), kBrightWhite);
  EXPECT_EQ(screen.PixelAt(386, 161), kBrightWhite);
  EXPECT_EQ(screen.PixelAt(400, 175), 0);
}

TEST_F(Drawing, CirclesAreClipped) {
  screen.DrawCircle(0, 0, 3, kBrightWhite);
  EXPECT_EQ(PixelsOf(screen, kBrightWhite), (PointSet{{3, 0}, {3, 1}, {2, 2}, {1, 3}, {0, 3}}));

  Screen none;
  none.SetGraphicsMode();
  none.DrawCircle(320, 240, -1, kBrightWhite);
  none.DrawCircle(-50, 100, 20, kBrightWhite);
  none.DrawCircle(320, 240, INT_MAX, kBrightWhite);  // encloses the whole screen
  EXPECT_TRUE(PixelsOf(none, kBrightWhite).empty());

  // A huge circle whose edge crosses the screen draws only the visible arc:
  // near its top it is a nearly flat row of pixels.
  Screen huge;
  huge.SetGraphicsMode();
  huge.DrawCircle(320, 100 + 1000000, 1000000, kBrightWhite);
  EXPECT_EQ(huge.PixelAt(320, 100), kBrightWhite);
  EXPECT_EQ(huge.PixelAt(320, 101), 0);
  EXPECT_EQ(huge.PixelAt(320, 99), 0);
}

TEST_F(Drawing, FloodFillFillsTheInsideOfABox) {
  screen.DrawBox(10, 10, 20, 16, kBrightWhite);
  screen.DrawBox(30, 10, 40, 16, kBrightWhite);  // a second box that must stay empty
  screen.FloodFill(15, 13, kBlue, kBrightWhite);
  PointSet inside;
  for (int y = 11; y <= 15; ++y) {
    for (int x = 11; x <= 19; ++x) inside.insert({x, y});
  }
  EXPECT_EQ(PixelsOf(screen, kBlue), inside);
  EXPECT_EQ(PixelsOf(screen, kBrightWhite).size(), 2U * (2 * 11 + 2 * 5));
}

TEST_F(Drawing, FloodFillAroundObstaclesAndToTheScreenEdge) {
  // The frame of the result screen: a box that leaves a strip outside it.
  screen.DrawBox(1, 18, 638, 463, kBrightWhite);
  // A U-shaped wall inside, open at the top: the fill must go round it and
  // back down into it.
  screen.DrawLine(100, 100, 100, 300, kBrightWhite);
  screen.DrawLine(200, 100, 200, 300, kBrightWhite);
  screen.DrawLine(100, 300, 200, 300, kBrightWhite);
  screen.FloodFill(2, 19, kBlue, kBrightWhite);
  EXPECT_EQ(screen.PixelAt(2, 19), kBlue);
  EXPECT_EQ(screen.PixelAt(637, 462), kBlue);
  EXPECT_EQ(screen.PixelAt(150, 299), kBlue);  // inside the U
  EXPECT_EQ(screen.PixelAt(150, 301), kBlue);  // under it
  EXPECT_EQ(screen.PixelAt(0, 100), kBlack);   // outside the frame
  EXPECT_EQ(screen.PixelAt(639, 100), kBlack);
  EXPECT_EQ(screen.PixelAt(300, 17), kBlack);
  EXPECT_EQ(screen.PixelAt(300, 464), kBlack);
  EXPECT_EQ(PixelsOf(screen, kBlue).size(), 636U * 444U - 201U - 201U - 99U);

  // Filling outside the frame runs to the screen's edges and around it.
  screen.FloodFill(0, 0, kCyan, kBrightWhite);
  EXPECT_EQ(screen.PixelAt(639, 479), kCyan);
  EXPECT_EQ(screen.PixelAt(0, 479), kCyan);
  EXPECT_EQ(PixelsOf(screen, kCyan).size(), 640U * 480U - 638U * 446U);
  EXPECT_EQ(screen.PixelAt(2, 19), kBlue);
}

TEST_F(Drawing, FloodFillStopsAtTheFillColourAndOnTheBorder) {
  screen.DrawBox(10, 10, 30, 20, kBrightWhite);
  screen.DrawLine(20, 11, 20, 19, kYellow);  // a wall of another colour is filled over
  screen.FloodFill(12, 12, kBlue, kBrightWhite);
  EXPECT_EQ(screen.PixelAt(20, 15), kBlue);
  EXPECT_EQ(screen.PixelAt(25, 15), kBlue);

  Screen walled;
  walled.SetGraphicsMode();
  walled.DrawBox(10, 10, 30, 20, kBrightWhite);
  walled.DrawLine(20, 11, 20, 19, kBlue);  // already the fill colour: acts as a wall
  walled.FloodFill(12, 12, kBlue, kBrightWhite);
  EXPECT_EQ(walled.PixelAt(25, 15), kBlack);
  EXPECT_EQ(walled.PixelAt(15, 15), kBlue);
  // A fill that starts on the border colour does nothing.
  walled.FloodFill(10, 10, kCyan, kBrightWhite);
  EXPECT_TRUE(PixelsOf(walled, kCyan).empty());
  // A start point off the screen does nothing.
  walled.FloodFill(-1, 5, kCyan, kBrightWhite);
  walled.FloodFill(5, 480, kCyan, kBrightWhite);
  EXPECT_TRUE(PixelsOf(walled, kCyan).empty());
}

TEST_F(Drawing, FloodFillOfTheWholeEmptyScreen) {
  screen.FloodFill(320, 240, kBlue, kBrightWhite);
  EXPECT_EQ(PixelsOf(screen, kBlue).size(), 640U * 480U);
}

TEST_F(Drawing, TurtleMovesInEightDirections) {
  struct {
    const char* command;
    int end_x;
    int end_y;
  } const kCases[] = {
      {"U10", 100, 90}, {"D5", 100, 105},   {"L140", -40, 100}, {"R4", 104, 100},
      {"E5", 105, 95},  {"F15", 115, 115},  {"G10", 90, 110},   {"H10", 90, 90},
      {"r3", 103, 100}, {" U 2 ", 100, 98}, {"D0", 100, 100},
  };
  for (const auto& c : kCases) {
    Screen s;
    s.SetGraphicsMode();
    s.SetPixel(100, 100, kBrightWhite);
    s.SetColour(kYellow);
    s.Turtle(c.command);
    EXPECT_EQ(s.current_x(), c.end_x) << c.command;
    EXPECT_EQ(s.current_y(), c.end_y) << c.command;
    // The line runs from the start to the end in the current colour, both
    // ends included; where it leaves the screen it is clipped.
    PointSet expected;
    const int steps = std::max(std::abs(c.end_x - 100), std::abs(c.end_y - 100));
    for (int i = 0; i <= steps; ++i) {
      const int x = 100 + (steps == 0 ? 0 : (c.end_x - 100) / steps * i);
      const int y = 100 + (steps == 0 ? 0 : (c.end_y - 100) / steps * i);
      if (x >= 0) expected.insert({x, y});
    }
    EXPECT_EQ(PixelsOf(s, kYellow), expected) << c.command;
  }
}

TEST_F(Drawing, TurtleStringsContinueFromTheCurrentPoint) {
  // The resistor going up, from (300, 145): a zigzag 60 pixels long.
  screen.SetPixel(300, 145, kBrightWhite);
  for (const char* command : {"E5", "H10", "E10", "H10", "E10", "H10", "E5"}) {
    screen.Turtle(command);
  }
  EXPECT_EQ(screen.current_x(), 300);
  EXPECT_EQ(screen.current_y(), 85);
  for (const Point& p : {Point{305, 140}, Point{295, 130}, Point{305, 120}, Point{295, 110},
                         Point{305, 100}, Point{295, 90}, Point{300, 85}, Point{300, 145}}) {
    EXPECT_EQ(screen.PixelAt(p.first, p.second), kBrightWhite) << p.first << "," << p.second;
  }
  EXPECT_EQ(PixelsOf(screen, kBrightWhite).size(), 61U);
}

TEST_F(Drawing, MalformedAndHugeTurtleCommands) {
  screen.SetPixel(50, 60, kBrightWhite);
  for (const char* command : {"", "U", "X10", "U-5", "U1.5", "10", "UD5", "U 5x", "R+3"}) {
    screen.Turtle(command);
    EXPECT_EQ(screen.current_x(), 50) << command;
    EXPECT_EQ(screen.current_y(), 60) << command;
  }
  EXPECT_EQ(PixelsOf(screen, kBrightWhite).size(), 1U);

  // Lengths are cut to the coordinate limit, and so is the current point.
  screen.Turtle("R99999999999999999999999");
  EXPECT_EQ(screen.current_x(), kCoordinateLimit);
  EXPECT_EQ(screen.current_y(), 60);
  EXPECT_EQ(PixelsOf(screen, kBrightWhite).size(), 590U);  // x 50 to 639
  screen.Turtle("L268435456");                             // back across the whole screen
  EXPECT_EQ(screen.current_x(), 0);
  EXPECT_EQ(PixelsOf(screen, kBrightWhite).size(), 640U);
  screen.Turtle("L99999999999999999999999");
  EXPECT_EQ(screen.current_x(), -kCoordinateLimit);
  screen.Turtle("U99999999999999999999999");
  screen.Turtle("F99999999999999999999999");
  EXPECT_EQ(screen.current_x(), 0);
  EXPECT_EQ(screen.current_y(), 60);
  EXPECT_EQ(PixelsOf(screen, kBrightWhite).size(), 640U);
}

TEST_F(Drawing, ClearEmptiesThePictureAndTheTextGrid) {
  screen.DrawBox(0, 0, 639, 479, kBrightWhite);
  screen.Write("A");
  screen.Clear();
  EXPECT_TRUE(PixelsOf(screen, kBrightWhite).empty());
  EXPECT_EQ(screen.GraphicsCellAt(1, 1), GraphicsTextCell{});
}

TEST_F(Drawing, DrawingOverTextClearsOnlyTheTouchedCells) {
  screen.Locate(1, 1);
  screen.Write("AB");
  screen.DrawLine(8, 0, 8, 15, kBrightWhite);  // the left column of cell (1, 2)
  EXPECT_TRUE(screen.GraphicsCellAt(1, 1).is_text);
  EXPECT_FALSE(screen.GraphicsCellAt(1, 2).is_text);
  screen.FloodFill(600, 400, kBlue, kBrightWhite);  // fills around the glyph of 'A'
  EXPECT_FALSE(screen.GraphicsCellAt(1, 1).is_text);
}

}  // namespace
}  // namespace vord::platform
