// PlotSvg over PLplot's svg device: the only file that talks to PLplot. Each
// plot is its own PLplot stream, written into memory and ended before the
// function returns, so no PLplot state outlives a call.
#include <plplot/plplot.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "report/html_text.h"
#include "report/plot.h"

// PLplot's own, declared in its internal header: the test hook fails with it.
extern "C" void plexit(PLCHAR_VECTOR message);

namespace vord::report {
namespace {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

// PLplot's colour map 0 for every plot: background, ink, grid, marks, then
// the series colours in the order series are given.
constexpr int kBackground = 0;
constexpr int kInk = 1;
constexpr int kGrid = 2;
constexpr int kMarkInk = 3;
constexpr int kFirstSeries = 4;
constexpr std::array<Rgb, 12> kPalette = {{
    {255, 255, 255},  // background
    {0, 0, 0},        // axes, ticks, labels
    {221, 221, 221},  // grid
    {110, 110, 110},  // marks
    {31, 119, 180},   // series: blue
    {214, 39, 40},    // red
    {44, 160, 44},    // green
    {255, 127, 14},   // orange
    {148, 103, 189},  // purple
    {140, 86, 75},    // brown
    {227, 119, 194},  // pink
    {23, 190, 207},   // cyan
}};
constexpr std::size_t kSeriesColours = kPalette.size() - kFirstSeries;

// The margins around the viewport, in points: the y axis' numbers and title,
// the right edge, the plot's title.
constexpr double kLeftMargin = 70;
constexpr double kRightMargin = 19;
constexpr double kTopMargin = 40;
constexpr PLINT kDotSymbol = 17;  // PLplot's filled dot (U+2022 on a unicode device)
constexpr PLFLT kDotScale = 2.2;  // dots this many times PLplot's default symbol size
constexpr PLINT kDashedLine = 2;
constexpr PLINT kSolidLine = 1;

std::string Hex(const Rgb& c) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "#%02X%02X%02X", c.r, c.g, c.b);
  return text.data();
}

int SeriesColourIndex(std::size_t index) {
  return kFirstSeries + static_cast<int>(index % kSeriesColours);
}

// PLplot reads '#' as its escape character.
std::string PlplotText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    out.push_back(c);
    if (c == '#') out.push_back('#');
  }
  return out;
}

struct Range {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();

  void Take(double v) {
    if (!std::isfinite(v)) return;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  [[nodiscard]] bool empty() const { return low > high; }

  // Widened a little on both sides, and to a span when it is one value.
  [[nodiscard]] Range Padded(double fraction, double empty_low, double empty_high) const {
    if (empty()) return {empty_low, empty_high};
    double span = high - low;
    if (!std::isfinite(span)) return {low, high};  // the data fill the doubles' range
    if (span <= 0) span = std::max(std::abs(high) * 0.1, 1e-12);
    return {low - span * fraction, high + span * fraction};
  }
};

// The points of a series as PLplot draws them: x on the decade scale when the
// plot is logarithmic, points that are not finite left out.
struct Points {
  std::vector<PLFLT> x;
  std::vector<PLFLT> y;
};

double PlotX(const Plot& plot, double x) {
  if (!plot.log_x) return x;
  return x > 0 ? std::log10(x) : std::numeric_limits<double>::quiet_NaN();
}

Points DrawnPoints(const Plot& plot, const Series& series) {
  Points points;
  const std::size_t n = std::min(series.x.size(), series.y.size());
  for (std::size_t i = 0; i < n; ++i) {
    const double x = PlotX(plot, series.x[i]);
    if (std::isfinite(x) && std::isfinite(series.y[i])) {
      points.x.push_back(x);
      points.y.push_back(series.y[i]);
    }
  }
  return points;
}

void SetPalette() {
  plscmap0n(static_cast<PLINT>(kPalette.size()));
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    plscol0(static_cast<PLINT>(i), kPalette[i].r, kPalette[i].g, kPalette[i].b);
  }
}

// Boxes on the page in the SVG's own units (points), y up from the bottom.
struct Box {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;

  [[nodiscard]] bool Meets(const Box& o, double pad) const {
    return x0 - pad < o.x1 && o.x0 < x1 + pad && y0 - pad < o.y1 && o.y0 < y1 + pad;
  }
  [[nodiscard]] bool Within(const Box& o) const {
    return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1;
  }
  [[nodiscard]] bool Finite() const {
    return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
  }
};

