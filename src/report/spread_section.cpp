/*
 * Builds the HTML section on the spread from checks that were simulated earlier; nothing is
 * simulated here. SpreadSection decides whether there is a section at all, then hands the whole
 * design's check and each checked stage to SpreadBlock. A block always starts with its verdict and
 * adds the two tables only when the measurement succeeded and has results. The worst-figure table
 * finds its rows through indexes the check holds into its own results. Each block gets a distinct
 * id prefix, so the same builders can run several times on one page.
 */
#include "report/spread_section.h"

#include <string_view>
#include <vector>

#include "report/figure_text.h"
#include "report/html_text.h"

namespace vord::report {
namespace {

constexpr double kMilli = 1e3;

std::string Volts(double v) {
  return Number(v, 4) + " V";
}

// The verdict across the spread and its reasons, as the simulation's
// verdicts stand on the page.
std::string SpreadVerdict(std::string_view id, std::string_view title,
                          const simulate::SpreadCheck& check, std::string_view allows) {
  // The ok flag picks both the CSS class and the word, while the text below follows the list of
  // reasons, so reasons are listed under a "yes" as well as under a "no".
  const simulate::Verdict& v = check.verdict;
  std::string html = "<div class=\"verdict " + std::string(v.ok ? "ok" : "fails") + "\" id=\"" +
                     std::string(id) + "\">\n<h3>" + EscapeHtml(title) + ": <span class=\"word\">" +
                     (v.ok ? "yes" : "no") + "</span></h3>\n";
  if (v.reasons.empty()) {
    html += "<p>Every corner passed.</p>\n";
  } else {
    html += "<ul>\n";
    for (const std::string& reason : v.reasons) html += "<li>" + EscapeHtml(reason) + "</li>\n";
    html += "</ul>\n";
  }
  // The blocks of single stages pass an empty text, which leaves this paragraph and its id out of
  // the page.
  if (!allows.empty()) {
    html += "<p class=\"allows\" id=\"" + std::string(id) + "-allows\">" + EscapeHtml(allows) +
            "</p>\n";
  }
  return html + "</div>\n";
}

// The worst of each figure with the corner where it falls.
std::string WorstTable(std::string_view id, const simulate::SpreadCheck& check) {
  // The indexes in the check are used below without a range test, so results must not be empty;
  // SpreadBlock returns before calling this when it is.
  const std::vector<simulate::SpreadResult>& results = check.measurement.results;
  // The figure is a view, which is enough because each row names it with a string literal; the
  // value is formatted text and has to be owned. The index is kept so that the corner's label can
  // be looked up when the row is written.
  struct Worst {
    std::string_view figure;
    std::string value;
    std::size_t at;
  };
  const Worst rows[] = {
      {"Least VCE at the largest input", Volts(results[check.lowest_vce].vce_min_V),
       check.lowest_vce},
      {"Most THD at the largest input", Number(results[check.highest_thd].thd_percent, 3) + " %",
       check.highest_thd},
      {"Least gain (mid-band)", Number(results[check.lowest_gain].gain), check.lowest_gain},
      {"Most gain (mid-band)", Number(results[check.highest_gain].gain), check.highest_gain},
      {"Least Zin", Engineering(results[check.lowest_zin].Zin_ohm, "\u03a9"), check.lowest_zin},
  };
  std::string html = "<table class=\"compare spread-worst\" id=\"" + std::string(id) +
                     "\">\n<thead><tr><th>Figure</th><th>Worst</th><th>At the corner</th></tr>"
                     "</thead>\n<tbody>\n";
  for (const Worst& row : rows) {
    html += "<tr>" + TableCell(row.figure) + TableCell(row.value, "num") +
            TableCell(results[row.at].label, "words") + "</tr>\n";
  }
  html += "</tbody>\n</table>\n";
  // Whether the result has stages of its own decides the wording: with stages the note speaks of
  // the first stage's resistors, without them simply of the resistors.
  html += std::string(
              "<p class=\"muted\">The gain and Zin are the least and most over the corners "
              "where the resistors") +
          (results[check.lowest_gain].stages.empty() ? "" : " of the first stage") +
          " are nominal, where the request judges them, when there are such corners.</p>\n";
  return html;
}

// Every corner simulated, with its figures; folded away until opened.
std::string CornersTable(std::string_view id, const simulate::SpreadCheck& check) {
  std::string html = "<details id=\"" + std::string(id) +
                     "\"><summary>Every corner of the spread simulated (" +
                     std::to_string(check.measurement.results.size()) +
                     ")</summary>\n<table class=\"compare\">\n<thead><tr><th>Corner</th>"
                     "<th>VCEQ</th><th>ICQ</th><th>least VCE at the largest input</th>"
                     "<th>THD at the largest input</th><th>Gain (mid-band)</th><th>Zin</th>"
                     "</tr></thead>\n<tbody>\n";
  for (const simulate::SpreadResult& r : check.measurement.results) {
    // ICQ is held in amperes and shown in milliamperes, so 0.0015 becomes 1.5 mA. The cells must
    // keep the order of the headings above, since nothing else ties a figure to its column.
    html += "<tr>" + TableCell(r.label, "words") + TableCell(Volts(r.VCEQ), "num") +
            TableCell(Number(r.ICQ * kMilli, 4) + " mA", "num") +
            TableCell(Volts(r.vce_min_V), "num") +
            TableCell(Number(r.thd_percent, 3) + " %", "num") + TableCell(Number(r.gain), "num") +
            TableCell(Engineering(r.Zin_ohm, "\u03a9"), "num") + "</tr>\n";
  }
  return html + "</tbody>\n</table>\n</details>\n";
}

// One check's verdict, worst figures and corners; `id` prefixes each
// element's id.
std::string SpreadBlock(const std::string& id, std::string_view title,
                        const simulate::SpreadCheck& check, std::string_view allows) {
  std::string html = SpreadVerdict(id + "-verdict", title, check, allows);
  // A failed or empty measurement still shows its verdict with the reasons, but no tables:
  // WorstTable would index into results that are not there.
  if (!check.measurement.status || check.measurement.results.empty()) return html;
  return html + WorstTable(id + "-worst", check) + CornersTable(id + "-corners", check);
}

// What "meets the request" asks at the corners of the spread.
std::string SpreadAllows(const ReportDesign& report) {
  const simulate::RequestLimits& limits = report.limits;
  // The limits are read from the report instead of being written into the sentence, so the text
  // changes with them. The 3 dB is the exception: it is fixed text here.
  std::string text = "Meets when at every corner VCE stays at least " + Number(limits.vce_min_V) +
                     " V and THD at most " + Number(limits.thd_percent, 3) +
                     " % at the largest input, and the gain at " + Hertz(report.amplifier.fLow) +
                     " and at the band's top stays within 3 dB of mid-band";
  // An input impedance of zero means none was asked for, and the clause is left out; the target
  // gain below is treated the same way.
  if (report.asked.zin > 0) {
    text += "; at the corners of nominal resistors, Zin at least " +
            Engineering(report.asked.zin, "\u03a9");
  }
  text += ".";
  if (report.asked.gain > 0) {
    // One stage holds its target across the spread; a chain holds it with
    // its stages' own cards.
    text += " The target gain's ";
    // The tolerance is a fraction, so 0.05 is written as 5 %. The ending then depends on whether
    // the report has stages.
    text += Number(100 * limits.gain_tolerance);
    text += report.stages.empty() ? " % is held at the corners of nominal resistors too."
                                  : " % is held with the stages' own cards, not across the spread.";
  }
  return text;
}

}  // namespace

std::string SpreadSection(const ReportDesign& report) {
  // This test has to come first, because the next line reads through report.sound.
  if (!report.sound) return {};
  const simulate::SpreadCheck& whole = report.sound->spread;
  bool any_stage = false;
  // One checked stage is enough to keep the section, even when the whole design's check did not
  // run; the section is empty only when neither did.
  for (const sound::SoundStage& stage : report.stages)
    any_stage = any_stage || stage.spread.checked;
  if (!whole.checked && !any_stage) return {};
  const bool chain = !report.stages.empty();
  std::string body =
      "<p class=\"muted\">The design simulated again with its transistor's card moved across the "
      "part's spread: the saturation current times and divided by 3 (about 30 mV of VBE), the "
      "current gain from the datasheet's least to its most, the junction at 0 and 50 \u00b0C, "
      "each at the corner of the resistors' tolerance the equations find worst there; the rest "
      "of the eight corners of the model at nominal resistors, for the band.";
  if (chain && whole.checked) {
    body +=
        " The whole chain is simulated at each corner chosen for its stages, every stage's card "
        "moved as that stage's corner says; each stage is then shown alone, driven and loaded "
        "as in the chain.";
  }
  body += "</p>\n";
  if (whole.checked) {
    body += SpreadBlock("spread",
                        chain ? "The chain meets the request across the spread"
                              : "Meets the request across the spread",
                        whole, SpreadAllows(report));
  }
  // Each stage alone, folded away until opened: the whole chain's block
  // above is the proof the page leads with.
  std::string stages;
  // An unchecked stage is skipped but still counts: if only the second of two stages was checked,
  // its heading says Stage 2 and its ids start with spread-stage2.
  for (std::size_t k = 0; k < report.stages.size(); ++k) {
    const sound::SoundStage& stage = report.stages[k];
    if (!stage.spread.checked) continue;
    const std::string number = std::to_string(k + 1);
    stages += "<h3>Stage " + number + ", " +
              (stage.kind == simulate::StageKind::kEmitterFollower ? "emitter follower"
                                                                   : "common emitter") +
              "</h3>\n";
    stages += SpreadBlock("spread-stage" + number, "Stage " + number + " holds across the spread",
                          stage.spread, {});
  }
  // The stages were gathered in a string of their own so that the folding element appears only
  // when it has something to hold.
  if (!stages.empty()) {
    body +=
        "<details id=\"spread-stages\"><summary>Each stage alone across its part's spread, "
        "driven and loaded as in the chain</summary>\n" +
        stages + "</details>\n";
  }
  return "<section id=\"spread-section\">\n<h2>Across the part's spread</h2>\n" + body +
         "</section>\n";
}

}  // namespace vord::report
