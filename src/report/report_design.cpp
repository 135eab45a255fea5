#include "report/report_design.h"

#include "simulate/netlist.h"

namespace vord::report {

ReportDesign DesignAndSimulate(const batch::Answers& answers, values::TableShelf& shelf,
                               simulate::Simulator* simulator, const std::string& simulator_error,
                               const simulate::RequestLimits& limits) {
  ReportDesign report;
  report.answers = answers;
  report.limits = limits;
  report.design = batch::DesignFromAnswers(answers, shelf);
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