// Whether the segment from a to b passes through the box (Liang-Barsky).
bool SegmentMeets(const Box& box, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const std::array<double, 4> p = {-dx, dx, -dy, dy};
  const std::array<double, 4> q = {ax - box.x0, box.x1 - ax, ay - box.y0, box.y1 - ay};
  double t0 = 0;
  double t1 = 1;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  return true;
}

// A text's box relative to its reference point, in character heights (plgchr's):
// PLplot centres a lying text a little below the point, and DejaVu Sans, the
// browsers' sans-serif here, reaches this far above and below it; a character
// is at most about this wide on average.
constexpr double kTextAbove = 0.72;
constexpr double kTextBelow = 0.86;
constexpr double kCharWidth = 0.80;
constexpr double kClearance = 0.3;  // character heights between a label and what it avoids

std::size_t Characters(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(
      text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U; }));
}

// The viewport on the page, the world window it shows, the character height.
struct Frame {
  Box port;
  Range x;
  Range y;
  double h = 0;  // character height in points

  [[nodiscard]] double PageX(double wx) const {
    return port.x0 + (wx - x.low) / (x.high - x.low) * (port.x1 - port.x0);
  }
  [[nodiscard]] double PageY(double wy) const {
    return port.y0 + (wy - y.low) / (y.high - y.low) * (port.y1 - port.y0);
  }
  [[nodiscard]] double WorldX(double px) const {
    return x.low + (px - port.x0) / (port.x1 - port.x0) * (x.high - x.low);
  }
  [[nodiscard]] double WorldY(double py) const {
    return y.low + (py - port.y0) / (port.y1 - port.y0) * (y.high - y.low);
  }
  [[nodiscard]] double Width(std::string_view text) const {
    return kCharWidth * h * static_cast<double>(Characters(text));
  }
  // A label lying along x with its reference point at (px, py), `just` of it
  // left of the point; or standing upright, reading upwards.
  [[nodiscard]] Box Lying(double px, double py, double just, std::string_view text) const {
    const double w = Width(text);
    return {px - just * w, py - kTextBelow * h, px - just * w + w, py + kTextAbove * h};
  }
  [[nodiscard]] Box Upright(double px, double py, double just, std::string_view text) const {
    const double w = Width(text);
    return {px - kTextAbove * h, py - just * w, px + kTextBelow * h, py - just * w + w};
  }
};

// The character height in points and the viewport on the page, as PLplot has them.
Frame CurrentFrame(const Plot& plot, const Range& x, const Range& y) {
  PLFLT default_mm = 0;
  PLFLT height_mm = 0;
  plgchr(&default_mm, &height_mm);
  PLFLT page_x0 = 0, page_x1 = 0, page_y0 = 0, page_y1 = 0;  // mm
  plgspa(&page_x0, &page_x1, &page_y0, &page_y1);
  PLFLT port_x0 = 0, port_x1 = 0, port_y0 = 0, port_y1 = 0;  // shares of the page
  plgvpd(&port_x0, &port_x1, &port_y0, &port_y1);
  const double points_per_mm = page_x1 > page_x0 ? plot.width / (page_x1 - page_x0) : 0;
  Frame frame;
  frame.port = {port_x0 * plot.width, port_y0 * plot.height, port_x1 * plot.width,
                port_y1 * plot.height};
  frame.x = x;
  frame.y = y;
  frame.h = height_mm * points_per_mm;
  return frame;
}

// How many of the drawn series' segments and dots a box covers.
int DataUnder(const Plot& plot, const Frame& frame, const Box& box) {
  int hits = 0;
  for (const Series& s : plot.series) {
    const Points points = DrawnPoints(plot, s);
    for (std::size_t i = 0; i < points.x.size(); ++i) {
      const double px = frame.PageX(points.x[i]);
      const double py = frame.PageY(points.y[i]);
      if (s.style != SeriesStyle::kLine) {
        const double r = 0.4 * frame.h;
        if (box.Meets({px - r, py - r, px + r, py + r}, 0)) ++hits;
      }
      if (s.style != SeriesStyle::kDots && s.style != SeriesStyle::kWords && i > 0 &&
          SegmentMeets(box, frame.PageX(points.x[i - 1]), frame.PageY(points.y[i - 1]), px, py)) {
        ++hits;
      }
    }
  }
  return hits;
}

