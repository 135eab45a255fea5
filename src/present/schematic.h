#pragma once

#include "pc/console.h"
#include "record/design_record.h"

namespace vord::present {

// Switches to graphics and draws the frame, the values panel and the circuit
// for the record's `pnp` and `swamped`. Does nothing with a restart pending.
void DrawSchematic(platform::Console& console, const design::DesignRecord& record);

}  // namespace vord::present
