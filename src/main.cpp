// vord: the program. Answers --help and --version; any other argument is a
// usage error. It checks its tables before it touches the terminal, then runs
// in the terminal it was started in; without one, in a window when a display
// is named.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "control/command_line.h"
#include "control/main_loop.h"
#include "platform/host.h"
#include "platform/record_file.h"
#include "platform/terminal/terminal_host.h"
#include "platform/window/window_host.h"
#include "values/standard_value_table.h"
#include "values/table_check.h"

namespace {

constexpr const char* kProgramName = "vord";

// A display is named, even as an empty name: the window host then says why
// none opens.
bool DisplayNamed() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// The terminal host when standard output is a terminal (its keys may come
// from anywhere, and their end ends the program); else the window host when
// a display is named; else the terminal host all the same, which reports
// what it misses.
vord::Expected<std::unique_ptr<vord::platform::Host>> CreateHost() {
  const bool in_terminal = isatty(STDOUT_FILENO) != 0;
  if (!in_terminal && DisplayNamed()) {
    auto window = vord::platform::window::WindowHost::Create();
    if (!window) return vord::Error{window.error()};
    return std::unique_ptr<vord::platform::Host>(std::move(window).value());
  }
  auto terminal = vord::platform::terminal::TerminalHost::Create();
  if (!terminal) return vord::Error{terminal.error()};
  return std::unique_ptr<vord::platform::Host>(std::move(terminal).value());
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path tables = vord::platform::DataFolderForExecutable();
  if (const std::optional<int> answered = vord::control::AnswerCommandLine(
          kProgramName, {argv + std::min(argc, 1), argv + argc}, tables, std::cout, std::cerr)) {
    return *answered;
  }
  vord::values::TableShelf shelf(tables);
  if (const vord::Status fit = vord::values::CheckTables(shelf, kProgramName); !fit) {
    std::cerr << fit.error() << '\n';
    return 1;
  }
  const vord::Expected<std::unique_ptr<vord::platform::Host>> host = CreateHost();
  if (!host) {
    std::cerr << kProgramName << ": " << host.error() << '\n';
    return 1;
  }
  return vord::control::RunProgram(**host, shelf);
}