// One place a label can take: its reference point and its box.
struct Place {
  double px = 0;
  double py = 0;
  double just = 0;
  Box box;
};

struct MarkLine {
  Box line;  // a box of no width or no height
  std::size_t mark = 0;
};

// The first of the places that meets no other mark's line, no label already
// placed and stays inside the viewport; of those, the one over the least data.
// Where none is clear, the one with the fewest such conflicts.
std::size_t ChoosePlace(const Plot& plot, const Frame& frame, const std::vector<Place>& places,
                        std::size_t mark, const std::vector<MarkLine>& lines,
                        const std::vector<Box>& placed) {
  const double pad = kClearance * frame.h;
  std::size_t best = 0;
  double best_cost = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < places.size(); ++i) {
    const Box& box = places[i].box;
    if (!box.Finite()) continue;
    const Box inside = {frame.port.x0 + pad, frame.port.y0 + pad, frame.port.x1 - pad,
                        frame.port.y1 - pad};
    int conflicts = box.Within(inside) ? 0 : 1;
    for (const MarkLine& line : lines) {
      if (line.mark != mark && box.Meets(line.line, pad)) ++conflicts;
    }
    for (const Box& other : placed) {
      if (box.Meets(other, pad)) ++conflicts;
    }
    const double cost = conflicts * 1e6 + DataUnder(plot, frame, box);
    if (cost < best_cost) {
      best_cost = cost;
      best = i;
    }
  }
  return best;
}

// The places a lying label of a level line can take: above or below the line,
// at either end or beside an upright line.
std::vector<Place> LyingPlaces(const Frame& frame, double line_y, std::string_view text,
                               const std::vector<MarkLine>& lines) {
  const double pad = kClearance * frame.h;
  const double inset = 0.01 * (frame.port.x1 - frame.port.x0);
  std::vector<std::pair<double, double>> xs = {{frame.port.x0 + inset, 0}};  // (x, just)
  for (const MarkLine& line : lines) {
    if (line.line.x0 == line.line.x1) xs.emplace_back(line.line.x0 + pad, 0);
  }
  for (const MarkLine& line : lines) {
    if (line.line.x0 == line.line.x1) xs.emplace_back(line.line.x0 - pad, 1);
  }
  xs.emplace_back(frame.port.x1 - inset, 1);
  std::vector<Place> places;
  for (const auto& [px, just] : xs) {
    for (const double py :
         {line_y + pad + kTextBelow * frame.h, line_y - pad - kTextAbove * frame.h}) {
      places.push_back({px, py, just, frame.Lying(px, py, just, text)});
    }
  }
  return places;
}

// The places an upright label of an upright line can take: right or left of
// it, from the bottom or from the top.
std::vector<Place> UprightPlaces(const Frame& frame, double line_x, std::string_view text) {
  const double pad = kClearance * frame.h;
  const double tall = frame.port.y1 - frame.port.y0;
  std::vector<Place> places;
  for (const auto& [py, just] :
       {std::pair{frame.port.y0 + 0.03 * tall, 0.0}, std::pair{frame.port.y1 - 0.03 * tall, 1.0}}) {
    for (const double px :
         {line_x + pad + kTextAbove * frame.h, line_x - pad - kTextBelow * frame.h}) {
      places.push_back({px, py, just, frame.Upright(px, py, just, text)});
    }
  }
  return places;
}

