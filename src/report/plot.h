// A plot as data: titled axes, series and marks. PlotSvg draws it with PLplot;
// the page also carries it as JSON, so that a reader (or a test) finds each
// series' numbers beside its picture.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace vord::report {

enum class SeriesStyle {
  kLine,         // a polyline through the points
  kDots,         // a dot at each point
  kLineAndDots,  // both
};

// One series of points, drawn in one colour of the plot palette.
struct Series {
  std::string name = {};  // in the legend
  std::vector<double> x = {};
  std::vector<double> y = {};
  SeriesStyle style = SeriesStyle::kLine;
  double width_px = 1.5;  // line width
};

// A straight line across the whole plot at a value of one axis, with a label
// beside it (a frequency asked for, a -3 dB point, a limit).
struct Mark {
  enum class Axis { kX, kY };
  Axis axis = Axis::kX;
  double at = 0;
  std::string label = {};
};

struct Plot {
  std::string id = {};  // unique on the page; prefixes the SVG's own ids
  std::string title = {};
  std::string x_label = {};
  std::string y_label = {};
  bool log_x = false;  // x drawn on a decade scale (points at x <= 0 are left out)
  std::vector<Series> series = {};
  std::vector<Mark> marks = {};
};

// The colour of series `index` (then mark colours follow the series'), as
// "#RRGGBB" in the SVG's upper-case hexadecimal.
std::string SeriesColour(std::size_t index);
std::string MarkColour();

// Success when PlotSvg can draw here; otherwise why not (PLplot finds no svg
// device: a broken installation or a PLPLOT_DRV_DIR that names no drivers).
// Ask before the first plot: without the device PLplot would prompt on the
// terminal for another one and end the program.
Status CheckPlotDevice();

// The plot as an <svg> element (without XML declaration or DOCTYPE), to stand
// inline in an HTML page: 640 x 400 user units, scaled by the page. Points that
// are not finite numbers are left out; a plot with nothing to draw shows its
// empty axes.
// A PLplot error gives nothing (the process goes on); TakePlotFailure then
// says what PLplot said.
std::string PlotSvg(const Plot& plot);

// Success when every plot since the last call was drawn; otherwise the first
// PLplot error since then ("PLplot: ..."), forgotten once taken.
Status TakePlotFailure();

// Tests only: every plot fails as PLplot fails, with `message`, once PLplot
// has started its stream (nullptr: plots are drawn again).
void FailPlotsForTests(const char* message);

// The plot's series as JSON: [{"name", "colour", "style", "x": [...], "y": [...]}, ...]
// and its marks, for the page's model of every plot.
std::string PlotModelJson(const Plot& plot);

// The plot as the pages show it: a <figure> with the SVG, `caption` and the
// plot's model in <script type="application/json" class="plot-model">.
std::string PlotFigureHtml(const Plot& plot, std::string_view caption);

}  // namespace vord::report
