// The engine's stages as the main loop runs them: each shows its banner on the
// screen before it runs, every centring step rounds its emitter resistor from
// its table, and a swamped emitter that cannot be built gets its notice.
#pragma once

#include "design/engine_pass.h"
#include "platform/console.h"
#include "record/design_record.h"
#include "values/standard_value_table.h"

namespace vord::control {

// The banner of `stage`: "COMPUTING VALUES" (in bright white on blue),
// "CALCULATING Q POINT", "SWAMPING EMITTER"; the capacitors have none.
void ShowStageBanner(platform::Console& console, design::EngineStage stage);

// The notice for a swamped emitter that cannot be built; waits for Enter.
void ShowSwampFailure(platform::Console& console);

// The engine pass with its banners. A design that cannot be built gets its
// notice, waits for Enter and sets the restart flag. With a restart pending it
// does nothing at all.
void RunEngineStages(platform::Console& console, design::DesignRecord& record,
                     values::TableShelf& shelf);

}  // namespace vord::control
