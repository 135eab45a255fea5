// Puts the terminal back when a signal ends the program. While a guard is
// installed, every signal whose default action ends the process (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU,
// SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP, SIGIO, SIGPWR, SIGSTKFLT and
// the real-time signals) restores the terminal and then ends the process by
// that same signal, whatever the program is doing (a shell reports 128 +
// signal number). The crash signals SIGSEGV, SIGBUS, SIGFPE, SIGILL and
// SIGABRT restore it and then take their default action. A signal that was
// ignored when the guard was installed (nohup) stays ignored.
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