void DrawMarks(const Plot& plot, const Frame& frame) {
  const Range& x = frame.x;
  const Range& y = frame.y;
  std::vector<MarkLine> lines;
  for (std::size_t i = 0; i < plot.marks.size(); ++i) {
    const Mark& mark = plot.marks[i];
    if (mark.axis == Mark::Axis::kX) {
      const double at = frame.PageX(PlotX(plot, mark.at));
      if (std::isfinite(at)) lines.push_back({{at, frame.port.y0, at, frame.port.y1}, i});
    } else {
      const double at = frame.PageY(mark.at);
      if (std::isfinite(at)) lines.push_back({{frame.port.x0, at, frame.port.x1, at}, i});
    }
  }
  plcol0(kMarkInk);
  plwidth(1.0);
  pllsty(kDashedLine);
  for (const Mark& mark : plot.marks) {
    std::array<PLFLT, 2> xs{};
    std::array<PLFLT, 2> ys{};
    if (mark.axis == Mark::Axis::kX) {
      const double at = PlotX(plot, mark.at);
      if (!std::isfinite(at)) continue;
      xs = {at, at};
      ys = {y.low, y.high};
    } else {
      if (!std::isfinite(mark.at)) continue;
      xs = {x.low, x.high};
      ys = {mark.at, mark.at};
    }
    plline(2, xs.data(), ys.data());
  }
  pllsty(kSolidLine);
  // The lying labels first: they are long and have fewer places to go.
  std::vector<Box> placed;
  for (const bool lying : {true, false}) {
    for (const MarkLine& line : lines) {
      const Mark& mark = plot.marks[line.mark];
      if ((mark.axis == Mark::Axis::kY) != lying) continue;
      const std::vector<Place> places = lying ? LyingPlaces(frame, line.line.y0, mark.label, lines)
                                              : UprightPlaces(frame, line.line.x0, mark.label);
      const Place& place = places[ChoosePlace(plot, frame, places, line.mark, lines, placed)];
      placed.push_back(place.box);
      const std::string label = PlplotText(mark.label);
      plptex(frame.WorldX(place.px), frame.WorldY(place.py), lying ? 1 : 0, lying ? 0 : 1,
             place.just, label.c_str());
    }
  }
}

// The legend: how many columns its entries take.
PLINT LegendColumns(const Plot& plot, PLINT entries) {
  std::size_t longest = 0;
  for (const Series& s : plot.series) longest = std::max(longest, Characters(s.name));
  // Each column holds its symbol and its longest text; they stand side by
  // side within the page's width.
  if (entries <= 2 || longest > 34) return 1;
  if (entries <= 4 || longest > 20) return 2;
  return 3;
}

// The series a legend names: every one but words drawn as words.
std::vector<std::size_t> LegendSeries(const Plot& plot, const std::vector<bool>& as_words) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < plot.series.size(); ++i) {
    if (!as_words[i]) shown.push_back(i);
  }
  return shown;
}

constexpr PLFLT kLegendTextScale = 0.8;
constexpr PLFLT kLegendTextSpacing = 1.7;

// Draws the legend under the viewport, `below` points under its bottom edge,
// and gives its height in points.
double DrawLegend(const Plot& plot, const std::vector<bool>& as_words, double below) {
  const std::vector<std::size_t> shown = LegendSeries(plot, as_words);
  const auto n = static_cast<PLINT>(shown.size());
  if (n == 0) return 0;
  std::vector<PLINT> options(n);
  std::vector<PLINT> colours(n);
  std::vector<PLINT> styles(n, kSolidLine);
  std::vector<PLFLT> widths(n);
  std::vector<PLINT> symbol_numbers(n, 1);
  std::vector<PLFLT> symbol_scales(n, kDotScale);
  std::vector<std::string> texts(n);
  std::vector<const char*> text_pointers(n);
  std::vector<const char*> symbols(n, "•");
  for (PLINT i = 0; i < n; ++i) {
    const std::size_t index = shown[static_cast<std::size_t>(i)];
    const Series& s = plot.series[index];
    options[i] = s.style == SeriesStyle::kLine          ? PL_LEGEND_LINE
                 : s.style == SeriesStyle::kLineAndDots ? PL_LEGEND_LINE | PL_LEGEND_SYMBOL
                                                        : PL_LEGEND_SYMBOL;
    colours[i] = SeriesColourIndex(ColourIndex(plot, index));
    widths[i] = s.width_px;
    texts[i] = PlplotText(s.name);
    text_pointers[i] = texts[i].c_str();
  }
  std::vector<PLINT> box_colours(n, 0);
  std::vector<PLINT> box_patterns(n, 0);
  std::vector<PLFLT> box_scales(n, 0);
  std::vector<PLFLT> box_widths(n, 0);
  PLFLT width = 0;
  PLFLT height = 0;
  const std::vector<PLINT> text_colours(n, kInk);
  const PLINT columns = LegendColumns(plot, n);
  const PLINT rows = (n + columns - 1) / columns;
  PLFLT port_x0 = 0, port_x1 = 0, port_y0 = 0, port_y1 = 0;
  plgvpd(&port_x0, &port_x1, &port_y0, &port_y1);
  const double port_tall = (port_y1 - port_y0) * plot.height;
  pllegend(&width, &height, PL_LEGEND_BACKGROUND | PL_LEGEND_ROW_MAJOR,
           PL_POSITION_OUTSIDE | PL_POSITION_BOTTOM, 0, below / port_tall, 0.08, kBackground, kInk,
           kSolidLine, rows, columns, n, options.data(), 1.0, kLegendTextScale, kLegendTextSpacing,
           0.0, text_colours.data(), text_pointers.data(), box_colours.data(), box_patterns.data(),
           box_scales.data(), box_widths.data(), colours.data(), styles.data(), widths.data(),
           colours.data(), symbol_scales.data(), symbol_numbers.data(), symbols.data());
  return height * port_tall;
}

