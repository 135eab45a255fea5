#include "report/report_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "present/panel_lines.h"
#include "report/chain_schematic.h"
#include "report/design_plots.h"
#include "report/figure_text.h"
#include "report/html_text.h"
#include "report/methods_comparison.h"
#include "report/page_style.h"
#include "report/panel_glossary.h"
#include "report/plot.h"
#include "report/spread_section.h"
#include "request/request.h"

namespace vord::report {
namespace {

constexpr double kMilli = 1e3;

// The parts appended in order. gcc 12 at -O3 warns falsely (-Wrestrict) about
// a literal added in front of a temporary string; appending avoids it.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) joined += part;
  return joined;
}

std::string Section(std::string_view id, std::string_view heading, const std::string& body) {
  return "<section id=\"" + std::string(id) + "\">\n<h2>" + EscapeHtml(heading) + "</h2>\n" + body +
         "</section>\n";
}

// The largest input asked, as the form takes the answers; the sound method's
// nearest design of a request it cannot meet may take less.
double AskedInput(const ReportDesign& report) {
  const Expected<request::Request> asked =
      request::TakeAnswers(report.answers, report.method, report.limits.thd_percent);
  return asked ? asked->entered.Vin : report.design.record.Vin;
}

bool TakesLessThanAsked(const ReportDesign& report) {
  return Number(AskedInput(report)) != Number(report.design.record.Vin);
}

// "Meets the request", or, for a design that takes less input than asked,
// what its verdict is about.
std::string MeetsTitle(const ReportDesign& report) {
  if (!TakesLessThanAsked(report)) return "Meets the request";
  return "Meets the request at the " + Number(report.design.record.Vin) + " V it takes";
}

std::string RequestSection(const ReportDesign& report) {
  const design::DesignRecord& r = report.design.record;
  const simulate::Amplifier& a = report.amplifier;
  struct Item {
    std::string term;
    std::string value;
    std::string id = {};
  };
  const design::DesignCase design_case = report.view.design_case;
  const std::string case_text =
      design_case == design::DesignCase::kSwamped   ? "3: the emitter is swamped"
      : design_case == design::DesignCase::kCentred ? "2: the Q point was centred"
                                                    : "1: the bias design stands as computed";
  const double asked_Vin = AskedInput(report);
  const bool input_differs = TakesLessThanAsked(report);
  std::vector<Item> items = {
      {"Polarity", r.polarity},
      {"Supply", Joined({a.pnp ? "-" : "", Number(r.Vcc), " V"})},
      {"Lowest frequency", Hertz(r.fLow)},
      {"Largest input", Number(asked_Vin) + " V RMS", "input-asked"},
      {"Load", Engineering(r.RL, "\u03a9")},
      {"Tolerance", Number(a.tol) + " %"},
      {"Transistor", r.Q1 + ", current gain " + Number(r.beta)},
      {"Design case", case_text},
      {"Method", std::string(MethodName(report.method))},
  };
  // What the fields after the answers ask, the defaults stated (the classic
  // method's page only when a field asks something).
  if (report.sound || report.asked.any()) {
    const request::Asked& asked = report.asked;
    const std::vector<Item> more = {
        {"Target gain", asked.gain > 0 ? Number(asked.gain) + " from the source to the load"
                                       : std::string("the most")},
        {"Source impedance", Engineering(asked.rs, "\u03a9"), "asked-rs"},
        {"Least input impedance",
         asked.zin > 0 ? Engineering(asked.zin, "\u03a9") : std::string("none asked")},
        {"Band's top", Hertz(request::BandTopOf(asked, r)), "asked-fhigh"},
        {"Supply current limit",
         asked.ilimit > 0 ? Number(1000 * asked.ilimit) + " mA" : std::string("none asked")},
        {"Part asked for", asked.part.empty() ? std::string("any") : asked.part},
    };
    items.insert(items.begin() + 6, more.begin(), more.end());
  }
  if (input_differs) {
    items[3].term = "Largest input asked";
    items.insert(items.begin() + 4,
                 {"Largest input the design takes", Number(r.Vin) + " V RMS", "input-reached"});
  }
  std::string body = "<dl class=\"request\">\n";
  for (const Item& item : items) {
    body += "<div><dt>" + EscapeHtml(item.term) + "</dt><dd" +
            (item.id.empty() ? std::string() : " id=\"" + item.id + "\"") + ">" +
            EscapeHtml(item.value) + "</dd></div>\n";
  }
  body += "</dl>\n";
  if (report.sound) body += SoundNote(*report.sound, "sound-word");
  return Section("request", "Request and transistor", body);
}

std::string PanelTable(const ReportDesign& report) {
  std::string html =
      "<table class=\"panel\">\n<thead><tr><th>Label</th><th>Panel</th><th>Meaning</th></tr>"
      "</thead>\n<tbody>\n";
  for (const auto& [label, value] : present::PanelValueTexts(report.design.record)) {
    const std::string meaning(PanelMeaning(label));
    html += "<tr><td class=\"label\"><abbr title=\"" + EscapeHtml(meaning) + "\">" +
            EscapeHtml(label) + "</abbr></td>" + TableCell(value, "value") +
            TableCell(meaning, "meaning") + "</tr>\n";
  }
  html += "</tbody>\n</table>\n";
  return html;
}

std::string ScreenSection(const ReportDesign& report, std::span<const std::uint8_t> png) {
  std::string body = "<div class=\"screen-and-panel\">\n<figure>\n";
  body +=
      "<img class=\"screen\" width=\"640\" height=\"480\" alt=\"The result screen: the "
      "schematic of the amplifier and the values panel\" src=\"data:image/png;base64,";
  body += Base64(png);
  body +=
      "\">\n<figcaption>The result screen as the program shows it (640 x 480).</figcaption>\n"
      "<p class=\"units\">" +
      EscapeHtml(kPanelUnits) + "</p>\n</figure>\n<div>\n<h3>The values panel</h3>\n";
  body += PanelTable(report);
  body += "</div>\n</div>\n";
  return Section("schematic", "Schematic and values", body);
}

// One row of the comparison: what, the panel's figure, the simulated one.
struct Row {
  std::string quantity;
  std::string panel;
  std::string simulated;
  bool simulated_in_words = false;  // a sentence, not a figure: it may wrap
};

std::string Percent(double simulated, double panel) {
  if (!(panel != 0) || !std::isfinite(simulated)) return "";
  return Number((simulated - panel) / panel * 100, 3) + " %";
}

std::vector<Row> ComparisonRows(const ReportDesign& report) {
  const simulate::PanelFigures& p = report.panel;
  const simulate::Measurement& m = report.measurement;
  const simulate::Amplifier& a = report.amplifier;
  const double panel_peak = p.Vout * std::numbers::sqrt2;
  const auto volts = [](double v) { return Number(v, 4) + " V"; };
  const auto milliamps = [](double i) { return Number(i * kMilli, 4) + " mA"; };
  const auto with_difference = [](std::string text, double simulated, double panel) {
    const std::string difference = Percent(simulated, panel);
    return difference.empty() ? text : text + " (" + difference + ")";
  };
  const double fLow3dB = m.response.fLow3dB_Hz;
  return {
      {"VB", volts(p.VB), with_difference(volts(m.op.VB), m.op.VB, p.VB)},
      {"VE", volts(p.VE), with_difference(volts(m.op.VE), m.op.VE, p.VE)},
      {"VCEQ", volts(p.VCEQ), with_difference(volts(m.op.VCEQ), m.op.VCEQ, p.VCEQ)},
      {"ICQ", milliamps(p.ICQ), with_difference(milliamps(m.op.ICQ), m.op.ICQ, p.ICQ)},
      {"Gain (mid-band)", Number(p.AV),
       with_difference(Number(m.response.midband_gain), m.response.midband_gain, p.AV)},
      {"Zin, typical model", Engineering(p.Zin, "\u03a9"),
       with_difference(Engineering(m.response.Zin_ohm, "\u03a9"), m.response.Zin_ohm, p.Zin)},
      {"Zin, minimum-gain model", Engineering(p.Zin, "\u03a9"),
       with_difference(Engineering(m.Zin_min_gain_ohm, "\u03a9"), m.Zin_min_gain_ohm, p.Zin)},
      {"Output peaks at the largest input",
       Joined({"+", volts(panel_peak), " / -", volts(panel_peak)}),
       Joined({"+", volts(m.waveform.out_peak_pos_V), " / -", volts(m.waveform.out_peak_neg_V)})},
      {"THD at the largest input", "", Number(m.waveform.thd_percent, 3) + " %"},
      {"Largest input under 1 % THD", Number(a.Vin) + " V RMS asked",
       m.VinFor1pctTHD_unknown.empty() ? Number(m.VinFor1pctTHD, 3) + " V RMS"
                                       : "not found: " + m.VinFor1pctTHD_unknown,
       !m.VinFor1pctTHD_unknown.empty()},
      {"Lower -3 dB point", Hertz(a.fLow) + " asked",
       fLow3dB > 0 ? Hertz(fLow3dB) : std::string("below the sweep")},
      {"Upper -3 dB point", "",
       m.response.fHigh3dB_Hz > 0 ? Hertz(m.response.fHigh3dB_Hz) : std::string("above the sweep")},
      {"VCEQ over the tolerance corners", volts(p.VCEQ),
       volts(m.corner_summary.VCEQmin) + " to " + volts(m.corner_summary.VCEQmax)},
      {"ICQ over the tolerance corners", milliamps(p.ICQ),
       milliamps(m.corner_summary.ICQmin) + " to " + milliamps(m.corner_summary.ICQmax)},
      {"Least VCE at the largest input, worst corner (simulated)",
       "at least " + volts(report.limits.vce_min_V) + " asked", volts(m.corner_summary.vce_min_V)},
  };
}

// What each verdict allows, from the bands and limits it is judged by.
std::string AgreesAllows(const simulate::Amplifier& a) {
  const simulate::PanelBands bands;
  const double vceq_band = std::max(bands.VCEQ_volts, bands.VCEQ_supply_fraction * a.Vcc);
  return "Agrees when the simulation is within the panel's bands: ICQ within " +
         Number(bands.ICQ_fraction * 100) + " % and the gain within " +
         Number(bands.gain_fraction * 100) + " % of AV (typical model), VCEQ within " +
         Number(bands.VCEQ_volts) + " V or " + Number(bands.VCEQ_supply_fraction * 100) +
         " % of the supply, whichever is larger (" + Number(vceq_band, 3) +
         " V here), and Zin with the minimum-gain model at least " + Number(bands.Zin_fraction) +
         " x the panel's. The bands allow for what the panel assumes (VBE 0.7 V, a stiff "
         "divider, the table's gain), so a small VCEQ can differ by many per cent and still "
         "agree.";
}

std::string MeetsAllows(const simulate::Amplifier& a, const simulate::RequestLimits& limits) {
  return "Meets when the lower -3 dB point is at or below " + Hertz(a.fLow) +
         ", the gain at least " + Number(limits.least_gain) +
         " at and above that frequency, THD at the largest input at most " +
         Number(limits.thd_percent, 3) + " % and VCE at least " + Number(limits.vce_min_V) +
         " V at every tolerance corner.";
}

std::string VerdictBox(std::string_view id, std::string_view title, const simulate::Verdict& v,
                       std::string_view allows) {
  std::string html = "<div class=\"verdict " + std::string(v.ok ? "ok" : "fails") + "\" id=\"" +
                     std::string(id) + "\">\n<h3>" + EscapeHtml(title) + ": <span class=\"word\">" +
                     (v.ok ? "yes" : "no") + "</span></h3>\n";
  if (v.reasons.empty()) {
    html += "<p>Every test passed.</p>\n";
  } else {
    html += "<ul>\n";
    for (const std::string& reason : v.reasons) html += "<li>" + EscapeHtml(reason) + "</li>\n";
    html += "</ul>\n";
  }
  html +=
      "<p class=\"allows\" id=\"" + std::string(id) + "-allows\">" + EscapeHtml(allows) + "</p>\n";
  return html + "</div>\n";
}

// The answers as one command-line argument: as they stand when every
// character is one the shell leaves alone, else in single quotes.
std::string ShellArgument(const request::Answers& answers) {
  std::string line;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (i > 0) line += ',';
    line += answers[i];
  }
  const bool plain = !line.empty() && std::ranges::all_of(line, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == ',' || c == '+' || c == '-';
  });
  if (plain) return line;
  std::string quoted = "'";
  for (const char c : line) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// On a classic page whose design does not meet the request: whether the
