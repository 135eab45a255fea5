#include "control/engine_stages.h"

#include "design/compute_values.h"
#include "design/q_point.h"
#include "design/swamp_emitter.h"
#include "platform/screen_geometry.h"

namespace vord::control {
namespace {

void Banner(platform::Console& console, int row, int column, std::string_view text) {
  console.Clear();
  console.PrintAt(row, column, text);
}

// Shown when the swamped emitter cannot be built for this input and load.
void ShowSwampFailure(platform::Console& console) {
  console.SetColours(platform::kBrightWhite, platform::kBlue);
  console.Clear();
  console.Bell();
  console.PrintAt(10, 10, design::kCannotBuildNotice);
  console.PrintAt(12, 10, design::kCannotBuildAdvice);
  console.PrintAt(16, 25, "Press <ENTER> to start over.");
  console.LineInput();
}

}  // namespace

void ComputeValuesStage(platform::Console& console, design::DesignRecord& record,
                        values::TableShelf& shelf) {
  if (design::RestartPending(record)) return;
  console.SetColours(platform::kBrightWhite, platform::kBlue);
  Banner(console, 8, 32, "COMPUTING VALUES");
  design::ComputeValues(record, shelf);
}

void CalculateQPointStage(platform::Console& console, design::DesignRecord& record,
                          values::TableShelf& shelf) {
  if (design::RestartPending(record)) return;
  Banner(console, 12, 30, "CALCULATING Q POINT");
  design::CalculateQPoint(record, shelf);
}

int CentreQPointStage(platform::Console& console, design::DesignRecord& record,
                      values::TableShelf& shelf) {
  int steps = 0;
  do {
    CalculateQPointStage(console, record, shelf);
    ++steps;
  } while (!design::RestartPending(record) && !design::CentringDone(record));
  return steps;
}

void SwampEmitterStage(platform::Console& console, design::DesignRecord& record,
                       values::TableShelf& shelf) {
  if (design::RestartPending(record)) return;
  Banner(console, 16, 32, "SWAMPING EMITTER");
  if (design::SwampEmitter(record, shelf) == design::SwampOutcome::kCannotBuild) {
    ShowSwampFailure(console);
    record.restart = design::kRestartPending;
  }
}

}  // namespace vord::control
