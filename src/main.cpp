// vord: the program. Answers --help and --version; any other argument is a
// usage error. It checks its tables before it touches the terminal, then runs
// in the terminal it was started in; without one, in a window when a display
// is named.
#include <unistd.h>

#include <memory>
#include <utility>

#include "base/expected.h"
#include "control/program_main.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/window/window_host.h"
#include "pc/host.h"
#include "verdict/verdict_host.h"

namespace {

constexpr const char* kProgramName = "vord";

// A display is named, even as an empty name: the window host then says why
// none opens.
bool DisplayNamed(const vord::platform::Settings& settings) {
  return settings.display.has_value() || settings.wayland_display.has_value();
}

// The terminal host when standard output is a terminal (its keys may come
// from anywhere, and their end ends the program); else the window host when
// a display is named; else the terminal host all the same, which reports
// what it misses.
vord::Expected<std::unique_ptr<vord::platform::Host>> CreateHost(
    const vord::platform::Settings& settings) {
  const bool in_terminal = isatty(STDOUT_FILENO) != 0;
  if (!in_terminal && DisplayNamed(settings)) {
    auto window = vord::platform::window::WindowHost::Create(settings);
    if (!window) return vord::Error{window.error()};
    return std::unique_ptr<vord::platform::Host>(std::move(window).value());
  }
  auto terminal = vord::platform::terminal::TerminalHost::Create(settings);
  if (!terminal) return vord::Error{terminal.error()};
  return std::unique_ptr<vord::platform::Host>(std::move(terminal).value());
}

}  // namespace

int main(int argc, char** argv) {
  return vord::control::ProgramMain(kProgramName, argc, argv, CreateHost,
                                    vord::verdict::MakeVerdictSession);
}
