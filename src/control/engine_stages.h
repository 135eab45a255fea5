// The engine's stages as the main loop runs them: each shows its banner on the
// screen and then runs the design step. With a restart pending each does
// nothing at all.
#pragma once

#include "platform/console.h"
#include "record/design_record.h"
#include "values/standard_value_table.h"

namespace vord::control {

// "COMPUTING VALUES", then the bias network.
void ComputeValuesStage(platform::Console& console, design::DesignRecord& record,
                        values::TableShelf& shelf);
// "CALCULATING Q POINT", then one centring step.
void CalculateQPointStage(platform::Console& console, design::DesignRecord& record,
                          values::TableShelf& shelf);
// Centring steps until the rounded VCEQ and ICQrC agree; returns the steps run.
int CentreQPointStage(platform::Console& console, design::DesignRecord& record,
                      values::TableShelf& shelf);
// "SWAMPING EMITTER", then the swamped emitter; a design that cannot be built
// gets its notice, waits for Enter and sets the restart flag.
void SwampEmitterStage(platform::Console& console, design::DesignRecord& record,
                       values::TableShelf& shelf);

}  // namespace vord::control
