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
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "report/html_text.h"
#include "report/plot.h"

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

constexpr double kLegendRowShare = 0.08;  // of the y span, per legend row
constexpr int kPageWidth = 640;
constexpr int kPageHeight = 400;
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

// The legend's rows as pllegend takes them, made before drawing begins.
struct Legend {
  PLINT rows = 0;
  std::vector<PLINT> options;
  std::vector<PLINT> colours;
  std::vector<PLINT> styles;
  std::vector<PLFLT> widths;
  std::vector<PLINT> symbol_numbers;
  std::vector<PLFLT> symbol_scales;
  std::vector<std::string> texts;
  std::vector<const char*> text_pointers;
  std::vector<const char*> symbols;
  std::vector<PLINT> box_colours;
  std::vector<PLINT> box_patterns;
  std::vector<PLFLT> box_scales;
  std::vector<PLFLT> box_widths;
  std::vector<PLINT> text_colours;
};

Legend PrepareLegend(const Plot& plot) {
  Legend legend;
  const auto n = static_cast<PLINT>(plot.series.size());
  legend.rows = n;
  const auto size = static_cast<std::size_t>(n);
  legend.options.resize(size);
  legend.colours.resize(size);
  legend.styles.assign(size, kSolidLine);
  legend.widths.resize(size);
  legend.symbol_numbers.assign(size, 1);
  legend.symbol_scales.assign(size, kDotScale);
  legend.texts.resize(size);
  legend.text_pointers.resize(size);
  legend.symbols.assign(size, "•");
  legend.box_colours.assign(size, 0);
  legend.box_patterns.assign(size, 0);
  legend.box_scales.assign(size, 0);
  legend.box_widths.assign(size, 0);
  legend.text_colours.assign(size, kInk);
  for (std::size_t i = 0; i < size; ++i) {
    const Series& s = plot.series[i];
    legend.options[i] = s.style == SeriesStyle::kDots   ? PL_LEGEND_SYMBOL
                        : s.style == SeriesStyle::kLine ? PL_LEGEND_LINE
                                                        : PL_LEGEND_LINE | PL_LEGEND_SYMBOL;
    legend.colours[i] = SeriesColourIndex(i);
    legend.widths[i] = s.width_px;
    legend.texts[i] = PlplotText(s.name);
    legend.text_pointers[i] = legend.texts[i].c_str();
  }
  return legend;
}

void DrawLegend(const Legend& legend) {
  if (legend.rows == 0) return;
  PLFLT width = 0;
  PLFLT height = 0;
  pllegend(&width, &height, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
           PL_POSITION_INSIDE | PL_POSITION_TOP | PL_POSITION_RIGHT, 0.01, 0.01, 0.08, kBackground,
           kInk, kSolidLine, 0, 0, legend.rows, legend.options.data(), 1.0, 0.8, 2.0, 0.0,
           legend.text_colours.data(), legend.text_pointers.data(), legend.box_colours.data(),
           legend.box_patterns.data(), legend.box_scales.data(), legend.box_widths.data(),
           legend.colours.data(), legend.styles.data(), legend.widths.data(), legend.colours.data(),
           legend.symbol_scales.data(), legend.symbol_numbers.data(), legend.symbols.data());
}

// How far in world units a mark's label stands from its line, across it, so
// that the line does not strike through the letters: in PLplot's SVG the
// reference point falls near the letters' baseline, so a label above its line
// stands clear of it, descenders included, by more than its own height; an
// upright label beside its line turns its tops to it and needs less.
struct LabelGap {
  double x = 0;        // beside an upright label's line
  double y = 0;        // above a lying label's line
  double y_below = 0;  // below it
};

// A label above its line reaches this many gaps up, letters included.
constexpr double kCrowdedGaps = 1.7;

LabelGap MarkLabelGap(const Range& x, const Range& y) {
  PLFLT default_mm = 0;
  PLFLT height_mm = 0;
  plgchr(&default_mm, &height_mm);
  PLFLT page_x0 = 0, page_x1 = 0, page_y0 = 0, page_y1 = 0;  // mm
  plgspa(&page_x0, &page_x1, &page_y0, &page_y1);
  PLFLT port_x0 = 0, port_x1 = 0, port_y0 = 0, port_y1 = 0;  // shares of the page
  plgvpd(&port_x0, &port_x1, &port_y0, &port_y1);
  const double width_mm = (port_x1 - port_x0) * (page_x1 - page_x0);
  const double tall_mm = (port_y1 - port_y0) * (page_y1 - page_y0);
  constexpr double kBesideHeights = 0.9;  // letter heights, for an upright label
  constexpr double kAboveHeights = 1.7;   // for a label lying along its line
  constexpr double kBelowHeights = 1.3;   // for one below it: its tops face the line
  LabelGap gap;
  gap.x = width_mm > 0 ? kBesideHeights * height_mm / width_mm * (x.high - x.low) : 0;
  const double y_per_mm = tall_mm > 0 ? (y.high - y.low) / tall_mm : 0;
  gap.y = kAboveHeights * height_mm * y_per_mm;
  gap.y_below = kBelowHeights * height_mm * y_per_mm;
  return gap;
}

