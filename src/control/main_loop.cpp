#include "control/main_loop.h"

#include "control/engine_stages.h"
#include "control/title_screen.h"
#include "entry/parameter_form.h"
#include "present/results_panel.h"
#include "present/schematic.h"

namespace vord::control {

void RunOnePass(platform::Console& console, design::DesignRecord& record,
                values::TableShelf& shelf) {
  // Every rounding operation closes its table before it returns, so no file
  // is open here; the reset empties the record, restart flag included.
  record.reset();
  entry::EnterParameters(console, record);
  RunEngineStages(console, record, shelf);
  present::DrawSchematic(console, record);
  present::ShowResults(console, record);
}

void RunMainLoop(platform::Console& console, values::TableShelf& shelf) {
  ShowTitleScreen(console);
  design::DesignRecord record;
  for (;;) RunOnePass(console, record, shelf);
}

int RunProgram(platform::Host& host, values::TableShelf& shelf) {
  platform::Screen screen;
  platform::Console console(screen, host);
  try {
    RunMainLoop(console, shelf);
  } catch (const platform::ProgramExit& exit) {
    return exit.status;
  }
}

}  // namespace vord::control
