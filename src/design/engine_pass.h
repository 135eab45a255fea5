// The design engine's one pass over a design whose parameters and transistor
// are set: the bias network, the centring of the operating point when the
// output overruns the AC load line, the swamped emitter when even that is not
// enough, and the capacitors. The program, the batch tool, the benchmark and
// the tests all run a design through this.
#pragma once

#include <cstdint>
#include <functional>

#include "base/expected.h"
#include "record/design_record.h"
#include "values/standard_value_table.h"

namespace vord::design {

// The stages, in the order the pass runs them.
enum class EngineStage {
  kComputeValues,     // once
  kCalculateQPoint,   // once a centring step, design case 2 only
  kSwampEmitter,      // once, design case 3 only
  kSelectCapacitors,  // once
};

// How the centring rounds its emitter resistor REq.
enum class CentringRounding {
  // Every step opens its table and rounds REq, as the program does.
  kEveryStep,
  // Only the last step's REq is rounded. Nothing in a step reads REq, so the
  // record ends exactly as with kEveryStep, with one table open in place of
  // one a step (the batch tool).
  kLastStep,
};

struct EngineOptions {
  CentringRounding centring_rounding = CentringRounding::kEveryStep;
  // Called just before each stage runs (every centring step included), never
  // with a restart pending: where a screen shows the stage's banner.
  std::function<void(EngineStage)> before_stage;
};

struct EngineRun {
  std::int64_t centring_steps = 0;  // CalculateQPoint steps run
};

// Runs the stages over `record` with tables from `shelf`. With a restart
// pending it runs nothing (and the stages test the flag again between them).
// Two failures end the pass. A swamped emitter that cannot be built: the error
// is kCannotBuildNotice, the capacitors are not selected and the record holds
// what the swamp stage left. A rounding that met a table it cannot use (one
// that fails the start-up check, or a value beyond its range): the error is
// the failure's text (values::FailureText), the shelf keeps the failure, and
// no later stage runs.
Expected<EngineRun> RunEngine(DesignRecord& record, values::TableShelf& shelf,
                              const EngineOptions& options = {});

}  // namespace vord::design