// Whether each series' words run into each other, same row, neighbouring x:
// then it is drawn as dots and named in the legend instead.
std::vector<bool> DrawnAsWords(const Plot& plot, const Frame& frame) {
  std::vector<bool> words(plot.series.size(), false);
  for (std::size_t i = 0; i < plot.series.size(); ++i) {
    const Series& s = plot.series[i];
    if (s.style != SeriesStyle::kWords) continue;
    std::vector<std::pair<double, double>> at;  // (y, page x)
    const Points points = DrawnPoints(plot, s);
    for (std::size_t k = 0; k < points.x.size(); ++k) {
      at.emplace_back(points.y[k], frame.PageX(points.x[k]));
    }
    // Every word series of the plot shares the rows.
    for (const Series& other : plot.series) {
      if (&other == &s || other.style != SeriesStyle::kWords) continue;
      const Points more = DrawnPoints(plot, other);
      for (std::size_t k = 0; k < more.x.size(); ++k) {
        at.emplace_back(more.y[k], frame.PageX(more.x[k]));
      }
    }
    std::ranges::sort(at);
    const double room = frame.Width(s.word.size() >= 3 ? s.word : "yes") + kClearance * frame.h;
    bool fits = true;
    for (std::size_t k = 1; k < at.size(); ++k) {
      if (at[k].first == at[k - 1].first && at[k].second - at[k - 1].second < room) fits = false;
    }
    words[i] = fits;
  }
  return words;
}

// The data ranges of the series and marks, padded; a plot of rows shows each
// row with room above it for its name.
void PlotRanges(const Plot& plot, Range* x, Range* y) {
  Range xs;
  Range ys;
  for (const Series& s : plot.series) {
    const Points points = DrawnPoints(plot, s);
    for (std::size_t i = 0; i < points.x.size(); ++i) {
      xs.Take(points.x[i]);
      ys.Take(points.y[i]);
    }
  }
  for (const Mark& mark : plot.marks) {
    (mark.axis == Mark::Axis::kX ? xs : ys)
        .Take(mark.axis == Mark::Axis::kX ? PlotX(plot, mark.at) : mark.at);
  }
  // Words need room at the ends for half of themselves.
  const bool words = std::ranges::any_of(
      plot.series, [](const Series& s) { return s.style == SeriesStyle::kWords; });
  *x = xs.Padded(words ? 0.05 : 0.025, 0, 1);
  *y = ys.Padded(0.08, 0, 1);
  if (!plot.x_rows.empty()) *x = xs.Padded(0.5 / std::max(xs.high - xs.low, 1.0), 0, 1);
  if (!plot.y_rows.empty()) {
    *y = {-0.5, static_cast<double>(plot.y_rows.size()) - 0.35};
  }
}

// How far under the viewport's bottom edge each thing beneath it stands, in
// points: the rows of texts, the x axis' title, the legend.
struct Beneath {
  std::vector<double> rows;  // each row's reference point
  double label = 0;
  double legend = 0;  // its top
  double bottom = 0;  // the margin all of it needs
};

constexpr PLFLT kCharScale = 0.95;
// PLplot's default character height on a 640 x 400 page, kept on every page
// size so that text is the same size in every plot.
constexpr PLFLT kCharMm = 3.669;
constexpr PLFLT kRowScale = 0.8;

Beneath Below(const Plot& plot, double h, double legend_height) {
  Beneath at;
  double cursor = (plot.x_rows.empty() ? 1.9 : 2.2) * h;  // under the axis' numbers
  const double row_h = h * kRowScale / kCharScale;
  for (std::size_t r = 0; r < plot.x_rows.size(); ++r) {
    at.rows.push_back(cursor + kTextAbove * row_h + 0.1 * row_h);
    cursor += 1.4 * row_h;
  }
  if (!plot.x_rows.empty()) cursor += 0.2 * h;
  at.label = cursor + 0.75 * h;
  cursor = at.label + kTextBelow * h + 0.3 * h;
  at.legend = cursor;
  at.bottom = cursor + legend_height + (legend_height > 0 ? 0.4 * h : 0.2 * h);
  return at;
}

