// Puts the terminal back when a signal ends the program. While a guard is
// installed, SIGINT, SIGTERM, SIGHUP and SIGQUIT restore the terminal and end
// the program with status 128 + signal number at once (whatever the program
// is doing); the crash signals SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT
// restore it and then take their default action. A terminating signal that
// was ignored when the guard was installed (nohup) stays ignored.
#pragma once

#include <termios.h>

#include <string_view>

namespace vord::platform::terminal {

class SignalGuard {
 public:
  // `terminal_fd` is the terminal whose modes `saved_modes` held before the
  // program changed them (nullptr: modes are left alone); `restore_bytes`
  // are written to it first (at most 1023 bytes are kept). Only one guard
  // may exist at a time.
  SignalGuard(int terminal_fd, const struct termios* saved_modes, std::string_view restore_bytes);
  // Puts the previous signal dispositions back.
  ~SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;
};

}  // namespace vord::platform::terminal
