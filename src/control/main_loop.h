#pragma once

#include "pc/console.h"
#include "record/design_record.h"
#include "values/standard_value_table.h"

namespace vord::control {

// One design: reset, form, engine, capacitors, schematic and results.
void RunOnePass(platform::Console& console, design::DesignRecord& record,
                values::TableShelf& shelf);

// The title screen once, then one design after another. Returns only through
// platform::ProgramExit.
[[noreturn]] void RunMainLoop(platform::Console& console, values::TableShelf& shelf);

// The whole program on `host` with tables from `shelf`: returns the exit status.
int RunProgram(platform::Host& host, values::TableShelf& shelf);

}  // namespace vord::control
