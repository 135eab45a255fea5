#pragma once

#include "pc/console.h"
#include "record/design_record.h"

namespace vord::present {

// Writes the header and the values panel, asks "Do you wish to do another
// Y/N", returns on Y and ends the program on N. Does nothing with a restart
// pending.
void ShowResults(platform::Console& console, const design::DesignRecord& record);

}  // namespace vord::present
