#include "report/report_design.h"

namespace vord::report {

ReportDesign DesignAndSimulate(const request::Answers& answers, Method method,
                               values::TableShelf& shelf,
                               const Expected<simulate::Simulator*>& simulator,
                               const simulate::RequestLimits& limits, Depth depth,
                               const request::FieldList& fields) {
  const Expected<request::Request> taken =
      request::TakeAnswers(answers, method, limits.thd_percent, fields);
  ReportDesign report = taken ? request::DesignRequest(*taken, shelf, simulator.value_or(nullptr))
                              : request::RefusedOutcome(method, {}, taken.error());
  report.answers = answers;
  report.limits = request::LimitsOf(report.asked, limits.thd_percent);
  report.limits.vce_min_V = limits.vce_min_V;
  report.limits.least_gain = limits.least_gain;
  request::SimulateOutcome(report, simulator, depth);
  return report;
}

}  // namespace vord::report