// sound method's does, and the command that writes its page.
std::string SoundHint(const ReportDesign& report, const ReportDesign& other) {
  if (report.method != Method::kClassic || !report.simulated() || report.meets.ok) return "";
  const std::string command =
      "vord-report --method sound " + ShellArgument(report.answers) + " -o sound.html";
  std::string html = "<p class=\"hint\" id=\"sound-hint\">";
  if (other.sound && other.sound->met) {
    html +=
        "The sound method designs an amplifier for this request that does meet it, proved "
        "by simulation (compared below); its own page: <code>" +
        EscapeHtml(command) + "</code>";
  } else {
    html += "The sound method cannot meet this request either";
    if (other.sound && !other.sound->reason_text.empty()) {
      html += " (" + EscapeHtml(other.sound->reason_text) + ")";
    }
    html += "; its nearest design is compared below, and its own page is written by <code>" +
            EscapeHtml(command) + "</code>";
  }
  return html + ".</p>\n";
}

std::string SimulationSection(const ReportDesign& report, const ReportDesign& other) {
  std::string body;
  if (!report.simulated()) {
    const std::string why = report.simulation_failure();
    body += "<p class=\"notice\" id=\"simulation-error\">The design was not simulated: " +
            EscapeHtml(why) + "</p>\n";
    return Section("simulation", "Simulation", body);
  }
  body +=
      "<p class=\"muted\">ngspice, the design as built: standard values, the published "
      "transistor model (typical and minimum-gain variants), an ideal sine source of " +
      EscapeHtml(Number(report.amplifier.Vin)) + " V RMS" +
      (report.amplifier.pnp
           ? ". Voltages and currents are magnitudes (the panel marks the PNP voltages negative)"
           : "") +
      ".</p>\n";
  body += "<div class=\"verdicts\">\n";
  body +=
      VerdictBox("agrees", "Agrees with the panel", report.agrees, AgreesAllows(report.amplifier));
  body += VerdictBox("meets", MeetsTitle(report), report.meets,
                     MeetsAllows(report.amplifier, report.limits));
  body += "</div>\n" + SoundHint(report, other) +
          "<h3>Panel against simulation</h3>\n<table class=\"compare\">\n<thead><tr>"
          "<th>Figure</th><th>Panel</th><th>Simulated (difference)</th></tr></thead>\n<tbody>\n";
  for (const Row& row : ComparisonRows(report)) {
    body += "<tr>" + TableCell(row.quantity) + TableCell(row.panel, "num") +
            TableCell(row.simulated, row.simulated_in_words ? "num words" : "num") + "</tr>\n";
  }
  body += "</tbody>\n</table>\n";
  return Section("simulation", "Simulation", body);
}

