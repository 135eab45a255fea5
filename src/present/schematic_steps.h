// The result screen's drawing as data: the frame, the values panel and the
// circuit, step by step in the order drawn, each step with the switch it
// depends on. DrawSchematic walks this table.
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "pc/console.h"
#include "record/design_record.h"

namespace vord::present {

// Every line, circle, pixel and label is drawn in this colour.
inline constexpr int kDrawingColour = 15;

struct Point {
  int x = 0;
  int y = 0;
};

// A pixel set at `start` (which becomes the current point), then the turtle
// strings in order, each continuing where the last ended.
struct Path {
  Point start;
  std::vector<std::string_view> moves;
};

struct Rectangle {
  Point corner1;
  Point corner2;
};
struct Fill {
  Point seed;
  int fill_colour = 0;
  int border_colour = 0;
};
// Paths drawn one after another, each from its own start point.
struct Strokes {
  std::vector<Path> paths;
};
struct Circle {
  Point centre;
  int radius = 0;
};
struct Pixels {
  std::vector<Point> points;
};
// A text at a row and column (from 1) of the 80 x 30 grid.
struct Label {
  int row = 0;
  int column = 0;
  std::string_view text = {};
};

using Shape = std::variant<Rectangle, Fill, Strokes, Circle, Pixels, Label>;

enum class When { kAlways, kUnswamped, kSwamped, kPnp, kNpn };

struct SchematicStep {
  std::string_view element = {};
  When when = When::kAlways;
  Shape shape;
};

// Every step in the order drawn.
const std::vector<SchematicStep>& SchematicSteps();

// Whether a step drawn `when` belongs to the drawing of `record`: swamped is
// `swamped` = 1, PNP is `pnp` = 1.
bool Applies(When when, const design::DesignRecord& record);

// Draws one shape in kDrawingColour (a fill in its own colours).
void DrawShape(platform::Console& console, const Shape& shape);

}  // namespace vord::present