void DrawRows(const Plot& plot, const Frame& frame, const Beneath& beneath) {
  plschr(0, kRowScale);
  PLFLT default_mm = 0;
  PLFLT row_mm = 0;
  plgchr(&default_mm, &row_mm);
  const double row_h = frame.h * kRowScale / kCharScale;
  for (std::size_t r = 0; r < plot.x_rows.size(); ++r) {
    const TickRow& row = plot.x_rows[r];
    const double disp = beneath.rows[r] / row_h;
    plmtex("b", disp, -0.012, 1.0, PlplotText(row.name).c_str());
    for (std::size_t i = 0; i < row.texts.size(); ++i) {
      const double pos = (static_cast<double>(i + 1) - frame.x.low) / (frame.x.high - frame.x.low);
      if (pos < 0 || pos > 1) continue;
      plmtex("b", disp, pos, 0.5, PlplotText(row.texts[i]).c_str());
    }
  }
  plschr(0, kCharScale);
}

void DrawRowNames(const Plot& plot, const Frame& frame) {
  const double above = (kTextAbove + kClearance + kTextBelow) * frame.h;
  const double inset = 0.01 * (frame.port.x1 - frame.port.x0);
  plcol0(kInk);
  for (std::size_t r = 0; r < plot.y_rows.size(); ++r) {
    const double py = frame.PageY(static_cast<double>(r)) + above;
    plptex(frame.WorldX(frame.port.x0 + inset), frame.WorldY(py), 1, 0, 0,
           PlplotText(plot.y_rows[r]).c_str());
  }
}

void DrawSeries(const Plot& plot, const std::vector<bool>& as_words) {
  for (std::size_t i = 0; i < plot.series.size(); ++i) {
    const Series& s = plot.series[i];
    const Points points = DrawnPoints(plot, s);
    if (points.x.empty()) continue;
    const auto n = static_cast<PLINT>(points.x.size());
    plcol0(SeriesColourIndex(ColourIndex(plot, i)));
    plwidth(s.width_px);
    if (as_words[i]) {
      const std::string word = PlplotText(s.word);
      for (PLINT k = 0; k < n; ++k) plptex(points.x[k], points.y[k], 1, 0, 0.5, word.c_str());
      continue;
    }
    const bool line = s.style == SeriesStyle::kLine || s.style == SeriesStyle::kLineAndDots;
    if (line && n > 1) plline(n, points.x.data(), points.y.data());
    if (s.style != SeriesStyle::kLine) {
      plssym(0, kDotScale);
      plpoin(n, points.x.data(), points.y.data(), kDotSymbol);
      plssym(0, 1.0);
    }
  }
}

// Draws everything but the SVG's wrapping, the viewport's bottom `bottom`
// points up the page; gives the margin the things under the plot need.
double DrawPlot(const Plot& plot, const Range& x, const Range& y, double bottom,
                bool measure_only) {
  pladv(0);
  plschr(kCharMm, kCharScale);
  const double wide = plot.width;
  const double tall = plot.height;
  plvpor(kLeftMargin / wide, 1 - kRightMargin / wide, bottom / tall, 1 - kTopMargin / tall);
  plwind(x.low, x.high, y.low, y.high);
  const Frame frame = CurrentFrame(plot, x, y);
  const std::vector<bool> as_words = DrawnAsWords(plot, frame);
  if (measure_only) {
    // Only the legend's height matters here.
    return Below(plot, frame.h, DrawLegend(plot, as_words, 0)).bottom;
  }
  const bool rows = !plot.y_rows.empty();
  const char* x_grid = plot.log_x ? "gl" : "g";
  const char* x_axis = plot.log_x ? "bcnstl" : "bcnst";
  plcol0(kGrid);
  plwidth(0.5);
  plbox(x_grid, 0, 0, rows ? "" : "g", 0, 0);
  plcol0(kInk);
  plwidth(1.0);
  plbox(x_axis, 0, 0, rows ? "bc" : "bcnstv", 0, 0);
  const Beneath beneath = Below(plot, frame.h, 0);
  DrawRows(plot, frame, beneath);
  plmtex("b", beneath.label / frame.h, 0.5, 0.5, PlplotText(plot.x_label).c_str());
  plmtex("l", 4.2, 0.5, 0.5, PlplotText(plot.y_label).c_str());
  plschr(0, 1.1);
  plmtex("t", 1.2, 0.5, 0.5, PlplotText(plot.title).c_str());
  plschr(0, kCharScale);

  DrawMarks(plot, frame);
  if (rows) DrawRowNames(plot, frame);
  DrawSeries(plot, as_words);
  plwidth(1.0);
  plcol0(kInk);
  DrawLegend(plot, as_words, beneath.legend);
  return beneath.bottom;
}

