#include "workbench/workbench_simulation.h"

#include <string>

#include "request/answer_line.h"
#include "request/outcome.h"
#include "request/outcome_json.h"
#include "request/request.h"
#include "simulate/ngspice_simulator.h"

namespace vord::workbench {

namespace {

constexpr request::LineOrigin kOrigin{.file = {}, .line = 1, .input = 0};

// The request of `line` by `method` at the method's own THD limit, as
// vord-batch takes a line; or the refusal's JSON.
Expected<request::Request> Take(std::string_view line, request::Method method,
                                std::string& refusal) {
  const request::ParsedLine parsed = request::ParseAnswerLine(line);
  if (parsed.kind != request::LineKind::kAnswers) {
    refusal = request::ErrorJson(
        kOrigin, parsed.kind == request::LineKind::kMalformed ? parsed.error : "no answers", line);
    return Error{refusal};
  }
  Expected<request::Request> taken =
      request::TakeAnswers(parsed.answers, method, request::DefaultThdLimit(method));
  if (!taken) {
    refusal = request::ErrorJson(kOrigin, taken.error(), line);
    return taken;
  }
  taken->input = std::string(line);
  return taken;
}

}  // namespace

std::string SimulatedClassicJson(std::string_view line, values::TableShelf& shelf) {
  std::string refusal;
  const Expected<request::Request> taken = Take(line, request::Method::kClassic, refusal);
  if (!taken) {
    return refusal;
  }
  request::Outcome outcome = request::DesignRequest(*taken, shelf, nullptr);
  if (outcome.designed()) {
    request::SimulateOutcome(outcome, simulate::ProcessSimulator());
  }
  return request::OutcomeJson(kOrigin, outcome);
}

std::string SoundJson(std::string_view line, values::TableShelf& shelf) {
  std::string refusal;
  const Expected<request::Request> taken = Take(line, request::Method::kSound, refusal);
  if (!taken) {
    return refusal;
  }
  const request::Outcome outcome =
      request::DesignRequest(*taken, shelf, simulate::ProcessSimulator().value_or(nullptr));
  return request::OutcomeJson(kOrigin, outcome);
}

}  // namespace vord::workbench
