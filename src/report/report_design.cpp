#include "report/report_design.h"

#include "batch/batch_sound.h"
#include "report/report_page.h"
#include "simulate/netlist.h"

namespace vord::report {
namespace {

// The sound method's design of `answers`, in `report`. Returns whether the
// method's own last simulation measured the design, which then stands in
// `report` with its verdicts.
bool DesignSoundly(const batch::Answers& answers, values::TableShelf& shelf,
                   const simulate::RequestLimits& limits, ReportDesign& report) {
  batch::SoundAnswer answer = batch::SoundFromAnswers(answers, shelf, limits.thd_percent);
  report.design.status = answer.status;
  if (!report.designed()) return false;
  const sound::SoundOutcome& outcome = answer.outcome;
  report.design.record = outcome.record;
  report.sound = SoundSummary{.met = outcome.met,
                              .reason_key = std::string(sound::ReasonKey(outcome.reason)),
                              .reason_text = outcome.reason_text,
                              .simulations = outcome.simulations,
                              .series = outcome.series};
  if (!outcome.simulated || !outcome.measurement.status) return false;
  report.measurement = outcome.measurement;
  report.agrees = outcome.agrees_with_panel;
  report.meets = outcome.meets_request;
  return true;
}

}  // namespace

std::string_view MethodName(Method method) {
  return method == Method::kSound ? "sound" : "classic";
}

ReportDesign DesignAndSimulate(const batch::Answers& answers, Method method,
                               values::TableShelf& shelf,
                               const Expected<simulate::Simulator*>& simulator,
                               const simulate::RequestLimits& limits, Depth depth) {
  ReportDesign report;
  report.method = method;
  report.answers = answers;
  report.limits = limits;
  bool measured = false;
  if (method == Method::kSound) {
    measured = DesignSoundly(answers, shelf, limits, report);
  } else {
    report.design = batch::DesignFromAnswers(answers, shelf);
  }
  if (!report.designed()) return report;

  report.amplifier = simulate::AmplifierFromDesign(report.design.record);
  report.panel = simulate::PanelFiguresFromDesign(report.design.record);
  report.netlist = simulate::AmplifierNetlist(report.amplifier);
  if (!simulator) {
    report.simulator_status = Error{simulator.error()};
    return report;
  }
  if (depth == Depth::kFull) {
    const std::string name = NetlistFileName(answers);
    report.bench_stem = name.substr(0, name.size() - 4) + "-bench";
    if (method == Method::kSound) report.bench_stem += "-sound";
    report.bench_files =
        batch::DesignBenchFiles(report.design.record, simulator, report.bench_stem);
  }
  if (measured && depth == Depth::kBrief) return report;
  if (measured) {
    // The sound method measured all but the search for the largest input
    // under 1 % THD; that search needs only the operating point and the
    // transient beside it.
    simulate::MeasureOptions search;
    search.frequency_response = false;
    search.corners = false;
    const simulate::Measurement searched =
        simulate::MeasureAmplifier(**simulator, report.amplifier, search);
    report.measurement.VinFor1pctTHD = searched.VinFor1pctTHD;
    report.measurement.VinFor1pctTHD_unknown = searched.VinFor1pctTHD_unknown;
    report.measurement.status = searched.status;
    return report;
  }
  simulate::MeasureOptions options;
  options.vin_for_1pct_thd = depth == Depth::kFull;
  report.measurement = simulate::MeasureAmplifier(**simulator, report.amplifier, options);
  report.agrees = simulate::AgreesWithPanel(report.measurement, report.panel, report.amplifier);
  report.meets = simulate::MeetsRequest(report.measurement, report.amplifier, limits);
  return report;
}

}  // namespace vord::report
