// The engine's stages as the main loop runs them: each shows its banner on the
// screen before it runs, every centring step rounds its emitter resistor from
// its table, and a swamped emitter that cannot be built gets its notice.
#pragma once

#include "design/engine_pass.h"
#include "pc/console.h"
#include "record/design_record.h"
#include "values/standard_value_table.h"
#include "values/table_failure.h"

namespace vord::control {

// The banner of `stage`: "COMPUTING VALUES" (in bright white on blue),
// "CALCULATING Q POINT", "SWAMPING EMITTER"; the capacitors have none.
void ShowStageBanner(platform::Console& console, design::EngineStage stage);

// The notice for a swamped emitter that cannot be built; waits for Enter.
void ShowSwampFailure(platform::Console& console);

// The exit status after a design stopped at a table.
inline constexpr int kExitTableFailure = 1;

// A design stopped at a table (it failed its check, or a value lies beyond
// it): the notice and its detail at rows 10 and 12 in bright white on blue,
// the bell; Enter, or the end of input, ends the program with status 1.
[[noreturn]] void ShowTableFailure(platform::Console& console, const values::TableFailure& failure);

// The engine pass with its banners. A design that cannot be built gets its
// notice, waits for Enter and sets the restart flag; one that stopped at a
// table ends the program after its notice. With a restart pending it does
// nothing at all.
void RunEngineStages(platform::Console& console, design::DesignRecord& record,
                     values::TableShelf& shelf);

}  // namespace vord::control
