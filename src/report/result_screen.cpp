#include "report/result_screen.h"

#include "hosts/scripted/scripted_host.h"
#include "pc/console.h"
#include "pc/png/png_writer.h"
#include "pc/screen.h"
#include "present/results_panel.h"
#include "present/schematic.h"

namespace vord::report {

Expected<std::vector<std::uint8_t>> ResultScreenPng(const design::DesignRecord& record) {
  platform::Screen screen;
  // Y answers the closing question, so ShowResults returns with the screen
  // as it stood while it waited.
  platform::ScriptedHost host(platform::Keys().Type("Y"));
  platform::Console console(screen, host);
  present::DrawSchematic(console, record);
  present::ShowResults(console, record);
  return platform::EncodePng(screen);
}

}  // namespace vord::report
