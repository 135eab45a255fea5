/*
 * Turns a set of designs into one page that plots their figures against the answer that varies.
 * ChooseAxes compares the designs to find which answers differ, and refuses the set when no usable
 * axis comes out. The resulting Axes hold indexes into kAnswers, and the plots, series names and
 * labels read their values and wording through that table. Designs that were not built or not
 * simulated stay in the table with dashes and a reason, while the figure plots receive NaN for
 * them. SweepPage runs these steps in order and assembles the HTML.
 */
#include "report/sweep_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "design/swamp_emitter.h"
#include "report/figure_text.h"
#include "report/html_text.h"
#include "report/page_style.h"
#include "report/plot.h"
#include "report/report_page.h"

namespace vord::report {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Compared with the largest value divided by the smallest: loads from 100 to 2000 reach 20 and go
// on decades, 100 to 1900 give 19 and stay linear.
constexpr double kLogRatio = 20;  // a positive answer spanning this much is drawn on decades

// The answers a sweep can vary, as the design stores them.
struct Answer {
  std::string_view name;  // in a plot's axis and legend
  std::string_view unit;
  // A plain function pointer is enough because the lambdas in kAnswers capture nothing. Every
  // answer comes out as a double, so one set of code can compare, sort and plot them all.
  double (*value)(const design::DesignRecord&);
};

// Must stay the position of the polarity row in kAnswers. ChooseAxes also relies on it being the
// lowest index.
constexpr std::size_t kPolarity = 0;
// Polarity is coded as 1 for "PNP" and 0 for anything else, so that it can be compared like the
// numeric answers. The row order matters beyond kPolarity: it settles which answer goes along x
// when two have equally many values.
constexpr std::array<Answer, 6> kAnswers = {{
    {"polarity", "", [](const design::DesignRecord& r) { return r.polarity == "PNP" ? 1.0 : 0.0; }},
    {"supply", "V", [](const design::DesignRecord& r) { return double{r.Vcc}; }},
    {"lowest frequency", "Hz", [](const design::DesignRecord& r) { return double{r.fLow}; }},
    {"largest input", "V RMS", [](const design::DesignRecord& r) { return double{r.Vin}; }},
    {"load", "\u03a9", [](const design::DesignRecord& r) { return double{r.RL}; }},
    {"tolerance", "%", [](const design::DesignRecord& r) { return double{r.tol}; }},
}};

std::string AxisLabel(const Answer& answer) {
  return std::string(answer.name) +
         (answer.unit.empty() ? "" : " (" + std::string(answer.unit) + ")");
}

// Polarity's number is turned back into a word here; other answers read like "supply 12 V".
std::string GroupName(std::size_t answer, double value) {
  if (answer == kPolarity) return value == 1 ? "PNP" : "NPN";
  return std::string(kAnswers[answer].name) + " " + Number(value) + " " +
         std::string(kAnswers[answer].unit);
}

// Where the sweep goes: the answer along x and, when two vary, the one whose
// values give a series each.
struct Axes {
  std::size_t x = 0;
  // Empty when only one answer varies; the plots then draw a single, unsplit set of series.
  std::optional<std::size_t> group;
};

// Values count as the same only when they are exactly equal, and the set keeps them ascending.
// Callers depend on that order: SweepPage takes the smallest and largest from its ends, and the
// plots take their groups in this order.
std::set<double> DistinctValues(std::span<const SweepPoint> points, std::size_t answer) {
  std::set<double> values;
  for (const SweepPoint& p : points) values.insert(kAnswers[answer].value(p.report.design.record));
  return values;
}

// With no points, or points that are all alike, nothing varies and the first refusal applies.
// SweepPage relies on this when it reads the ends of the set of x values, which then has at least
// two entries.
Expected<Axes> ChooseAxes(std::span<const SweepPoint> points) {
  std::vector<std::size_t> varied;
  // The indexes are gathered in ascending order, so if polarity varies it is always varied[0]; the
  // tests below look for it only there.
  for (std::size_t a = 0; a < kAnswers.size(); ++a) {
    if (DistinctValues(points, a).size() > 1) varied.push_back(a);
  }
  if (varied.empty()) {
    return Error{"the answer lines do not differ; a sweep varies one or two answers"};
  }
  if (varied.size() > 2) {
    std::string names;
    for (const std::size_t a : varied)
      names += (names.empty() ? "" : ", ") + std::string(kAnswers[a].name);
    std::string what = "the answer lines vary ";
    what += std::to_string(varied.size());
    what += " answers (";
    what += names;
    what += "); a sweep varies one or two";
    return Error{std::move(what)};
  }
  if (varied.size() == 1) {
    // Polarity alone has no numeric scale to draw along x.
    if (varied[0] == kPolarity) return Error{"a sweep needs a numeric answer to vary"};
    return Axes{varied[0], std::nullopt};
  }
  // Polarity always becomes the group, even when the other answer has no more distinct values than
  // it has.
  if (varied[0] == kPolarity) return Axes{varied[1], kPolarity};
  // The answer with more distinct values goes along x, which gives fewer and longer series. Three
  // supplies with five loads put the load along x; three of each keep the supply there, because it
  // comes first in kAnswers.
  const bool first_along_x =
      DistinctValues(points, varied[0]).size() >= DistinctValues(points, varied[1]).size();
  return first_along_x ? Axes{varied[0], varied[1]} : Axes{varied[1], varied[0]};
}

// One figure of a design, NaN where it has none.
using Figure = double (*)(const ReportDesign&);

// The value is an argument, so it has been read from the measurement before this test runs; the
// test only decides whether it reaches the plot.
double Simulated(const ReportDesign& r, double value) {
  return r.simulated() ? value : kNaN;
}

struct SweptFigure {
  std::string name;
  Figure figure;
};

struct SweptPlot {
  std::string id;
  std::string title;
  std::string y_label;
  std::vector<SweptFigure> figures;  // each drawn once per group
  std::vector<Mark> marks;
};

// Each figure is a captureless function that is run later on every design. Those that need a
// simulation go through Simulated, and those of the panel test designed(), so a design that was
// built but failed to simulate still shows its panel points.
std::vector<SweptPlot> SweptPlots(const simulate::RequestLimits& limits) {
  return {
      {"sweep-gain",
       "Gain",
       "gain",
       {{"simulated",
         [](const ReportDesign& r) { return Simulated(r, r.measurement.response.midband_gain); }},
        {"panel AV", [](const ReportDesign& r) { return r.designed() ? r.panel.AV : kNaN; }}},
       {}},
      {"sweep-vceq",
       "VCEQ",
       "VCEQ (V)",
       {{"simulated", [](const ReportDesign& r) { return Simulated(r, r.measurement.op.VCEQ); }},
        {"panel", [](const ReportDesign& r) { return r.designed() ? r.panel.VCEQ : kNaN; }}},
       {}},
      {"sweep-thd",
       "THD at the largest input",
       "THD (%)",
       {{"simulated",
         [](const ReportDesign& r) { return Simulated(r, r.measurement.waveform.thd_percent); }}},
       {{.axis = Mark::Axis::kY,
         .at = limits.thd_percent,
         .label = "limit " + Number(limits.thd_percent, 3) + " %"}}},
      {"sweep-flow",
       "Lower -3 dB point",
       "frequency (Hz)",
       {{"simulated -3 dB",
         [](const ReportDesign& r) { return Simulated(r, r.measurement.response.fLow3dB_Hz); }},
        {"asked", [](const ReportDesign& r) { return r.designed() ? r.amplifier.fLow : kNaN; }}},
       {}},
  };
}

// Makes one series for each pair of group and figure: two polarities and the two gain figures give
// four series, named like "simulated, NPN".
Plot BuildPlot(const SweptPlot& swept, std::span<const SweepPoint> points, const Axes& axes,
               bool log_x) {
  Plot plot{.id = swept.id,
            .title = swept.title + " against the " + std::string(kAnswers[axes.x].name),
            .x_label = AxisLabel(kAnswers[axes.x]),
            .y_label = swept.y_label,
            .log_x = log_x,
            .marks = swept.marks};
  // A single placeholder lets the loop run once when there is no group. NaN equals nothing, itself
  // included, so the filter below must test axes.group before it compares.
  std::vector<double> groups = {kNaN};
  if (axes.group) {
    const std::set<double> values = DistinctValues(points, *axes.group);
    groups.assign(values.begin(), values.end());
  }
  for (const double group : groups) {
    for (const SweptFigure& figure : swept.figures) {
      Series series{.name = figure.name, .style = SeriesStyle::kLineAndDots};
      if (axes.group) series.name += ", " + GroupName(*axes.group, group);
      std::vector<const SweepPoint*> members;
      for (const SweepPoint& p : points) {
        // Exact comparison of doubles works here because the group values came from the same
        // accessor on the same records.
        if (!axes.group || kAnswers[*axes.group].value(p.report.design.record) == group) {
          members.push_back(&p);
        }
      }
      // The dots are joined in the order they are stored, so lines given out of order would make
      // the curve double back. Designs with equal x keep the order of their input lines.
      std::stable_sort(members.begin(), members.end(),
                       [&](const SweepPoint* a, const SweepPoint* b) {
                         return kAnswers[axes.x].value(a->report.design.record) <
                                kAnswers[axes.x].value(b->report.design.record);
                       });
      // A design without the figure still adds its x with a NaN, which keeps x and y the same
      // length.
      for (const SweepPoint* p : members) {
        series.x.push_back(kAnswers[axes.x].value(p->report.design.record));
        series.y.push_back(figure.figure(p->report));
      }
      plot.series.push_back(std::move(series));
    }
  }
  return plot;
}

// Both verdicts of every design as the words "yes" and "no", one row for each
// verdict (and each value of the second varied answer).
Plot VerdictPlot(std::span<const SweepPoint> points, const Axes& axes, bool log_x) {
  Plot plot{.id = "sweep-verdicts",
            .title = "Verdicts against the " + std::string(kAnswers[axes.x].name),
            .x_label = AxisLabel(kAnswers[axes.x]),
            .log_x = log_x};
  std::vector<double> groups = {kNaN};
  if (axes.group) {
    const std::set<double> values = DistinctValues(points, *axes.group);
    groups.assign(values.begin(), values.end());
  }
  constexpr std::size_t kRed = 1;
  constexpr std::size_t kGreen = 2;
  Series yes{.name = "yes", .style = SeriesStyle::kWords, .word = "yes", .colour = kGreen};
  Series no{.name = "no", .style = SeriesStyle::kWords, .word = "no", .colour = kRed};
  for (const double group : groups) {
    const std::string suffix = axes.group ? ", " + GroupName(*axes.group, group) : "";
    // Rows are numbered as they are added: without a group, "agrees with the panel" is 0 and
    // "meets the request" is 1; a second group takes 2 and 3. The row number must be read before
    // its label is pushed.
    for (const bool agrees : {true, false}) {
      const auto row = static_cast<double>(plot.y_rows.size());
      plot.y_rows.push_back((agrees ? "agrees with the panel" : "meets the request") + suffix);
      for (const SweepPoint& p : points) {
        const ReportDesign& r = p.report;
        if (axes.group && kAnswers[*axes.group].value(r.design.record) != group) continue;
        // A design that was not simulated has no verdict, so it gets no word at all instead of a
        // "no".
        if (!r.simulated()) continue;
        // The verdict picks the series that receives the point, and all rows share these two
        // series; they are moved into the plot only after the loops have filled them.
        Series& series = (agrees ? r.agrees.ok : r.meets.ok) ? yes : no;
        series.x.push_back(kAnswers[axes.x].value(r.design.record));
        series.y.push_back(row);
      }
    }
  }
  plot.series.push_back(std::move(yes));
  plot.series.push_back(std::move(no));
  // Grows with the rows to leave room for each: two rows give 250, four give 350.
  plot.height = 150 + 50 * static_cast<int>(plot.y_rows.size());
  return plot;
}

std::string VerdictText(const ReportDesign& r, const simulate::Verdict& v) {
  if (!r.simulated()) return "-";
  return v.ok ? "yes" : "no";
}

// Takes the earliest obstacle: a failed design, then a failed simulation, then disagreement with
// the panel, then an unmet request. The order matters, since the verdicts mean something only
// after a simulation.
std::string FirstReason(const ReportDesign& r) {
  if (!r.designed()) return r.design.status.error();
  if (!r.simulated()) return r.simulation_failure();
  if (!r.agrees.reasons.empty()) return r.agrees.reasons.front();
  if (!r.meets.reasons.empty()) return r.meets.reasons.front();
  return "";
}

std::string DesignTable(std::span<const SweepPoint> points) {
  std::string html =
      "<table class=\"compare\" id=\"sweep-table\">\n<thead><tr><th>Line</th><th>Answers</th>"
      "<th>Q1</th><th>AV panel</th><th>gain sim.</th><th>VCEQ panel</th><th>VCEQ sim.</th>"
      "<th>THD</th><th>-3 dB low</th><th>Agrees</th><th>Meets</th><th>First reason</th></tr>"
      "</thead>\n<tbody>\n";
  for (const SweepPoint& p : points) {
    const ReportDesign& r = p.report;
    const simulate::Measurement& m = r.measurement;
    // Panel cells depend on designed() and simulated cells on this flag, so one row can show panel
    // figures beside dashes.
    const bool sim = r.simulated();
    html += "<tr>" + TableCell(std::to_string(p.line_number), "num") +
            TableCell(AnswerLineText(r.answers), "mono") +
            TableCell(r.designed() ? r.design.record.Q1 : "-", "mono") +
            TableCell(r.designed() ? Number(r.panel.AV) : "-", "num") +
            TableCell(sim ? Number(m.response.midband_gain) : "-", "num") +
            TableCell(r.designed() ? Number(r.panel.VCEQ) + " V" : "-", "num") +
            TableCell(sim ? Number(m.op.VCEQ) + " V" : "-", "num") +
            TableCell(sim ? Number(m.waveform.thd_percent, 3) + " %" : "-", "num") +
            TableCell(sim ? Hertz(m.response.fLow3dB_Hz) : "-", "num") +
            TableCell(VerdictText(r, r.agrees)) + TableCell(VerdictText(r, r.meets)) + "<td>" +
            EscapeHtmlKeepingFigures(FirstReason(r)) + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

}  // namespace

bool IsRefusal(const ReportDesign& report) {
  // The error is read only once the design is known to have failed. A failure with the
  // cannot-build notice is the one kind that does not count as a refusal.
  return !report.designed() && report.design.status.error() != design::kCannotBuildNotice;
}

Expected<std::string> SweepPage(std::span<const SweepPoint> points, std::string_view method) {
  const Expected<Axes> chosen = ChooseAxes(points);
  if (!chosen) return Error{chosen.error()};
  const Axes axes = *chosen;
  const std::set<double> xs = DistinctValues(points, axes.x);
  // The test for a positive smallest value comes first: it keeps zero out of the division and off
  // a logarithmic axis.
  const bool log_x = *xs.begin() > 0 && *xs.rbegin() / *xs.begin() >= kLogRatio;
  // One THD limit is drawn for the whole sweep, taken from the first design.
  const simulate::RequestLimits limits =
      points.empty() ? simulate::RequestLimits{} : points.front().report.limits;

  const std::string title = "VORD sweep: " + std::to_string(points.size()) +
                            " designs against the " + std::string(kAnswers[axes.x].name);
  std::string html = PageHead(title);
  html += "<header class=\"page\"><h1>VORD sweep</h1><p>" + std::to_string(points.size()) +
          " designs against the " + EscapeHtml(kAnswers[axes.x].name) +
          (axes.group ? ", one series per " + EscapeHtml(kAnswers[*axes.group].name) : "") + ", " +
          EscapeHtml(method) + " method</p></header>\n<main>\n";
  html += "<section id=\"plots\">\n<h2>Figures against the " + EscapeHtml(kAnswers[axes.x].name) +
          "</h2>\n<div class=\"plots\">\n";
  for (const SweptPlot& swept : SweptPlots(limits)) {
    const Plot plot = BuildPlot(swept, points, axes, log_x);
    html += PlotFigureHtml(plot, plot.title + "; one point per design.");
  }
  const Plot verdicts = VerdictPlot(points, axes, log_x);
  html += PlotFigureHtml(verdicts, verdicts.title + "; each design's verdicts, yes or no.");
  html += "</div>\n</section>\n<section id=\"designs\">\n<h2>The designs</h2>\n";
  html += DesignTable(points);
  html += "</section>\n</main>\n";
  html += PageFoot();
  return html;
}

}  // namespace vord::report