// A corner row's least VCE: the simulated figure where there is one, and
// the lower estimate of the two models otherwise, clipped at 0 V (said so).
std::string LeastVceText(const simulate::Corner& typical, const simulate::Corner* minimum) {
  std::string simulated;
  double estimate = std::nan("");
  for (const simulate::Corner* corner : {&typical, minimum}) {
    if (corner == nullptr) continue;
    if (corner->vce_min_simulated) {
      simulated = Number(corner->vce_min_V, 4);
      simulated += " V simulated";
    } else if (!(estimate <= corner->vce_min_V)) {
      estimate = corner->vce_min_V;
    }
  }
  std::string text = simulated;
  if (!std::isnan(estimate)) {
    if (!text.empty()) text += "; ";
    text +=
        estimate > 0 ? Number(estimate, 4) + " V estimate" : std::string("0 V estimate, clipped");
  }
  return text;
}

// One stage's corners: which end of its tolerance each resistor takes at
// each corner, numbered as the corner plot numbers them, with the corner's
// figures.
std::string CornerRows(const CornerGroup& group) {
  std::vector<const simulate::Corner*> typical;
  std::vector<const simulate::Corner*> minimum;
  for (const simulate::Corner& corner : group.corners) {
    (corner.variant == simulate::ModelVariant::kTypical ? typical : minimum).push_back(&corner);
  }
  std::string html = "<table class=\"compare\">\n<thead><tr><th>Corner</th>";
  for (const std::string& r : group.resistors) html += "<th>" + EscapeHtml(r) + "</th>";
  html +=
      "<th>VCEQ, typical</th><th>VCEQ, minimum gain</th><th>least VCE at the largest "
      "input</th></tr></thead>\n"
      "<tbody>\n";
  const std::string tolerance = Number(group.amplifier->tol) + " %";
  for (std::size_t i = 0; i < typical.size(); ++i) {
    const simulate::Corner& t = *typical[i];
    const simulate::Corner* m = i < minimum.size() ? minimum[i] : nullptr;
    html += "<tr>" + TableCell(std::to_string(group.first + static_cast<int>(i)), "num");
    for (std::size_t r = 0; r < group.resistors.size(); ++r) {
      const int sign = r < t.signs.size() ? t.signs[r] : 0;
      html += TableCell((sign < 0 ? "-" : "+") + tolerance, "num");
    }
    html += TableCell(Number(t.VCEQ, 4) + " V", "num") +
            TableCell(m != nullptr ? Number(m->VCEQ, 4) + " V" : "-", "num") +
            TableCell(LeastVceText(t, m), "num") + "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// The corners of the corner plot, a table for each stage of a chain;
// folded away until opened.
std::string CornerTable(const std::vector<CornerGroup>& groups) {
  std::string html =
      "<details id=\"corner-list\"><summary>The corners of the VCEQ plot</summary>\n";
  for (const CornerGroup& group : groups) {
    if (!group.stage.empty()) {
      html += "<h3>" + EscapeHtml(group.stage) + ", " +
              (group.amplifier->follower() ? "emitter follower" : "common emitter") + "</h3>\n";
    }
    html += CornerRows(group);
  }
  return html + "</details>\n";
}

std::string PlotsSection(const ReportDesign& report) {
  if (!report.simulated()) {
    return Section("plots", "Plots",
                   "<p class=\"notice\">No plots: the design was not simulated.</p>\n");
  }
  const bool chain = !report.chain.empty();
  std::vector<Plot> plots = DesignPlots(report);
  const std::vector<CornerGroup> groups = CornerGroups(report);
  std::vector<std::string_view> captions = {
      "Gain against frequency, with the lowest frequency asked for and the -3 dB points.",
      "The output over the last cycles at the largest input, against the panel's gain times "
      "the input; where the two part, the amplifier clips or distorts.",
      "The DC load line (RC and the emitter resistors) and the AC load line (RC in parallel "
      "with RL, and RES) through the designed Q point, with the simulated Q point.",
      chain ? "Each stage's VCEQ at every combination of its resistors at the ends of their "
              "tolerance (the stages are AC-coupled, so each stage's DC corners are its own), "
              "with the typical and the minimum-gain model, and the least VCE each reaches at "
              "the largest input with every stage at its worst corner at once."
            : "VCEQ at every combination of the resistors at the ends of their tolerance, with "
              "the typical and the minimum-gain model, and the least VCE reached at the largest "
              "input.",
  };
  // A plot of no corners would stand empty: a note says so instead.
  if (groups.empty()) {
    plots.pop_back();
    captions.pop_back();
  }
  std::string body = "<div class=\"plots\">\n";
  for (std::size_t i = 0; i < plots.size(); ++i) body += PlotFigureHtml(plots[i], captions[i]);
  body += "</div>\n";
  if (groups.empty()) {
    body += std::string(
                "<p class=\"muted\" id=\"corners-unmeasured\">No plot of the tolerance "
                "corners: the simulation measured none") +
            (chain ? " of the stages" : "") + ".</p>\n";
  } else {
    body += CornerTable(groups);
  }
  return Section("plots", "Plots", body);
}

// A verdict at a glance, for the page's header.
std::string Pill(std::string_view title, bool ok) {
  return "<span class=\"pill " + std::string(ok ? "ok" : "fails") + "\">" + EscapeHtml(title) +
         ": " + (ok ? "yes" : "no") + "</span>";
}

std::string NetlistSection(const ReportDesign& report) {
  std::string name = NetlistFileName(report.answers);
  if (report.method == Method::kSound) name.insert(name.size() - 4, "-sound");
  std::string body = "<a class=\"download\" id=\"netlist-download\" download=\"" +
                     EscapeHtml(name) + "\" href=\"data:text/plain;charset=utf-8;base64," +
                     Base64(std::string_view(report.netlist)) + "\">Download " + EscapeHtml(name) +
                     "</a>\n";
  body += "<pre class=\"netlist\" id=\"netlist\">" + EscapeHtml(report.netlist) + "</pre>\n";
  return Section("netlist-section", "Netlist (SPICE3, for ngspice or LTspice)", body);
}

std::string DataLink(const std::string& id, const std::string& name, std::string_view type,
                     const std::string& text) {
  return "<a class=\"download\" id=\"" + id + "\" download=\"" + EscapeHtml(name) +
         "\" href=\"data:" + std::string(type) + ";charset=utf-8;base64," +
         Base64(std::string_view(text)) + "\">" + EscapeHtml(name) + "</a>\n";
}

// The bench files to download, and the parts list as a table.
std::string BenchSection(const BenchDownloads& downloads) {
  if (downloads.stem.empty()) return {};
  if (!downloads.files) {
    return Section("bench", "Bench files",
                   "<p>No bench files: " + EscapeHtml(downloads.files.error()) + "</p>\n");
  }
  const bench::BenchFileTexts& files = *downloads.files;
  const std::string& stem = downloads.stem;
  std::string body =
      "<p>A netlist that runs as it is (<span class=\"mono\">ngspice -b " + EscapeHtml(stem) +
      ".cir</span>), a KiCad 6 schematic with its model file beside it, and the parts list "
      "with power and voltage ratings from the tolerance corners.</p>\n<p>";
  body += DataLink("bench-netlist", stem + ".cir", "text/plain", files.netlist);
  body += DataLink("bench-schematic", stem + ".kicad_sch", "text/plain", files.schematic);
  body += DataLink("bench-models", stem + ".lib", "text/plain", files.models);
  body += DataLink("bench-parts", stem + ".bom.csv", "text/csv", bench::PartsListCsv(files.parts));
  body +=
      "</p>\n<table class=\"compare\" id=\"parts-list\">\n<thead><tr><th>Part</th><th>Value</th>"
      "<th>Kind</th><th>Series</th><th>Rating</th><th>Worst case</th><th>Polarity, "
      "pins</th></tr></thead>\n<tbody>\n";
  for (const bench::BomLine& line : files.parts.lines) {
    const bool resistor = line.part_class == bench::PartClass::kMetalFilmResistor;
    const bool transistor = line.part_class == bench::PartClass::kTransistor;
    std::string rating, worst, notes;
    char figure[48];
    if (resistor) {
      rating = bench::PowerText(line.power_rating_W);
      std::snprintf(figure, sizeof figure, "%.3g W", line.worst_dissipation_W);
      worst = figure;
    } else if (transistor) {
      std::snprintf(figure, sizeof figure, "%.3g W", line.worst_dissipation_W);
      worst = figure;
      notes = line.package + ", pins " + line.pin_order;
    } else {
      std::snprintf(figure, sizeof figure, "%g V", line.voltage_rating_V);
      rating = line.voltage_rating_V > 0 ? figure : "over 100 V";
      std::snprintf(figure, sizeof figure, "%.3g V DC", line.worst_dc_V);
      worst = figure;
      if (line.part_class == bench::PartClass::kElectrolytic) {
        notes = "+ to " + line.positive_net + ", - to " + line.negative_net;
      }
    }
    body += "<tr><td>" + EscapeHtml(line.reference + " (" + line.design_name + ")") + "</td><td>" +
            EscapeHtml(transistor ? line.part : bench::ValueText(line.value, line.part_class)) +
            "</td><td>" + EscapeHtml(bench::ClassName(line.part_class)) + "</td><td>" +
            EscapeHtml(line.series) + "</td><td>" + EscapeHtml(rating) + "</td><td>" +
            EscapeHtml(worst) + "</td><td>" + EscapeHtml(notes) + "</td></tr>\n";
  }
  body += "</tbody>\n</table>\n";
  return Section("bench", "Bench files and parts list", body);
}

}  // namespace

std::string AnswerLineText(const request::Answers& answers) {
  std::string line;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (i > 0) line += ", ";
    line += answers[i];
  }
  return line;
}

