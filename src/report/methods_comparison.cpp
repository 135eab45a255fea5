#include "report/methods_comparison.h"

#include <algorithm>
#include <vector>

#include "present/panel_lines.h"
#include "report/design_plots.h"
#include "report/figure_text.h"
#include "report/html_text.h"
#include "report/plot.h"

namespace vord::report {
namespace {

// The first reason a design falls short, or "".
std::string FirstReason(const ReportDesign& r) {
  if (!r.agrees.reasons.empty()) return r.agrees.reasons.front();
  if (!r.meets.reasons.empty()) return r.meets.reasons.front();
  return "";
}

}  // namespace

// The sound method's own word on its design, and the series of its parts.
std::string SoundNote(const SoundSummary& sound, std::string_view id) {
  std::string html = "<p id=\"" + std::string(id) + "\">The sound method ";
  html += sound.met ? "met the request in simulation"
                    : "did not meet the request: " + EscapeHtml(sound.reason_text);
  html += " (" + std::to_string(sound.simulations) +
          (sound.simulations == 1 ? " simulation round" : " simulation rounds") + "). Parts from: ";
  for (std::size_t i = 0; i < sound.series.size(); ++i) {
    if (i > 0) html += ", ";
    html += EscapeHtml(sound.series[i].first) + " " + EscapeHtml(sound.series[i].second);
  }
  return html + ".</p>\n";
}

std::string MethodsComparison(const ReportDesign& report, const ReportDesign& other) {
  const bool sound_here = report.method == Method::kSound;
  const ReportDesign& classic = sound_here ? other : report;
  const ReportDesign& sound = sound_here ? report : other;
  const bool checked = classic.method == Method::kCheck;
  std::string body =
      checked ? std::string(
                    "<p class=\"muted\">The circuit checked, beside the sound method's "
                    "design of the same request. This page is the circuit's.</p>\n")
              : "<p class=\"muted\">The same request designed by both methods: classic, the "
                "program's own, and sound, which designs for the request and proves it by "
                "simulation. This page is the " +
                    std::string(MethodName(report.method)) + " design.</p>\n";
  body += "<table class=\"methods\" id=\"methods-table\">\n<thead><tr><th></th><th>" +
          std::string(MethodName(classic.method)) + "</th><th>sound</th></tr></thead>\n<tbody>\n";
  const auto row = [&](std::string_view what, const auto& text_of) {
    body += "<tr>" + TableCell(what);
    for (const ReportDesign* d : {&classic, &sound}) {
      body += TableCell(d->designed() ? text_of(*d) : std::string("-"));
    }
    body += "</tr>\n";
  };
  if (!classic.designed() || !sound.designed()) {
    body += "<tr>" + TableCell("not designed") +
            TableCell(classic.designed() ? "" : classic.design.status.error()) +
            TableCell(sound.designed() ? "" : sound.design.status.error()) + "</tr>\n";
  }
  // The panel's lines, in the order the panel writes them.
  std::vector<std::string> labels;
  for (const ReportDesign* d : {&classic, &sound}) {
    if (!d->designed()) continue;
    for (const auto& [label, value] : present::PanelValueTexts(d->design.record)) {
      if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
    }
  }
  for (const std::string& label : labels) {
    row(label, [&](const ReportDesign& d) {
      for (const auto& [l, value] : present::PanelValueTexts(d.design.record)) {
        if (l == label) return value;
      }
      return std::string("-");
    });
  }
  const auto simulated = [](const ReportDesign& d, const std::string& text) {
    return d.simulated() ? text : std::string("not simulated");
  };
  row("Simulated gain", [&](const ReportDesign& d) {
    return simulated(d, Number(d.measurement.response.midband_gain));
  });
  row("THD at the largest input", [&](const ReportDesign& d) {
    return simulated(d, Number(d.measurement.waveform.thd_percent, 3) + " %");
  });
  row("Lower -3 dB point", [&](const ReportDesign& d) {
    return simulated(d, Hertz(d.measurement.response.fLow3dB_Hz));
  });
  row("Least VCE at the largest input, worst corner (simulated)", [&](const ReportDesign& d) {
    return simulated(d, Number(d.measurement.corner_summary.vce_min_V, 3) + " V");
  });
  row("Agrees with the panel",
      [&](const ReportDesign& d) { return simulated(d, d.agrees.ok ? "yes" : "no"); });
  row("THD limit of the request",
      [&](const ReportDesign& d) { return Number(d.limits.thd_percent, 3) + " %"; });
  row("Meets the request",
      [&](const ReportDesign& d) { return simulated(d, d.meets.ok ? "yes" : "no"); });
  row("First failed test", [&](const ReportDesign& d) { return simulated(d, FirstReason(d)); });
  body += "</tbody>\n</table>\n";
  if (sound.designed() && sound.sound) body += SoundNote(*sound.sound, "methods-sound-word");
  // The two outputs at the largest input, side by side.
  if (classic.simulated() && sound.simulated()) {
    body += "<div class=\"plots\">\n";
    for (const ReportDesign* d : {&classic, &sound}) {
      Plot plot = WaveformPlot(*d);
      const std::string method(MethodName(d->method));
      plot.id += "-" + method;
      plot.title = method + " design: " + plot.title;
      body += PlotFigureHtml(plot, "The " + method +
                                       " design's output over the last cycles at the largest "
                                       "input, against its panel's gain times the input.");
    }
    body += "</div>\n";
  }
  return body;
}

}  // namespace vord::report
