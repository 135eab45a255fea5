// vord-window: the program in a desktop window. Answers --help and --version;
// any other argument is a usage error.
#include <memory>
#include <utility>

#include "base/expected.h"
#include "control/program_main.h"
#include "hosts/window/window_host.h"
#include "pc/host.h"
#include "verdict/verdict_host.h"

namespace {

vord::Expected<std::unique_ptr<vord::platform::Host>> CreateHost(
    const vord::platform::Settings& settings) {
  auto window = vord::platform::window::WindowHost::Create(settings);
  if (!window) return vord::Error{window.error()};
  return std::unique_ptr<vord::platform::Host>(std::move(window).value());
}

}  // namespace

int main(int argc, char** argv) {
  return vord::control::ProgramMain("vord-window", argc, argv, CreateHost,
                                    vord::verdict::MakeVerdictSession);
}