// PLplot's SVG made fit to stand inline among other plots: no prologue, ids
// prefixed with the plot's id, the size left to the page.
std::string InlineSvg(std::string svg, const Plot& plot) {
  const std::string& id = plot.id;
  const std::size_t start = svg.find("<svg");
  if (start != std::string::npos) svg.erase(0, start);
  const std::string own = "id=\"" + id + "-";
  for (const std::string_view from : {std::string_view("id=\""), std::string_view("url(#")}) {
    const std::string to = from == "id=\"" ? own : "url(#" + id + "-";
    for (std::size_t at = svg.find(from); at != std::string::npos;
         at = svg.find(from, at + to.size())) {
      svg.replace(at, from.size(), to);
    }
  }
  const std::string size = "width=\"" + std::to_string(plot.width) + "pt\"\n  height=\"" +
                           std::to_string(plot.height) + "pt\"";
  if (const std::size_t at = svg.find(size); at != std::string::npos) {
    svg.replace(at, size.size(),
                "class=\"plot-svg\" role=\"img\" id=\"" + EscapeHtml(id) + "\" aria-label=\"" +
                    EscapeHtml(plot.title) + "\"");
  }
  return svg;
}

// What PLplot reports through its abort handler, instead of its own lines on
// standard error.
std::string& PlplotComplaints() {
  static std::string complaints;
  return complaints;
}

// PLplot's abort handler, called from C: keeps the messages (up to a
// kilobyte of them) and throws nothing back into PLplot.
void KeepComplaint(PLCHAR_VECTOR message) noexcept {
  constexpr std::size_t kMostComplaintBytes = 1000;
  try {
    std::string& complaints = PlplotComplaints();
    if (complaints.size() >= kMostComplaintBytes || message == nullptr) return;
    if (!complaints.empty()) complaints += "; ";
    complaints += message;
  } catch (...) {
    // No memory for the message: what was kept stays.
  }
}

// PLplot ends the process in plexit once its exit handler returns. While a
// stream draws, the handler never returns: it keeps PLplot's message in a
// buffer of its own (nothing to allocate) and jumps back to where the stream
// began, which ends the stream and reports the failure (TakePlotFailure).
// The frames the jump leaves hold nothing to destroy when PLplot fails in
// starting its stream; one that fails in the midst of a drawing loses the
// drawing's own working memory, and the program goes on to say why.
std::jmp_buf* plplot_exit_to = nullptr;
std::array<char, 256> plplot_exit_message{};
bool plplot_failed = false;  // since the last TakePlotFailure
const char* failure_for_tests = nullptr;

void KeepFailure(PLCHAR_VECTOR message) noexcept {
  if (!plplot_failed) {
    std::snprintf(plplot_exit_message.data(), plplot_exit_message.size(), "%s",
                  message != nullptr ? message : "");
  }
  plplot_failed = true;
}

int LeavePlplot(PLCHAR_VECTOR message) noexcept {
  KeepFailure(message);
  if (plplot_exit_to != nullptr) std::longjmp(*plplot_exit_to, 1);
  return 1;  // outside a stream PLplot ends the process, as it always did
}

// PLplot's devices, as plgDevs lists them; false after a PLplot error.
bool ListDevices(PLCHAR_VECTOR** menu, PLCHAR_VECTOR** names, int* count) {
  std::jmp_buf start;
  if (setjmp(start) != 0) {
    plplot_exit_to = nullptr;
    return false;
  }
  plplot_exit_to = &start;
  plsexit(LeavePlplot);
  plgDevs(menu, names, count);
  plplot_exit_to = nullptr;
  return true;
}

}  // namespace

