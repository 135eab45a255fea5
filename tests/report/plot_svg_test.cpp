// PLplot's SVG read back: each series drawn in its own colour with all its
// points, ids made the plot's own, points that cannot be drawn left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "report/plot.h"

namespace vord::report {
namespace {

// Vertices of every polyline stroked in `colour`.
int PolylineVertices(const std::string& svg, const std::string& colour) {
  static const std::regex polyline(
      R"re(<polyline[^>]*stroke="(#[0-9A-F]{6})"[^>]*points="([^"]*)")re");
  int vertices = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), polyline);
       it != std::sregex_iterator(); ++it) {
    if ((*it)[1] != colour) continue;
    const std::string points = (*it)[2];
    int pairs = 0;
    for (const char c : points) pairs += c == ',' ? 1 : 0;
    vertices += pairs;
  }
  return vertices;
}

// Dots drawn in `colour`: PLplot writes each as a text glyph U+2022.
int Dots(const std::string& svg, const std::string& colour) {
  static const std::regex dot(
      R"re(<text[^>]*fill="(#[0-9A-F]{6})"[^>]*>\s*<tspan[^>]*>&#x2022;</tspan>)re");
  int dots = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), dot); it != std::sregex_iterator();
       ++it) {
    if ((*it)[1] == colour) ++dots;
  }
  return dots;
}

// A tspan's text with its character references decoded (PLplot writes every
// character as one).
std::string Decoded(const std::string& coded) {
  std::string text;
  for (std::size_t at = 0; at < coded.size();) {
    if (coded.compare(at, 3, "&#x") == 0) {
      const std::size_t end = coded.find(';', at);
      const unsigned long code = std::stoul(coded.substr(at + 3, end - at - 3), nullptr, 16);
      text += code < 128 ? static_cast<char>(code) : '?';
      at = end + 1;
    } else {
      text += coded[at++];
    }
  }
  return text;
}

// The texts of the SVG.
std::vector<std::string> Texts(const std::string& svg) {
  static const std::regex tspan(R"re(<tspan[^>]*>([^<]*)</tspan>)re");
  std::vector<std::string> texts;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tspan); it != std::sregex_iterator();
       ++it) {
    texts.push_back(Decoded((*it)[1]));
  }
  return texts;
}

// Where a lying text stands, in the SVG's drawing frame (y up, as the lines').
struct PlacedText {
  double baseline = 0;
  double font_size = 0;
};

PlacedText PlacedLabel(const std::string& svg, const std::string& label) {
  static const std::regex text(
      R"re(<text[^>]*font-size="([0-9.]+)"[^>]*transform="matrix\(1\.0+ 0\.0+ 0\.0+ -1\.0+ )re"
      R"re([-0-9.]+ ([-0-9.]+)\)"[^>]*y="([-0-9.]+)"\s*>\s*<tspan[^>]*>([^<]*)</tspan>)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator();
       ++it) {
    if (Decoded((*it)[4]) == label) {
      return {std::stod((*it)[2]) - std::stod((*it)[3]), std::stod((*it)[1])};
    }
  }
  return {std::nan(""), 0};
}

bool HasText(const std::string& svg, const std::string& text) {
  const std::vector<std::string> texts = Texts(svg);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

Plot Sample() {
  Plot plot{.id = "sample", .title = "Sample", .x_label = "x", .y_label = "y"};
  Series line{.name = "line"};
  for (int i = 0; i < 600; ++i) {
    line.x.push_back(i);
    line.y.push_back(std::sin(i / 40.0));
  }
  Series dots{.name = "dots",
              .x = {1, 2, 3, 4, 5},
              .y = {0.1, 0.2, 0.3, 0.4, 0.5},
              .style = SeriesStyle::kDots};
  plot.series = {line, dots};
  plot.marks = {{.axis = Mark::Axis::kX, .at = 300, .label = "half way"}};
  return plot;
}

TEST(PlotSvgTest, EverySeriesIsDrawnInItsColourWithAllItsPoints) {
  const std::string svg = PlotSvg(Sample());
  ASSERT_EQ(svg.rfind("<svg", 0), 0U) << svg.substr(0, 200);
  EXPECT_EQ(svg.find("<?xml"), std::string::npos);
  EXPECT_NE(svg.find("id=\"sample\""), std::string::npos);
  EXPECT_GE(PolylineVertices(svg, SeriesColour(0)), 600);
  // The legend shows one dot for the dots series besides its five points.
  EXPECT_EQ(Dots(svg, SeriesColour(1)), 5 + 1);
  EXPECT_TRUE(HasText(svg, "half way"));
}

// The heights of the level lines stroked in `colour`.
std::vector<double> LevelLines(const std::string& svg, const std::string& colour) {
  static const std::regex line(
      R"re(<polyline[^>]*stroke="(#[0-9A-F]{6})"[^>]*points="[-0-9.]+,([-0-9.]+) [-0-9.]+,([-0-9.]+)")re");
  std::vector<double> heights;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), line); it != std::sregex_iterator();
       ++it) {
    if ((*it)[1] == colour && (*it)[2] == (*it)[3]) heights.push_back(std::stod((*it)[2]));
  }
  return heights;
}

