// A plot as data: titled axes, series and marks. PlotSvg draws it with PLplot;
// the page also carries it as JSON, so that a reader (or a test) finds each
// series' numbers beside its picture.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace vord::report {

enum class SeriesStyle {
  kLine,         // a polyline through the points
  kDots,         // a dot at each point
  kLineAndDots,  // both
  kWords,        // the series' word at each point ("yes", "no"); dots where the words
                 // would run into each other
};

// One series of points, drawn in one colour of the plot palette.
struct Series {
  std::string name = {};  // in the legend
  std::vector<double> x = {};
  std::vector<double> y = {};
  SeriesStyle style = SeriesStyle::kLine;
  double width_px = 1.5;  // line width
  std::string word = {};  // what kWords writes at each point
  // The palette entry SeriesColour gives, when not the series' own position.
  std::optional<std::size_t> colour = {};
};

// A straight line across the whole plot at a value of one axis, with a label
// beside it (a frequency asked for, a -3 dB point, a limit).
struct Mark {
  enum class Axis { kX, kY };
  Axis axis = Axis::kX;
  double at = 0;
  std::string label = {};
};

// A row of short texts under the x axis, one for each whole x from 1 (which
// end of its tolerance one resistor takes at each corner), named at its left.
struct TickRow {
  std::string name = {};
  std::vector<std::string> texts = {};
};

struct Plot {
  std::string id = {};  // unique on the page; prefixes the SVG's own ids
  std::string title = {};
  std::string x_label = {};
  std::string y_label = {};
  bool log_x = false;  // x drawn on a decade scale (points at x <= 0 are left out)
  std::vector<Series> series = {};
  std::vector<Mark> marks = {};
  // When not empty, y is a row number: row i at y = i, named on the plot, and
  // the y axis has no numbers.
  std::vector<std::string> y_rows = {};
  std::vector<TickRow> x_rows = {};
  // The SVG's size in its own units (points); text keeps its size in them.
  int width = 640;
  int height = 400;
};

// The colour of series `index` (then mark colours follow the series'), as
// "#RRGGBB" in the SVG's upper-case hexadecimal.
std::string SeriesColour(std::size_t index);
// The palette entry of series `index` of `plot`.
std::size_t ColourIndex(const Plot& plot, std::size_t index);
std::string MarkColour();

// Success when PlotSvg can draw here; otherwise why not (PLplot finds no svg
// device: a broken installation or a PLPLOT_DRV_DIR that names no drivers).
// Ask before the first plot: without the device PLplot would prompt on the
// terminal for another one and end the program.
Status CheckPlotDevice();

// The plot as an <svg> element (without XML declaration or DOCTYPE), to stand
// inline in an HTML page: plot.width x plot.height user units, scaled by the page. Points that
// are not finite numbers are left out; a plot with nothing to draw shows its
// empty axes. The legend stands under the plot, never over the data; each
// mark's label takes the first place beside its line that crosses no other
// mark's line or label, and of those the one over the least data.
// A PLplot error gives nothing (the program goes on); TakePlotFailure then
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
