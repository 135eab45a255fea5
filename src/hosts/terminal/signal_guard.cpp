#include "hosts/terminal/signal_guard.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

namespace vord::platform::terminal {
namespace {

// Signals whose default action ends the process, besides the real-time
// ones (all of which end it too). Crash signals come from the program's own
// faults and run their handler on a stack of its own.
struct GuardedSignal {
  int number = 0;
  bool crash = false;
};

constexpr GuardedSignal kNamedSignals[] = {
    {SIGINT, false},    {SIGTERM, false}, {SIGHUP, false},  {SIGQUIT, false}, {SIGUSR1, false},
    {SIGUSR2, false},   {SIGALRM, false}, {SIGPIPE, false}, {SIGXCPU, false}, {SIGXFSZ, false},
    {SIGVTALRM, false}, {SIGPROF, false}, {SIGSYS, false},  {SIGTRAP, false}, {SIGIO, false},
#ifdef SIGPWR
    {SIGPWR, false},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, false},
#endif
    {SIGSEGV, true},    {SIGBUS, true},   {SIGFPE, true},   {SIGILL, true},   {SIGABRT, true},
};

// Signal numbers run from 1 to below this.
constexpr int kSignalLimit = 65;
constexpr std::size_t kRestoreCapacityBytes = 1024;
constexpr std::size_t kAlternateStackBytes = 64 * 1024;

// Written only before the handlers are installed; read by the handlers.
int g_terminal_fd = -1;
bool g_have_modes = false;
struct termios g_saved_modes {};
std::array<char, kRestoreCapacityBytes> g_restore_bytes{};
std::size_t g_restore_length = 0;
volatile sig_atomic_t g_restored = 0;

std::array<struct sigaction, kSignalLimit> g_previous{};
std::array<bool, kSignalLimit> g_installed{};
stack_t g_previous_stack{};
bool g_have_previous_stack = false;
std::vector<char> g_alternate_stack;

void RestoreTerminal() {
  if (g_restored != 0) return;
  g_restored = 1;
  const int saved_errno = errno;
  std::size_t written = 0;
  while (written < g_restore_length) {
    const ssize_t result =
        write(g_terminal_fd, g_restore_bytes.data() + written, g_restore_length - written);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) break;
    written += static_cast<std::size_t>(result);
  }
  if (g_have_modes) tcsetattr(g_terminal_fd, TCSANOW, &g_saved_modes);
  errno = saved_errno;
}

// Restores the terminal, then ends the process by the same signal, so that
// the parent sees it (a shell reports 128 + signal number).
void OnTerminatingSignal(int signal_number) {
  RestoreTerminal();
  signal(signal_number, SIG_DFL);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

// Installed with SA_RESETHAND | SA_NODEFER: raising the signal again takes
// the default action at once (a core dump where the system keeps them).
void OnCrashSignal(int signal_number) {
  RestoreTerminal();
  raise(signal_number);
}

std::vector<GuardedSignal> GuardedSignals() {
  std::vector<GuardedSignal> signals(std::begin(kNamedSignals), std::end(kNamedSignals));
  for (int number = SIGRTMIN; number <= SIGRTMAX && number < kSignalLimit; ++number) {
    signals.push_back(GuardedSignal{number, false});
  }
  return signals;
}

}  // namespace

SignalGuard::SignalGuard(int terminal_fd, const struct termios* saved_modes,
                         std::string_view restore_bytes) {
  g_terminal_fd = terminal_fd;
  g_have_modes = saved_modes != nullptr;
  if (saved_modes != nullptr) g_saved_modes = *saved_modes;
  g_restore_length = restore_bytes.size() < kRestoreCapacityBytes ? restore_bytes.size()
                                                                  : kRestoreCapacityBytes - 1;
  std::memcpy(g_restore_bytes.data(), restore_bytes.data(), g_restore_length);
  g_restored = 0;

  // Crash handlers run on their own stack, so a stack overflow still restores.
  g_alternate_stack.assign(kAlternateStackBytes, 0);
  stack_t stack{};
  stack.ss_sp = g_alternate_stack.data();
  stack.ss_size = g_alternate_stack.size();
  stack.ss_flags = 0;
  const bool have_stack = sigaltstack(&stack, &g_previous_stack) == 0;
  g_have_previous_stack = have_stack;

  const std::vector<GuardedSignal> guarded = GuardedSignals();
  // Every signal from outside waits while a handler restores the terminal.
  sigset_t outside{};
  sigemptyset(&outside);
  for (const GuardedSignal& each : guarded) {
    if (!each.crash) sigaddset(&outside, each.number);
  }
  for (const GuardedSignal& each : guarded) {
    const int number = each.number;
    g_installed[static_cast<std::size_t>(number)] = false;
    struct sigaction& previous = g_previous[static_cast<std::size_t>(number)];
    if (sigaction(number, nullptr, &previous) != 0) continue;
    // An ignored signal (nohup, a shell's SIGPIPE setting) stays ignored.
    if (!each.crash && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_mask = outside;
    if (each.crash) {
      action.sa_handler = OnCrashSignal;
      action.sa_flags = SA_RESETHAND | SA_NODEFER | (have_stack ? SA_ONSTACK : 0);
    } else {
      action.sa_handler = OnTerminatingSignal;
      action.sa_flags = 0;
    }
    g_installed[static_cast<std::size_t>(number)] = sigaction(number, &action, nullptr) == 0;
  }
}

SignalGuard::~SignalGuard() {
  for (int number = 1; number < kSignalLimit; ++number) {
    const auto index = static_cast<std::size_t>(number);
    if (g_installed[index]) sigaction(number, &g_previous[index], nullptr);
    g_installed[index] = false;
  }
  // Back to the signal stack that stood before (a sanitizer's, say), or none.
  stack_t disable{};
  disable.ss_flags = SS_DISABLE;
  sigaltstack(g_have_previous_stack ? &g_previous_stack : &disable, nullptr);
  g_have_previous_stack = false;
  g_alternate_stack.clear();
  g_restore_length = 0;
  g_have_modes = false;
}

}  // namespace vord::platform::terminal
