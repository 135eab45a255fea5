/*
 * Runs a program with pipes on its standard input and output and exchanges data with it without
 * waiting. Start makes the pipes, spawns the child and writes as much input as the pipe takes;
 * each ReadLines call offers the rest before it collects output. A descriptor of -1 means closed:
 * WriteInput closes the input once nothing is left to send, ReadLines closes the output at its
 * end, and Close ends and reaps a child that is still there.
 */
#include "verdict/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

extern char** environ;

namespace vord::verdict {
namespace {

// A line longer than this is cut: the child's lines are short sentences.
constexpr std::size_t kMaxLineBytes = 64 * 1024;

// Leaves -1 behind, so a second call on the same variable does nothing.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string Reason(const char* what, int error_number) {
  return std::string(what) + ": " + std::strerror(error_number);
}

}  // namespace

Expected<ChildProcess> ChildProcess::Start(const std::filesystem::path& program,
                                           const std::vector<std::string>& arguments,
                                           std::string input) {
  std::array<int, 2> to_child{-1, -1};
  std::array<int, 2> from_child{-1, -1};
  // O_CLOEXEC keeps the original pipe ends out of the child. If the child inherited the write end
  // of its own input, it would never see that input end. The copies made by dup2 below do not
  // carry the flag and survive the exec.
  if (::pipe2(to_child.data(), O_CLOEXEC) != 0) return Error{Reason("no pipe", errno)};
  if (::pipe2(from_child.data(), O_CLOEXEC) != 0) {
    // Saved first, because closing may change errno.
    const int saved = errno;
    CloseFd(to_child[0]);
    CloseFd(to_child[1]);
    return Error{Reason("no pipe", saved)};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The child starts with the default signal dispositions and mask: the
  // terminal host's handlers are not its business.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  // Group 0 gives the child a process group of its own, so a signal the terminal sends to the
  // foreground group, as on Ctrl+C, does not reach it.
  posix_spawnattr_setpgroup(&attributes, 0);

  std::vector<std::string> argv_text;
  argv_text.push_back(program.string());
  for (const std::string& argument : arguments) argv_text.push_back(argument);
  // These pointers refer to the strings in argv_text, which must be complete by now: adding to it
  // later could move the strings and leave the pointers dangling.
  std::vector<char*> argv;
  for (std::string& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  // posix_spawn returns the error number itself, so the failure text below uses `spawned` and not
  // errno.
  const int spawned =
      ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent gives up the child's ends. While it held the write end of the output pipe, its
  // reads would never report the end of the output.
  CloseFd(to_child[0]);
  CloseFd(from_child[1]);
  if (spawned != 0) {
    CloseFd(to_child[1]);
    CloseFd(from_child[0]);
    return Error{Reason(("cannot start " + program.string()).c_str(), spawned)};
  }
  ::fcntl(to_child[1], F_SETFL, O_NONBLOCK);
  ::fcntl(from_child[0], F_SETFL, O_NONBLOCK);
  ChildProcess child(pid, to_child[1], from_child[0], std::move(input));
  child.WriteInput();
  return child;
}

ChildProcess::ChildProcess(pid_t pid, int input_fd, int output_fd, std::string input)
    : pid_(pid), input_fd_(input_fd), output_fd_(output_fd), input_(std::move(input)) {}

// The source is left with -1 in pid and descriptors, so its destructor closes nothing and ends no
// child.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      input_fd_(std::exchange(other.input_fd_, -1)),
      output_fd_(std::exchange(other.output_fd_, -1)),
      input_(std::move(other.input_)),
      partial_line_(std::move(other.partial_line_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    Close();
    pid_ = std::exchange(other.pid_, -1);
    input_fd_ = std::exchange(other.input_fd_, -1);
    output_fd_ = std::exchange(other.output_fd_, -1);
    input_ = std::move(other.input_);
    partial_line_ = std::move(other.partial_line_);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  Close();
}

void ChildProcess::Close() {
  CloseFd(input_fd_);
  CloseFd(output_fd_);
  // The guard matters: kill with -1 would signal every process this one is allowed to signal.
  if (pid_ > 0) {
    // A child still at work is ended; one that has ended is only reaped.
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      // A signal can interrupt the wait, so it is repeated until the killed child is reaped.
      while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  pid_ = -1;
}

void ChildProcess::WriteInput() {
  while (input_fd_ >= 0 && !input_.empty()) {
    const ssize_t written = ::write(input_fd_, input_.data(), input_.size());
    if (written > 0) {
      input_.erase(0, static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      return;  // the rest on a later read
    } else {
      input_.clear();  // the child has gone: nothing more to give it
    }
  }
  // Reached once the input is written or given up; closing tells the child that no more will come.
  CloseFd(input_fd_);
}

std::vector<std::string> ChildProcess::ReadLines() {
  WriteInput();
  std::vector<std::string> lines;
  std::array<char, 4096> buffer{};
  while (output_fd_ >= 0) {
    const ssize_t got = ::read(output_fd_, buffer.data(), buffer.size());
    if (got > 0) {
      // Bytes beyond kMaxLineBytes are dropped up to the next line end, so a child that never ends
      // its line cannot make partial_line_ grow without limit.
      for (ssize_t i = 0; i < got; ++i) {
        const char c = buffer[static_cast<std::size_t>(i)];
        if (c == '\n') {
          lines.push_back(std::move(partial_line_));
          // A moved-from string has no specified content, so it is emptied before the next line.
          partial_line_.clear();
        } else if (partial_line_.size() < kMaxLineBytes) {
          partial_line_.push_back(c);
        }
      }
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && errno == EAGAIN) {
      // Nothing more for now; an unfinished line stays in partial_line_ for the next call.
      break;
    } else {
      // The end of its output: a last line without its line end counts.
      if (!partial_line_.empty()) lines.push_back(std::move(partial_line_));
      partial_line_.clear();
      CloseFd(output_fd_);
    }
  }
  return lines;
}

}  // namespace vord::verdict
