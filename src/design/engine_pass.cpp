/*
 * Drives one design through its stages in a fixed order, with the record carrying results from
 * each stage to the next. The design case stored there decides whether centring and swamping run.
 * Starting guards each stage against a pending restart, and TableFailed is asked after each
 * rounding so that no later stage builds on an unusable value.
 */
#include "design/engine_pass.h"

#include <optional>

#include "design/compute_values.h"
#include "design/q_point.h"
#include "design/swamp_emitter.h"
#include "values/rounding.h"
#include "values/table_failure.h"

namespace vord::design {

namespace {

// Tells the caller of a stage about to run; false, and nothing told, with a
// restart pending.
bool Starting(const DesignRecord& record, const EngineOptions& options, EngineStage stage) {
  if (RestartPending(record)) return false;
  if (options.before_stage) options.before_stage(stage);
  return true;
}

// The failure of the rounding that just ran, if it met a table it cannot use.
std::optional<Error> TableFailed(const values::TableShelf& shelf) {
  if (!shelf.failure()) return std::nullopt;
  return Error{values::FailureText(*shelf.failure())};
}

}  // namespace

Expected<EngineRun> RunEngine(DesignRecord& record, values::TableShelf& shelf,
                              const EngineOptions& options) {
  EngineRun run;
  // A pending restart is not an error: the caller gets the steps counted so far.
  if (!Starting(record, options, EngineStage::kComputeValues)) return run;
  ComputeValues(record, shelf);
  if (auto failed = TableFailed(shelf)) return *failed;

  if (record.designCase == 2.0F) {
    // At least one step runs. A step may switch the case between 2 and 3 without ending the loop;
    // only the case left by the last step counts.
    do {
      if (!Starting(record, options, EngineStage::kCalculateQPoint)) return run;
      if (options.centring_rounding == CentringRounding::kEveryStep) {
        CalculateQPoint(record, shelf);
        if (auto failed = TableFailed(shelf)) return *failed;
      } else {
        AdvanceQPoint(record);
      }
      ++run.centring_steps;
    } while (!CentringDone(record));
    // SwampEmitter reads REq, so it has to be rounded before that stage.
    if (options.centring_rounding == CentringRounding::kLastStep) {
      values::RoundQPointEmitter(record, shelf);
      if (auto failed = TableFailed(shelf)) return *failed;
    }
  }

  // Tested afresh rather than as an else, because the centring above can end in case 3.
  if (record.designCase == 3.0F) {
    if (!Starting(record, options, EngineStage::kSwampEmitter)) return run;
    if (Status built = SwampEmitter(record, shelf); !built) return Error{built.error()};
    if (auto failed = TableFailed(shelf)) return *failed;
  }

  if (!Starting(record, options, EngineStage::kSelectCapacitors)) return run;
  values::SelectCapacitors(record, shelf);
  if (auto failed = TableFailed(shelf)) return *failed;
  return run;
}

}  // namespace vord::design