// `labels` are the marks' labels in PLplot's text.
void DrawMarks(const Plot& plot, const std::vector<std::string>& labels, const Range& x,
               const Range& y) {
  const LabelGap gap = MarkLabelGap(x, y);
  for (std::size_t m = 0; m < plot.marks.size(); ++m) {
    const Mark& mark = plot.marks[m];
    const char* label = labels[m].c_str();
    std::array<PLFLT, 2> xs{};
    std::array<PLFLT, 2> ys{};
    plcol0(kMarkInk);
    plwidth(1.0);
    pllsty(kDashedLine);
    if (mark.axis == Mark::Axis::kX) {
      const double at = PlotX(plot, mark.at);
      if (!std::isfinite(at)) continue;
      xs = {at, at};
      ys = {y.low, y.high};
      plline(2, xs.data(), ys.data());
      // Upright along the line, from near the bottom: neighbouring marks'
      // labels stand side by side instead of over each other.
      plptex(at + gap.x, y.low + (y.high - y.low) * 0.03, 0, 1, 0, label);
    } else {
      if (!std::isfinite(mark.at)) continue;
      xs = {x.low, x.high};
      ys = {mark.at, mark.at};
      plline(2, xs.data(), ys.data());
      // Below the line when the next mark up would cross the label above it.
      const bool crowded = std::ranges::any_of(plot.marks, [&](const Mark& other) {
        return other.axis == Mark::Axis::kY && other.at > mark.at &&
               other.at - mark.at < gap.y * kCrowdedGaps;
      });
      plptex(x.low + (x.high - x.low) * 0.01, mark.at + (crowded ? -gap.y_below : gap.y), 1, 0, 0,
             label);
    }
    pllsty(kSolidLine);
  }
}

// The data ranges of the series and marks, padded.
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
  *x = xs.Padded(0.025, 0, 1);
  *y = ys.Padded(0.08, 0, 1);
  // Room above the data for the legend in the top right corner.
  y->high += (y->high - y->low) * kLegendRowShare * static_cast<double>(plot.series.size());
}

// PLplot's SVG made fit to stand inline among other plots: no prologue, ids
// prefixed with the plot's id, the size left to the page.
std::string InlineSvg(std::string svg, const std::string& id, const std::string& title) {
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
  const std::string size = "width=\"" + std::to_string(kPageWidth) + "pt\"\n  height=\"" +
                           std::to_string(kPageHeight) + "pt\"";
  if (const std::size_t at = svg.find(size); at != std::string::npos) {
    svg.replace(at, size.size(),
                "class=\"plot-svg\" role=\"img\" id=\"" + EscapeHtml(id) + "\" aria-label=\"" +
                    EscapeHtml(title) + "\"");
  }
  return svg;
}

// What PLplot reports through its abort handler, instead of its own lines on
// standard error.
std::string& PlplotComplaints() {
  static std::string complaints;
  return complaints;
}

// PLplot's abort handler, called from C: keeps the message (the first few
// hundred bytes of all of them), and throws nothing back into PLplot.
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

// PLplot ends the process in plexit once its exit handler returns. Inside a
// guarded drawing the handler never returns: it keeps PLplot's message in a
// buffer of its own (nothing to allocate) and jumps back to where the
// drawing began, which ends PLplot's stream and reports the failure.
// Between that start and PLplot, drawing code holds no object with a
// destructor (everything it draws is made before), so the jump skips none.
std::jmp_buf* plplot_exit_to = nullptr;
std::array<char, 256> plplot_exit_message{};
bool plplot_failed = false;  // since the last TakePlotFailure
const char* failure_for_tests = nullptr;

int LeavePlplot(PLCHAR_VECTOR message) noexcept {
  if (!plplot_failed) {
    std::snprintf(plplot_exit_message.data(), plplot_exit_message.size(), "%s",
                  message != nullptr ? message : "");
  }
  plplot_failed = true;
  if (plplot_exit_to != nullptr) std::longjmp(*plplot_exit_to, 1);
  return 1;  // outside a guarded drawing PLplot ends the process, as it would
}

