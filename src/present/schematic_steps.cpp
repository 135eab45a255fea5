/*
 * Holds the schematic as an ordered list of shapes and knows how to draw each kind. The list is
 * built once, on first use, and covers all circuit variants; a condition on each step selects
 * those that fit a record's polarity and swamping. Drawing a shape picks the console calls by the
 * shape's type. The caller must keep the list's order, since the flood fills rely on what has and
 * has not yet been drawn.
 */
#include "present/schematic_steps.h"

#include <array>
#include <initializer_list>

#include "pc/screen_geometry.h"

namespace vord::present {
namespace {

using Moves = std::vector<std::string_view>;

// Seven diagonal strokes, swinging 5 pixels either side of the lead, 60
// pixels long in all.
constexpr std::array<std::string_view, 7> kResistorUp = {"E5",  "H10", "E10", "H10",
                                                         "E10", "H10", "E5"};
// The upward zigzag mirrored: F and G run down-right and down-left where E and H run up-right and
// up-left. The sideways moves cancel (5 - 10 + 10 - 10 + 10 - 10 + 5 = 0), so the lead out
// continues at the x of the lead in.
constexpr std::array<std::string_view, 7> kResistorDown = {"F5",  "G10", "F10", "G10",
                                                           "F10", "G10", "F5"};

// The lead in, the zigzag, then the lead out.
Moves ThroughResistor(std::initializer_list<std::string_view> lead_in,
                      const std::array<std::string_view, 7>& zigzag, std::string_view lead_out) {
  // The moves are views, not copies, so the strings passed in must outlive the step table; string
  // literals do. R1 starts at y = 175, rises 30 to 145, 60 through the zigzag to 85 and 30 more to
  // 55, just below the terminal circle centred at y = 51 with radius 3.
  Moves moves(lead_in);
  moves.insert(moves.end(), zigzag.begin(), zigzag.end());
  moves.push_back(lead_out);
  return moves;
}

// Ground: three lines 20, 14 and 8 pixels long, 5 pixels apart, centred under
// the lead at x = `left` + 10, the longest at `top`.
Strokes GroundAt(int left, int top) {
  // Each line starts 3 pixels further right and is 6 shorter, which keeps the centre fixed: for
  // `left` = 290 they span 290 to 310, 293 to 307 and 296 to 304, all centred on x = 300.
  return Strokes{
      {{{left, top}, {"R20"}}, {{left + 3, top + 5}, {"R14"}}, {{left + 6, top + 10}, {"R8"}}}};
}

// Wraps a single path as Strokes, so simple lines and symbols of several parts share one way of
// being drawn.
Strokes Line(Point start, Moves moves) {
  return Strokes{{Path{start, std::move(moves)}}};
}

// Order matters at the start. Each fill follows the rectangle that bounds it and is seeded one
// pixel inside the corner, and it spreads until it meets the drawing colour. The panel divider
// runs the full height from y = 25 to 355, so drawn before the panel fill it would confine the
// black to the part left of x = 60. The circuit comes after the fills for the same reason: its
// lines have the border colour and would hold back the blue.
std::vector<SchematicStep> BuildSteps() {
  using platform::kBlack;
  using platform::kBlue;
  // Coordinates are chained by hand, so moving one part means moving its neighbours. The upper
  // emitter resistor runs from (390, 180) by F15 to (405, 195), then down 30 + 60 + 30 to y = 315.
  // There an unswamped design has its ground; a swamped one continues with RE, down 10 + 60 + 30
  // to the ground at y = 415. Swamping also lowers the bypass branch by 95 pixels, from y = 210 to
  // 305, so that it leaves between the two resistors.
  return {
      {"frame", When::kAlways, Rectangle{{1, 18}, {638, 463}}},
      {"frame fill", When::kAlways, Fill{{2, 19}, kBlue, kDrawingColour}},
      {"values panel", When::kAlways, Rectangle{{8, 25}, {165, 355}}},
      {"panel fill", When::kAlways, Fill{{9, 26}, kBlack, kDrawingColour}},
      {"panel divider", When::kAlways, Line({60, 25}, {"D330"})},
      {"transistor body", When::kAlways, Circle{{400, 175}, 20}},
      {"base bar", When::kAlways, Line({390, 165}, {"D20"})},
      {"base lead", When::kAlways, Line({390, 175}, {"L140"})},
      {"C1 right plate", When::kAlways, Line({250, 165}, {"D20"})},
      {"C1 left plate", When::kAlways, Line({245, 165}, {"D20"})},
      {"input lead", When::kAlways, Line({245, 175}, {"L50"})},
      {"R1", When::kAlways, Line({300, 175}, ThroughResistor({"U30"}, kResistorUp, "U30"))},
      {"R2", When::kAlways, Line({300, 175}, ThroughResistor({"D30"}, kResistorDown, "D30"))},
      {"ground under R2", When::kAlways, GroundAt(290, 295)},
      {"collector and RC", When::kAlways,
       Line({390, 170}, ThroughResistor({"E15", "U30"}, kResistorUp, "U29"))},
      {"output lead to C2", When::kAlways, Line({404, 140}, {"R50"})},
      {"C2 left plate", When::kAlways, Line({455, 130}, {"D20"})},
      {"C2 right plate", When::kAlways, Line({460, 130}, {"D20"})},
      {"output lead", When::kAlways, Line({460, 140}, {"R50"})},
      {"emitter and upper emitter resistor", When::kAlways,
       Line({390, 180}, ThroughResistor({"F15", "D30"}, kResistorDown, "D30"))},
      {"bypass branch", When::kUnswamped, Line({404, 210}, {"R60", "D50"})},
      {"emitter junction dot", When::kUnswamped, Circle{{405, 210}, 2}},
      {"C3 plates", When::kUnswamped, Strokes{{{{455, 260}, {"R20"}}, {{455, 265}, {"R20"}}}}},
      {"C3 lead to ground", When::kUnswamped, Line({465, 265}, {"D49"})},
      {"ground under C3", When::kUnswamped, GroundAt(455, 315)},
      {"bypass branch", When::kSwamped, Line({404, 305}, {"R60", "D50"})},
      {"junction dot between RES and RE", When::kSwamped, Circle{{405, 305}, 2}},
      {"C3 plates", When::kSwamped, Strokes{{{{455, 355}, {"R20"}}, {{455, 360}, {"R20"}}}}},
      {"C3 lead to ground", When::kSwamped, Line({465, 360}, {"D55"})},
      {"ground under C3", When::kSwamped, GroundAt(455, 415)},
      {"ground under the emitter resistor", When::kUnswamped, GroundAt(395, 315)},
      {"lower emitter resistor RE", When::kSwamped,
       Line({405, 315}, ThroughResistor({"D10"}, kResistorDown, "D30"))},
      {"ground under RE", When::kSwamped, GroundAt(395, 415)},
      {"PNP emitter mark", When::kPnp, Line({390, 180}, {"R4"})},
      {"NPN emitter arrowhead", When::kNpn, Strokes{{{{405, 195}, {"U5"}}, {{405, 195}, {"L5"}}}}},
      {"NPN arrowhead fill", When::kNpn, Pixels{{{404, 193}, {404, 192}, {403, 194}, {402, 194}}}},
      {"label RC", When::kAlways, Label{6, 53, "RC"}},
      {"label RE", When::kUnswamped, Label{16, 53, "RE"}},
      {"label C3", When::kUnswamped, Label{17, 62, "C3"}},
      {"label RES", When::kSwamped, Label{16, 53, "RES"}},
      {"label RE", When::kSwamped, Label{23, 53, "RE"}},
      {"label C3", When::kSwamped, Label{23, 61, "C3"}},
      {"input terminal", When::kAlways, Circle{{192, 175}, 3}},
      {"supply terminal above R1", When::kAlways, Circle{{300, 51}, 3}},
      {"base junction dot", When::kAlways, Circle{{300, 175}, 2}},
      {"supply terminal above RC", When::kAlways, Circle{{405, 33}, 3}},
      {"collector junction dot", When::kAlways, Circle{{405, 140}, 2}},
      {"output terminal", When::kAlways, Circle{{513, 140}, 3}},
      {"label Q1", When::kAlways, Label{10, 47, "Q1"}},
      {"label C2", When::kAlways, Label{11, 58, "C2"}},
      {"label Out", When::kAlways, Label{9, 66, "Out"}},
      {"supply label by RC", When::kPnp, Label{3, 53, "-Vcc"}},
      {"supply label by R1", When::kPnp, Label{3, 36, "-Vcc"}},
      {"supply label by RC", When::kNpn, Label{3, 53, "+Vcc"}},
      {"supply label by R1", When::kNpn, Label{3, 36, "+Vcc"}},
      {"label R1", When::kAlways, Label{7, 40, "R1"}},
      {"label R2", When::kAlways, Label{15, 40, "R2"}},
      {"label In", When::kAlways, Label{11, 22, "In"}},
      {"label C1", When::kAlways, Label{10, 31, "C1"}},
  };
}

// Joins several lambdas into one object with all their call operators, so std::visit picks the one
// matching the shape held. A shape type added to the variant without a lambda of its own fails to
// compile.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Takes the template arguments from the lambdas given in braces, whose types cannot be written
// out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

const std::vector<SchematicStep>& SchematicSteps() {
  // Initialised on the first call and kept until the program ends, so callers may hold the
  // reference.
  static const std::vector<SchematicStep> steps = BuildSteps();
  return steps;
}

// Unswamped and NPN are tested as "not 1", the exact complement of their counterparts. Any record
// thus gets one variant of each pair, never both or neither.
bool Applies(When when, const design::DesignRecord& record) {
  switch (when) {
    case When::kAlways:
      return true;
    case When::kUnswamped:
      return record.swamped != 1;
    case When::kSwamped:
      return record.swamped == 1;
    case When::kPnp:
      return record.pnp == 1;
    case When::kNpn:
      return record.pnp != 1;
  }
  // Reached only by a value outside the enum; such a step is not drawn.
  return false;
}

void DrawShape(platform::Console& console, const Shape& shape) {
  std::visit(Overloaded{
                 [&](const Rectangle& r) {
                   console.DrawBox(r.corner1.x, r.corner1.y, r.corner2.x, r.corner2.y,
                                   kDrawingColour);
                 },
                 [&](const Fill& f) {
                   console.FloodFill(f.seed.x, f.seed.y, f.fill_colour, f.border_colour);
                 },
                 [&](const Strokes& s) {
                   for (const Path& path : s.paths) {
                     // Moves are relative, so without this pixel the first one would set off from
                     // wherever the previous drawing left the current point.
                     console.SetPixel(path.start.x, path.start.y, kDrawingColour);
                     for (std::string_view move : path.moves) console.Turtle(move);
                   }
                 },
                 [&](const Circle& c) {
                   console.DrawCircle(c.centre.x, c.centre.y, c.radius, kDrawingColour);
                 },
                 [&](const Pixels& p) {
                   for (const Point& point : p.points)
                     console.SetPixel(point.x, point.y, kDrawingColour);
                 },
                 [&](const Label& l) { console.PrintAt(l.row, l.column, l.text); },
             },
             shape);
}

}  // namespace vord::present