// A level mark's label stands clear of its own dashed line and of the next
// mark's: no line runs between its descenders (a quarter of the letters' size
// under the baseline) and its tops (nine tenths over it), whether the next
// mark is far or close enough to crowd it, with data under the line or not.
TEST(PlotSvgTest, AMarksLabelStandsClearOfEveryLevelLine) {
  const struct {
    double other_at;  // a second mark, NaN for none
    bool data;
  } cases[] = {{std::nan(""), true}, {0.05, true}, {0.05, false}, {-0.08, false}, {0.9, true}};
  for (const auto& c : cases) {
    Plot plot = Sample();
    if (!c.data) plot.series.resize(1);
    plot.marks = {{.axis = Mark::Axis::kY, .at = 0, .label = "level"}};
    if (!std::isnan(c.other_at)) {
      plot.marks.push_back({.axis = Mark::Axis::kY, .at = c.other_at, .label = "next"});
    }
    const std::string svg = PlotSvg(plot);
    const std::vector<double> lines = LevelLines(svg, MarkColour());
    ASSERT_FALSE(lines.empty()) << c.other_at;
    for (const std::string label : {"level", "next"}) {
      if (label == "next" && std::isnan(c.other_at)) continue;
      const PlacedText text = PlacedLabel(svg, label);
      ASSERT_FALSE(std::isnan(text.baseline)) << c.other_at << " " << label;
      for (const double line : lines) {
        const bool inside = line > text.baseline - 0.25 * text.font_size &&
                            line < text.baseline + 0.9 * text.font_size;
        EXPECT_FALSE(inside) << label << " at " << text.baseline << ", a line at " << line
                             << ", the other mark at " << c.other_at;
      }
    }
  }
}

TEST(PlotSvgTest, IdsAreThePlotsOwn) {
  const std::string svg = PlotSvg(Sample());
  const std::regex id(R"re(id="([^"]*)")re");
  int ids = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), id); it != std::sregex_iterator();
       ++it) {
    EXPECT_EQ((*it)[1].str().rfind("sample", 0), 0U) << (*it)[1];
    ++ids;
  }
  EXPECT_GT(ids, 1);
  EXPECT_EQ(svg.find("url(#text"), std::string::npos);
}

TEST(PlotSvgTest, PointsThatCannotBeDrawnAreLeftOut) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  Plot plot{.id = "log", .log_x = true};
  plot.series = {Series{.name = "s",
                        .x = {-1, 0, 10, 100, 1000, kNaN},
                        .y = {1, 2, 3, kNaN, 5, 6},
                        .style = SeriesStyle::kDots}};
  const std::string svg = PlotSvg(plot);
  EXPECT_EQ(Dots(svg, SeriesColour(0)), 2 + 1);  // 10 and 1000, and the legend's
}

TEST(PlotSvgTest, ExtremeDataStillGiveAPicture) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const struct {
    std::vector<double> x;
    std::vector<double> y;
  } cases[] = {
      {{-1e308, 1e308}, {0, 0}},          // a span beyond the doubles' range
      {{5, 5, 5}, {3, 3, 3}},             // one point, three times
      {{1, 2}, {kInfinity, -kInfinity}},  // nothing finite to draw
      {{0, 1e-320}, {1e-320, 0}},         // subnormal numbers
      {{1, 2, 3}, {1e300, -1e300, 0}},
  };
  for (const auto& c : cases) {
    Plot plot{.id = "extreme"};
    plot.series = {Series{.name = "s", .x = c.x, .y = c.y, .style = SeriesStyle::kLineAndDots}};
    plot.marks = {{.axis = Mark::Axis::kX, .at = c.x[0], .label = "m"}};
    const std::string svg = PlotSvg(plot);
    EXPECT_EQ(svg.rfind("<svg", 0), 0U) << c.x[0];
    EXPECT_NE(svg.find("</svg>"), std::string::npos) << c.x[0];
  }
}

TEST(PlotSvgTest, AnEmptyPlotStillDrawsItsAxes) {
  const std::string svg = PlotSvg(Plot{.id = "empty", .title = "Nothing"});
  EXPECT_EQ(svg.rfind("<svg", 0), 0U);
  EXPECT_TRUE(HasText(svg, "Nothing"));
}

TEST(PlotModelTest, CarriesEverySeriesWithItsColourAndNullsForGaps) {
  Plot plot = Sample();
  plot.series[1].y[2] = std::numeric_limits<double>::quiet_NaN();
  const nlohmann::json model = nlohmann::json::parse(PlotModelJson(plot));
  ASSERT_EQ(model["series"].size(), 2U);
  EXPECT_EQ(model["series"][0]["x"].size(), 600U);
  EXPECT_EQ(model["series"][0]["colour"], SeriesColour(0));
  EXPECT_EQ(model["series"][1]["style"], "dots");
  EXPECT_TRUE(model["series"][1]["y"][2].is_null());
  EXPECT_EQ(model["marks"][0]["label"], "half way");
}

// PLplot ends the process when its exit handler returns; here a PLplot error
// is a failure to report, and the next plot draws as if none had happened.
TEST(PlotSvgTest, APlplotErrorIsAFailureNotTheEndOfTheProgram) {
  const std::string before = PlotSvg(Sample());
  ASSERT_TRUE(TakePlotFailure());
  FailPlotsForTests("plinit: Insufficient memory");
  EXPECT_EQ(PlotSvg(Sample()), "");
  EXPECT_EQ(PlotSvg(Sample()), "");
  FailPlotsForTests(nullptr);
  const Status failure = TakePlotFailure();
  ASSERT_FALSE(failure);
  EXPECT_EQ(failure.error(), "PLplot: plinit: Insufficient memory");
  EXPECT_TRUE(TakePlotFailure()) << "a failure is reported once";
  EXPECT_EQ(PlotSvg(Sample()), before);
  EXPECT_TRUE(TakePlotFailure());
}

}  // namespace
}  // namespace vord::report
