// vord: the program. Takes no arguments (any are ignored) and reads no
// environment of its own. It checks its tables before it touches the
// terminal, then runs in the terminal it was started in; without one, in a
// window when a display is there.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "control/main_loop.h"
#include "platform/host.h"
#include "platform/record_file.h"
#include "platform/terminal/terminal_host.h"
#include "platform/window/window_host.h"
#include "values/standard_value_table.h"
#include "values/table_check.h"

namespace {

constexpr const char* kProgramName = "vord";

bool DisplayAvailable() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// The terminal host when standard output is a terminal (its keys may come
// from anywhere, and their end ends the program); else the window host when
// there is a display; else the terminal host all the same, which reports
// what it misses.
std::unique_ptr<vord::platform::Host> CreateHost(std::string* error) {
  const bool in_terminal = isatty(STDOUT_FILENO) != 0;
  if (!in_terminal && DisplayAvailable()) {
    return vord::platform::window::WindowHost::Create(error);
  }
  return vord::platform::terminal::TerminalHost::Create(error);
}

}  // namespace

int main() {
  vord::values::TableShelf shelf(vord::platform::DataFolderForExecutable());
  if (const std::optional<std::string> damage = vord::values::CheckTables(shelf, kProgramName)) {
    std::cerr << *damage << '\n';
    return 1;
  }
  std::string error;
  std::unique_ptr<vord::platform::Host> host = CreateHost(&error);
  if (!host) {
    std::cerr << kProgramName << ": " << error << '\n';
    return 1;
  }
  return vord::control::RunProgram(*host, shelf);
}