Status CheckPlotDevice() {
  plsabort(KeepComplaint);
  PlplotComplaints().clear();
  constexpr int kMostDevices = 64;
  std::array<PLCHAR_VECTOR, kMostDevices> menu{};
  std::array<PLCHAR_VECTOR, kMostDevices> names{};
  PLCHAR_VECTOR* menu_pointer = menu.data();
  PLCHAR_VECTOR* name_pointer = names.data();
  int count = kMostDevices;
  if (!ListDevices(&menu_pointer, &name_pointer, &count)) {
    // PLplot gave up finding its drivers (it writes their list to a
    // temporary file first): said here, not by PLplot ending the program.
    count = 0;
    KeepComplaint(TakePlotFailure().error().c_str());
  }
  for (int i = 0; i < count && i < kMostDevices; ++i) {
    if (names[static_cast<std::size_t>(i)] != nullptr &&
        std::string_view(names[static_cast<std::size_t>(i)]) == "svg") {
      return {};
    }
  }
  std::string problem = "PLplot has no svg device to draw the plots with";
  if (!PlplotComplaints().empty()) {
    problem += " (";
    problem += PlplotComplaints();
    problem += ")";
  }
  return Error{std::move(problem)};
}

std::string SeriesColour(std::size_t index) {
  return Hex(kPalette[static_cast<std::size_t>(SeriesColourIndex(index))]);
}

std::string MarkColour() {
  return Hex(kPalette[kMarkInk]);
}

std::size_t ColourIndex(const Plot& plot, std::size_t index) {
  if (index < plot.series.size() && plot.series[index].colour) return *plot.series[index].colour;
  return index;
}

namespace {

// One PLplot stream drawing into memory: the SVG it wrote, or the margin the
// things under the plot need when only measuring; not `ok` after a PLplot
// error.
struct Drawn {
  std::string svg;
  double bottom = 0;
  bool ok = false;
};

// The stream itself, from its start to its end; false after a PLplot error,
// the stream then ended (which closes `memory` once PLplot has taken it).
// Holds nothing that a jump back here would leave undestroyed.
bool DrawStream(const Plot& plot, const Range& x, const Range& y, double bottom, bool measure_only,
                FILE* memory, double* drawn_bottom) {
  std::jmp_buf start;
  if (setjmp(start) != 0) {
    std::jmp_buf ending;
    if (setjmp(ending) == 0) {
      plplot_exit_to = &ending;
      plend1();
    }
    plplot_exit_to = nullptr;
    return false;
  }
  plplot_exit_to = &start;
  plsexit(LeavePlplot);
  PLINT stream = 0;
  plmkstrm(&stream);
  plsdev("svg");
  plsfile(memory);  // PLplot closes it at plend1
  plspage(0, 0, plot.width, plot.height, 0, 0);
  SetPalette();
  plinit();
  if (failure_for_tests != nullptr) plexit(failure_for_tests);
  *drawn_bottom = DrawPlot(plot, x, y, bottom, measure_only);
  plend1();
  plplot_exit_to = nullptr;
  return true;
}

Drawn Draw(const Plot& plot, const Range& x, const Range& y, double bottom, bool measure_only) {
  char* buffer = nullptr;
  std::size_t size = 0;
  FILE* memory = open_memstream(&buffer, &size);
  if (memory == nullptr) {
    KeepFailure("no memory for a plot's SVG");
    return {};
  }
  plsabort(KeepComplaint);
  Drawn drawn;
  drawn.ok = DrawStream(plot, x, y, bottom, measure_only, memory, &drawn.bottom);
  if (drawn.ok) drawn.svg.assign(buffer, size);
  std::free(buffer);  // NOLINT: open_memstream's buffer
  return drawn;
}

}  // namespace

std::string PlotSvg(const Plot& plot) {
  Range x;
  Range y;
  PlotRanges(plot, &x, &y);
  // The legend's height, from a first drawing of it alone, sets the margin.
  const double least = 0.13 * plot.height;
  const double most = 0.6 * plot.height;
  const Drawn measured = Draw(plot, x, y, least, true);
  if (!measured.ok) return {};
  const double bottom = std::clamp(measured.bottom, least, most);
  Drawn drawn = Draw(plot, x, y, bottom, false);
  if (!drawn.ok) return {};
  return InlineSvg(std::move(drawn.svg), plot);
}

Status TakePlotFailure() {
  if (!plplot_failed) return {};
  plplot_failed = false;
  return Error{std::string("PLplot: ") + plplot_exit_message.data()};
}

void FailPlotsForTests(const char* message) {
  failure_for_tests = message;
}

}  // namespace vord::report
