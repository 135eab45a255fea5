/*
 * Restores the terminal from inside signal handlers. The constructor copies the restore bytes and
 * the saved modes into globals, because a handler receives nothing but the signal number, and then
 * installs one handler for terminating signals and one for crashes. Both go through
 * RestoreTerminal before the process ends. The destructor puts back the earlier dispositions and
 * signal stack. As the state is global, a second guard would overwrite the first one's.
 */
#include "platform/terminal/signal_guard.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

namespace vord::platform::terminal {
namespace {

struct GuardedSignal {
  int number = 0;
  bool terminates = false;  // true: exit 128 + number; false: default action
};

// g_previous and g_installed take their size from this table and share its index, so entry i means
// the same signal in all three.
constexpr std::array<GuardedSignal, 9> kGuardedSignals = {{
    {SIGINT, true},
    {SIGTERM, true},
    {SIGHUP, true},
    {SIGQUIT, true},
    {SIGSEGV, false},
    {SIGBUS, false},
    {SIGFPE, false},
    {SIGILL, false},
    {SIGABRT, false},
}};

constexpr std::size_t kRestoreCapacityBytes = 1024;
constexpr std::size_t kAlternateStackBytes = 64 * 1024;

// Written only before the handlers are installed; read by the handlers.
int g_terminal_fd = -1;
bool g_have_modes = false;
struct termios g_saved_modes {};
std::array<char, kRestoreCapacityBytes> g_restore_bytes{};
std::size_t g_restore_length = 0;
// volatile sig_atomic_t is the type a handler may portably write.
volatile sig_atomic_t g_restored = 0;

std::array<struct sigaction, kGuardedSignals.size()> g_previous{};
stack_t g_previous_stack{};
bool g_have_previous_stack = false;
std::array<bool, kGuardedSignals.size()> g_installed{};
std::vector<char> g_alternate_stack;

void RestoreTerminal() {
  if (g_restored != 0) return;
  // Set before the work, so that a crash inside this function re-enters it once, returns at once
  // and goes on to its default action.
  g_restored = 1;
  const int saved_errno = errno;
  std::size_t written = 0;
  while (written < g_restore_length) {
    const ssize_t result =
        write(g_terminal_fd, g_restore_bytes.data() + written, g_restore_length - written);
    if (result < 0 && errno == EINTR) continue;
    // Giving up on the bytes still leaves the modes to be restored below.
    if (result <= 0) break;
    written += static_cast<std::size_t>(result);
  }
  if (g_have_modes) tcsetattr(g_terminal_fd, TCSANOW, &g_saved_modes);
  errno = saved_errno;
}

void OnTerminatingSignal(int signal_number) {
  RestoreTerminal();
  // _exit runs no destructors or atexit functions, which could touch state the signal interrupted.
  // SIGINT, number 2, gives status 130.
  _exit(128 + signal_number);
}

// Installed with SA_RESETHAND | SA_NODEFER: raising the signal again takes
// the default action at once (a core dump where the system keeps them).
void OnCrashSignal(int signal_number) {
  RestoreTerminal();
  raise(signal_number);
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
  // The same call saves the earlier stack for the destructor. If it fails, the crash handlers go
  // in without SA_ONSTACK and run on the ordinary stack.
  const bool have_stack = sigaltstack(&stack, &g_previous_stack) == 0;
  g_have_previous_stack = have_stack;

  for (std::size_t i = 0; i < kGuardedSignals.size(); ++i) {
    const GuardedSignal& guarded = kGuardedSignals[i];
    // Cleared first, so both early exits below leave the signal marked as untouched and the
    // destructor passes it by.
    g_installed[i] = false;
    if (sigaction(guarded.number, nullptr, &g_previous[i]) != 0) continue;
    if (guarded.terminates && g_previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    // Every terminating signal waits while a handler restores the terminal.
    for (const GuardedSignal& other : kGuardedSignals) {
      if (other.terminates) sigaddset(&action.sa_mask, other.number);
    }
    if (guarded.terminates) {
      action.sa_handler = OnTerminatingSignal;
      action.sa_flags = 0;
    } else {
      action.sa_handler = OnCrashSignal;
      action.sa_flags = SA_RESETHAND | SA_NODEFER | (have_stack ? SA_ONSTACK : 0);
    }
    g_installed[i] = sigaction(guarded.number, &action, nullptr) == 0;
  }
}

SignalGuard::~SignalGuard() {
  // Handlers come out first, since until then one may still need the restore bytes, the modes and
  // the stack given up below.
  for (std::size_t i = 0; i < kGuardedSignals.size(); ++i) {
    if (g_installed[i]) sigaction(kGuardedSignals[i].number, &g_previous[i], nullptr);
    g_installed[i] = false;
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
