#pragma once

#include "control/design_watcher.h"
#include "pc/console.h"
#include "record/design_record.h"
#include "values/standard_value_table.h"

namespace vord::control {

// One design: reset, form, engine, capacitors, schematic and results; a
// watcher given is told when the design begins and when its result screen
// stands complete.
void RunOnePass(platform::Console& console, design::DesignRecord& record, values::TableShelf& shelf,
                DesignWatcher* watcher = nullptr);

// The title screen once, then one design after another. Returns only through
// platform::ProgramExit.
[[noreturn]] void RunMainLoop(platform::Console& console, values::TableShelf& shelf,
                              DesignWatcher* watcher = nullptr);

// The whole program on `host` with tables from `shelf`: returns the exit status.
int RunProgram(platform::Host& host, values::TableShelf& shelf, DesignWatcher* watcher = nullptr);

}  // namespace vord::control