extern "C" void plexit(PLCHAR_VECTOR message);  // PLplot's own, to fail on purpose

// Everything a plot's drawing needs, made before PLplot starts.
struct Prepared {
  Range x;
  Range y;
  std::string title;
  std::string x_label;
  std::string y_label;
  std::vector<Points> points;  // each series'
  std::vector<std::string> mark_labels;
  Legend legend;
};

Prepared Prepare(const Plot& plot) {
  Prepared prepared;
  PlotRanges(plot, &prepared.x, &prepared.y);
  prepared.title = PlplotText(plot.title);
  prepared.x_label = PlplotText(plot.x_label);
  prepared.y_label = PlplotText(plot.y_label);
  for (const Series& s : plot.series) prepared.points.push_back(DrawnPoints(plot, s));
  for (const Mark& mark : plot.marks) prepared.mark_labels.push_back(PlplotText(mark.label));
  prepared.legend = PrepareLegend(plot);
  return prepared;
}

// The drawing itself, PLplot calls over what `prepared` holds.
void Draw(const Plot& plot, const Prepared& prepared, FILE* memory) {
  const Range& x = prepared.x;
  const Range& y = prepared.y;
  PLINT stream = 0;
  plmkstrm(&stream);
  plsdev("svg");
  plsfile(memory);  // PLplot closes it at plend1
  plspage(0, 0, kPageWidth, kPageHeight, 0, 0);
  SetPalette();
  plinit();
  if (failure_for_tests != nullptr) plexit(failure_for_tests);
  pladv(0);
  plschr(0, 0.95);
  plvpor(0.11, 0.97, 0.13, 0.90);
  plwind(x.low, x.high, y.low, y.high);
  const char* x_grid = plot.log_x ? "gl" : "g";
  const char* x_axis = plot.log_x ? "bcnstl" : "bcnst";
  plcol0(kGrid);
  plwidth(0.5);
  plbox(x_grid, 0, 0, "g", 0, 0);
  plcol0(kInk);
  plwidth(1.0);
  plbox(x_axis, 0, 0, "bcnstv", 0, 0);
  plmtex("b", 2.6, 0.5, 0.5, prepared.x_label.c_str());
  plmtex("l", 4.2, 0.5, 0.5, prepared.y_label.c_str());
  plschr(0, 1.1);
  plmtex("t", 1.2, 0.5, 0.5, prepared.title.c_str());
  plschr(0, 0.95);

  DrawMarks(plot, prepared.mark_labels, x, y);
  for (std::size_t i = 0; i < plot.series.size(); ++i) {
    const Series& s = plot.series[i];
    const Points& points = prepared.points[i];
    if (points.x.empty()) continue;
    const auto n = static_cast<PLINT>(points.x.size());
    plcol0(SeriesColourIndex(i));
    plwidth(s.width_px);
    if (s.style != SeriesStyle::kDots && n > 1) plline(n, points.x.data(), points.y.data());
    if (s.style != SeriesStyle::kLine) {
      plssym(0, kDotScale);
      plpoin(n, points.x.data(), points.y.data(), kDotSymbol);
      plssym(0, 1.0);
    }
  }
  plwidth(1.0);
  plcol0(kInk);
  DrawLegend(prepared.legend);
  plend1();
}

// Draws, and says whether PLplot saw it through; after a PLplot error its
// stream is ended (which closes `memory` when PLplot had taken it).
bool DrawGuarded(const Plot& plot, const Prepared& prepared, FILE* memory) {
  std::jmp_buf start;
  if (setjmp(start) == 0) {
    plplot_exit_to = &start;
    plsexit(LeavePlplot);
    Draw(plot, prepared, memory);
    plplot_exit_to = nullptr;
    return true;
  }
  std::jmp_buf cleanup;
  if (setjmp(cleanup) == 0) {
    plplot_exit_to = &cleanup;
    plend1();
  }
  plplot_exit_to = nullptr;
  return false;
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
  plgDevs(&menu_pointer, &name_pointer, &count);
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

std::string PlotSvg(const Plot& plot) {
  const Prepared prepared = Prepare(plot);
  char* buffer = nullptr;
  std::size_t size = 0;
  FILE* memory = open_memstream(&buffer, &size);
  if (memory == nullptr) {
    LeavePlplot("no memory for the plot's SVG");
    return {};
  }
  plsabort(KeepComplaint);
  const bool drawn = DrawGuarded(plot, prepared, memory);
  std::string svg = drawn ? std::string(buffer, size) : std::string();
  std::free(buffer);  // NOLINT: open_memstream's buffer
  if (!drawn) return {};
  return InlineSvg(std::move(svg), plot.id, plot.title);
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