std::string NetlistFileName(const request::Answers& answers) {
  std::string name = "vord-";
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (i > 0) name += '_';
    for (const char c : answers[i]) {
      const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
      if (kept) name += c;
    }
  }
  return name + ".cir";
}

BenchDownloads ReportBenchFiles(const ReportDesign& report,
                                const Expected<simulate::Simulator*>& simulator) {
  BenchDownloads downloads;
  if (!report.designed()) return downloads;
  const std::string name = NetlistFileName(report.answers);
  downloads.stem = name.substr(0, name.size() - 4) +
                   (report.method == Method::kSound ? "-sound-bench" : "-bench");
  downloads.files = report.chain.empty()
                        ? bench::AmplifierBenchFiles(report.amplifier, simulator, downloads.stem)
                        : bench::ChainBenchFiles(report.chain, simulator, downloads.stem);
  return downloads;
}

std::string ReportPage(const ReportDesign& report, const ReportDesign& other,
                       std::span<const std::uint8_t> screen_png, const BenchDownloads& downloads) {
  const std::string_view method = MethodName(report.method);
  // The answers, and what the fields after them ask, as they were given.
  std::string line = AnswerLineText(report.answers);
  for (const request::ExtraField& field : report.asked.fields) {
    line += "," + field.name + "=" + field.value;
  }
  std::string html = PageHead("VORD report: " + line);
  html +=
      "<header class=\"page\"><div><h1>VORD design report</h1><p>Common-emitter amplifier "
      "for <span class=\"mono\" id=\"answers\">" +
      EscapeHtml(line) + "</span>, " + EscapeHtml(method) + " method</p></div>\n";
  if (report.simulated()) {
    html += "<div class=\"pills\">" + Pill("Agrees with the panel", report.agrees.ok) +
            Pill(MeetsTitle(report), report.meets.ok) + "</div>\n";
  }
  html += "</header>\n<main>\n";
  html += RequestSection(report);
  html += ScreenSection(report, screen_png);
  // A design of two stages: the program's screen shows its first; the
  // page's own drawing shows them all, with every stage's values.
  if (!report.chain.empty()) {
    html += ChainSection(report.chain, downloads.files ? &downloads.files->parts : nullptr);
  }
  html += SimulationSection(report, other);
  html += SpreadSection(report);
  html += PlotsSection(report);
  html += Section("methods", "Classic and sound designs of this request",
                  MethodsComparison(report, other));
  html += NetlistSection(report);
  html += BenchSection(downloads);
  html += "</main>\n";
  html += PageFoot();
  return html;
}

}  // namespace vord::report
