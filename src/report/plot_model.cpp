// PlotModelJson: the numbers behind a plot, as the page carries them.
#include <cmath>
#include <nlohmann/json.hpp>

#include "report/html_text.h"
#include "report/plot.h"

namespace vord::report {
namespace {

// The style as requested in the plot: a kWords series reads "words" here even when the picture
// falls back to dots.
const char* StyleName(SeriesStyle style) {
  switch (style) {
    case SeriesStyle::kLine:
      return "line";
    case SeriesStyle::kDots:
      return "dots";
    case SeriesStyle::kLineAndDots:
      return "line+dots";
    case SeriesStyle::kWords:
      return "words";
  }
  return "line";
}

// JSON has no NaN or infinity: such a point reads as null.
nlohmann::json Numbers(const std::vector<double>& values) {
  // Made an array explicitly, so that no values give [] and not null.
  nlohmann::json list = nlohmann::json::array();
  for (const double v : values) {
    if (std::isfinite(v)) {
      list.push_back(v);
    } else {
      // The null keeps the place, so x[i] and y[i] still belong together: 1, NaN, 3 becomes
      // [1,null,3].
      list.push_back(nullptr);
    }
  }
  return list;
}

}  // namespace

// Carries the values as given, not as drawn: on a log plot x stays 100, not 2, and points at x <=
// 0 remain.
std::string PlotModelJson(const Plot& plot) {
  nlohmann::json model;
  model["id"] = plot.id;
  model["title"] = plot.title;
  model["x"] = plot.x_label;
  model["y"] = plot.y_label;
  model["logX"] = plot.log_x;
  nlohmann::json series = nlohmann::json::array();
  for (std::size_t i = 0; i < plot.series.size(); ++i) {
    const Series& s = plot.series[i];
    // The colour takes the same path as in the drawing, so an override shows in both; the eight
    // series colours repeat, giving index 8 the colour of index 0.
    series.push_back({{"name", s.name},
                      {"colour", SeriesColour(ColourIndex(plot, i))},
                      {"style", StyleName(s.style)},
                      {"x", Numbers(s.x)},
                      {"y", Numbers(s.y)}});
    if (s.style == SeriesStyle::kWords) series.back()["word"] = s.word;
  }
  model["series"] = std::move(series);
  nlohmann::json marks = nlohmann::json::array();
  for (const Mark& mark : plot.marks) {
    marks.push_back({{"axis", mark.axis == Mark::Axis::kX ? "x" : "y"},
                     {"at", mark.at},
                     {"label", mark.label}});
  }
  model["marks"] = std::move(marks);
  // Left out when empty, so the key's presence tells a reader that y is a row number.
  if (!plot.y_rows.empty()) model["rows"] = plot.y_rows;
  nlohmann::json rows = nlohmann::json::array();
  for (const TickRow& row : plot.x_rows) rows.push_back({{"name", row.name}, {"texts", row.texts}});
  if (!plot.x_rows.empty()) model["xRows"] = std::move(rows);
  // dump() throws on text that is not valid UTF-8.
  return model.dump();
}

std::string PlotFigureHtml(const Plot& plot, std::string_view caption) {
  std::string html = "<figure class=\"plot\" id=\"figure-" + EscapeHtml(plot.id) + "\">\n";
  html += PlotSvg(plot);
  html += "\n<figcaption>" + EscapeHtml(caption) + "</figcaption>\n";
  // Browsers do not decode entities inside a script element, so EscapeHtml would corrupt the JSON
  // here. The model is written even when PlotSvg returned nothing.
  html += "<script type=\"application/json\" class=\"plot-model\">" +
          ScriptSafeJson(PlotModelJson(plot)) + "</script>\n</figure>\n";
  return html;
}

}  // namespace vord::report
