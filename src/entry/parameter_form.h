#pragma once

#include "pc/console.h"
#include "record/design_record.h"

namespace vord::entry {

// The full-screen form of six prompts; fills the design parameters and calls
// ChooseTransistor once the supply is accepted. Returns early with the
// restart flag set on S; ends the program on Q.
void EnterParameters(platform::Console& console, design::DesignRecord& record);

}  // namespace vord::entry
