#include "control/main_loop.h"

#include "control/engine_stages.h"
#include "control/title_screen.h"
#include "entry/parameter_form.h"
#include "present/results_panel.h"
#include "present/schematic.h"

namespace vord::control {

void RunOnePass(platform::Console& console, design::DesignRecord& record, values::TableShelf& shelf,
                DesignWatcher* watcher) {
  if (watcher != nullptr) watcher->DesignBegins();
  // Every rounding operation closes its table before it returns, so no file
  // is open here; the reset empties the record, restart flag included.
  record.reset();
  entry::EnterParameters(console, record);
  RunEngineStages(console, record, shelf);
  present::DrawSchematic(console, record);
  if (watcher != nullptr && !design::RestartPending(record)) watcher->ResultComplete(record);
  present::ShowResults(console, record);
}

void RunMainLoop(platform::Console& console, values::TableShelf& shelf, DesignWatcher* watcher) {
  ShowTitleScreen(console);
  design::DesignRecord record;
  for (;;) RunOnePass(console, record, shelf, watcher);
}

int RunProgram(platform::Host& host, values::TableShelf& shelf, DesignWatcher* watcher) {
  platform::Screen screen;
  platform::Console console(screen, host);
  try {
    RunMainLoop(console, shelf, watcher);
  } catch (const platform::ProgramExit& exit) {
    return exit.status;
  }
}

}  // namespace vord::control
