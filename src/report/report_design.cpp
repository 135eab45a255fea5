#include "report/report_design.h"

#include "batch/batch_sound.h"
#include "simulate/netlist.h"

namespace vord::report {
namespace {

// The sound method's design of `answers`, in `report`.
void DesignSoundly(const batch::Answers& answers, values::TableShelf& shelf,
                   const simulate::RequestLimits& limits, ReportDesign& report) {
  batch::SoundAnswer answer = batch::SoundFromAnswers(answers, shelf, limits.thd_percent);
  report.design.error = answer.error;
  if (!report.designed()) return;
  const sound::SoundOutcome& outcome = answer.outcome;
  report.design.record = outcome.record;
  report.sound = SoundSummary{.met = outcome.met,
                              .reason_key = std::string(sound::ReasonKey(outcome.reason)),
                              .reason_text = outcome.reason_text,
                              .simulations = outcome.simulations,
                              .series = outcome.series};
}

}  // namespace

std::string_view MethodName(Method method) {
  return method == Method::kSound ? "sound" : "classic";
}

ReportDesign DesignAndSimulate(const batch::Answers& answers, Method method,
                               values::TableShelf& shelf, simulate::Simulator* simulator,
                               const std::string& simulator_error,
                               const simulate::RequestLimits& limits) {
  ReportDesign report;
  report.method = method;
  report.answers = answers;
  report.limits = limits;
  if (method == Method::kSound) {
    DesignSoundly(answers, shelf, limits, report);
  } else {
    report.design = batch::DesignFromAnswers(answers, shelf);
  }
  if (!report.designed()) return report;

  report.amplifier = simulate::AmplifierFromDesign(report.design.record);
  report.panel = simulate::PanelFiguresFromDesign(report.design.record);
  report.netlist = simulate::AmplifierNetlist(report.amplifier);
  if (simulator == nullptr) {
    report.simulation_error = simulator_error;
    return report;
  }
  report.measurement = simulate::MeasureAmplifier(*simulator, report.amplifier);
  report.agrees = simulate::AgreesWithPanel(report.measurement, report.panel, report.amplifier);
  report.meets = simulate::MeetsRequest(report.measurement, report.amplifier, limits);
  return report;
}

}  // namespace vord::report
