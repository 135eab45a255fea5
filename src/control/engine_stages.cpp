/*
 * Runs the design engine with its progress and its failures shown on the console. The engine calls
 * back before a stage to have the banner painted; when it reports failure, either a table is to
 * blame and the program ends, or the user is sent back to start over.
 */
#include "control/engine_stages.h"

#include "design/swamp_emitter.h"
#include "pc/screen_geometry.h"

namespace vord::control {
namespace {

void Banner(platform::Console& console, int row, int column, std::string_view text) {
  console.Clear();
  console.PrintAt(row, column, text);
}

}  // namespace

void ShowStageBanner(platform::Console& console, design::EngineStage stage) {
  switch (stage) {
    case design::EngineStage::kComputeValues:
      console.SetColours(platform::kBrightWhite, platform::kBlue);
      Banner(console, 8, 32, "COMPUTING VALUES");
      return;
    // Sets no colours of its own and relies on those the first stage chose.
    case design::EngineStage::kCalculateQPoint:
      Banner(console, 12, 30, "CALCULATING Q POINT");
      return;
    case design::EngineStage::kSwampEmitter:
      Banner(console, 16, 32, "SWAMPING EMITTER");
      return;
    case design::EngineStage::kSelectCapacitors:
      // Paints nothing, so the screen stays as it was.
      return;
  }
}

void ShowSwampFailure(platform::Console& console) {
  console.SetColours(platform::kBrightWhite, platform::kBlue);
  console.Clear();
  console.Bell();
  console.PrintAt(10, 10, design::kCannotBuildNotice);
  console.PrintAt(12, 10, design::kCannotBuildAdvice);
  console.PrintAt(16, 25, "Press <ENTER> to start over.");
  console.LineInput();
}

void ShowTableFailure(platform::Console& console, const values::TableFailure& failure) {
  console.SetColours(platform::kBrightWhite, platform::kBlue);
  console.Clear();
  console.Bell();
  console.PrintAt(10, 10, failure.notice);
  console.PrintAt(12, 10, failure.detail);
  console.PrintAt(16, 25, "Press <ENTER> to end VORD.");
  // Left uncaught, this exit would reach RunProgram with its own status in place of
  // kExitTableFailure.
  try {
    console.LineInput();
  } catch (const platform::ProgramExit&) {
    // The end of input ends it the same way.
  }
  console.End(kExitTableFailure);
}

void RunEngineStages(platform::Console& console, design::DesignRecord& record,
                     values::TableShelf& shelf) {
  const design::EngineOptions options{
      .centring_rounding = design::CentringRounding::kEveryStep,
      .before_stage = [&console](design::EngineStage stage) { ShowStageBanner(console, stage); },
  };
  if (!design::RunEngine(record, shelf, options)) {
    // ShowTableFailure does not return, so the swamping notice and the restart flag are for
    // failures without a table at fault.
    if (shelf.failure()) ShowTableFailure(console, *shelf.failure());
    ShowSwampFailure(console);
    record.restart = design::kRestartPending;
  }
}

}  // namespace vord::control
