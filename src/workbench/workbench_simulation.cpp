#include "workbench/workbench_simulation.h"

#include "batch/batch_design.h"
#include "batch/batch_json.h"
#include "batch/batch_line.h"
#include "batch/batch_simulation.h"
#include "batch/batch_sound.h"
#include "simulate/ngspice_simulator.h"

namespace vord::workbench {

namespace {

constexpr batch::LineOrigin kOrigin{.file = {}, .line = 1, .input = 0};
// vord-batch's limits: --simulate's verdict and the sound method's request.
constexpr double kSimulatedThdLimitPercent = 10.0;
constexpr double kSoundThdLimitPercent = 1.0;

// The answers of `line`, or the line's error as vord-batch writes it.
bool ReadLine(std::string_view line, batch::Answers& answers, std::string& error_json) {
  const batch::BatchLine parsed = batch::ParseBatchLine(line);
  if (parsed.kind == batch::LineKind::kAnswers) {
    answers = parsed.answers;
    return true;
  }
  error_json = batch::ErrorJson(
      kOrigin, parsed.kind == batch::LineKind::kMalformed ? parsed.error : "no answers", line);
  return false;
}

}  // namespace

std::string SimulatedClassicJson(std::string_view line, values::TableShelf& shelf) {
  batch::Answers answers;
  std::string error_json;
  if (!ReadLine(line, answers, error_json)) {
    return error_json;
  }
  const batch::BatchDesign design = batch::DesignFromAnswers(answers, shelf);
  if (!design.status) {
    return batch::ErrorJson(kOrigin, design.status.error(), line);
  }
  const std::string simulation =
      batch::SimulationJson(design.record, simulate::ProcessSimulator(),
                            {.thd_limit_percent = kSimulatedThdLimitPercent});
  return batch::DesignJson(kOrigin, design, simulation);
}

std::string SoundJson(std::string_view line, values::TableShelf& shelf) {
  batch::Answers answers;
  std::string error_json;
  if (!ReadLine(line, answers, error_json)) {
    return error_json;
  }
  const batch::SoundAnswer sound = batch::SoundFromAnswers(answers, shelf, kSoundThdLimitPercent);
  if (!sound.status) {
    return batch::ErrorJson(kOrigin, sound.status.error(), line);
  }
  return batch::SoundDesignJson(kOrigin, sound.outcome);
}

}  // namespace vord::workbench
