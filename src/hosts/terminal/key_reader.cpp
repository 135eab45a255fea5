/*
 * Joins poll and read on the descriptor to the parser, turning waits into keys or an outcome. Read
 * loops over queued keys, the escape delay and ReadSome, which does a single wait and at most one
 * read. The time of the last bytes, shared by the two, decides when a held ESC counts as a key.
 * Once ended_ is set, it stays set.
 */
#include "hosts/terminal/key_reader.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

namespace vord::platform::terminal {
namespace {

constexpr std::size_t kReadChunkBytes = 4096;

}  // namespace

KeyReader::KeyReader(int input_fd, KeyParser parser, std::chrono::milliseconds escape_delay)
    : fd_(input_fd), parser_(std::move(parser)), escape_delay_(escape_delay) {}

KeyReader::Result KeyReader::Read(std::chrono::milliseconds timeout) {
  const bool forever = timeout.count() < 0;
  const auto deadline = Clock::now() + (forever ? std::chrono::milliseconds(0) : timeout);
  for (;;) {
    // Queued keys are handed out before the end is reported, so those typed just before the input
    // closed are not lost.
    if (const std::optional<Key> key = parser_.NextKey()) return Result{Outcome::kKey, *key};
    if (ended_) return Result{Outcome::kEnded, {}};
    const auto now = Clock::now();
    // After Timeout the loop goes round again to fetch the Escape it may have queued.
    if (parser_.Unfinished() && now - last_byte_ >= escape_delay_) {
      parser_.Timeout();
      continue;
    }
    auto wait = forever ? std::chrono::milliseconds(-1)
                        : std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    if (!forever && wait.count() < 0) wait = std::chrono::milliseconds(0);
    if (parser_.Unfinished()) {
      // The cast cuts off fractions, so without the extra millisecond a remainder of 0.4 ms would
      // become 0 and poll would spin until the delay was over.
      const auto escape_left = std::chrono::duration_cast<std::chrono::milliseconds>(
          last_byte_ + escape_delay_ - now + std::chrono::milliseconds(1));
      // A negative wait means no limit, so any escape deadline is nearer.
      if (wait.count() < 0 || escape_left < wait) wait = escape_left;
    }
    const Outcome outcome = ReadSome(wait);
    if (outcome == Outcome::kInterrupted) return Result{outcome, {}};
    // Time is up: what was parsed, or nothing; an unfinished sequence waits
    // for the next read (a lone Escape becomes its key once the delay is over).
    if (!forever && Clock::now() >= deadline) {
      if (const std::optional<Key> key = parser_.NextKey()) return Result{Outcome::kKey, *key};
      return Result{Outcome::kNothing, {}};
    }
  }
}

KeyReader::Outcome KeyReader::ReadSome(std::chrono::milliseconds timeout) {
  struct pollfd input {};
  input.fd = fd_;
  input.events = POLLIN;
  const int ready = poll(&input, 1, static_cast<int>(timeout.count()));
  if (ready < 0) return errno == EINTR ? Outcome::kInterrupted : (ended_ = true, Outcome::kEnded);
  if (ready == 0) return Outcome::kNothing;
  // POLLIN is tested rather than the hang-up flag, so bytes still waiting after a hang-up are read
  // first.
  if ((input.revents & POLLIN) == 0) {
    ended_ = true;  // hung up, or not a readable descriptor
    return Outcome::kEnded;
  }
  std::array<char, kReadChunkBytes> bytes{};
  const ssize_t count = read(fd_, bytes.data(), bytes.size());
  if (count < 0) {
    if (errno == EINTR) return Outcome::kInterrupted;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Outcome::kNothing;
    ended_ = true;
    return Outcome::kEnded;
  }
  if (count == 0) {
    ended_ = true;
    return Outcome::kEnded;
  }
  last_byte_ = Clock::now();
  parser_.Feed(std::string_view(bytes.data(), static_cast<std::size_t>(count)));
  // Here kKey only says that bytes came; they may not complete a key, so Read asks the parser
  // again.
  return Outcome::kKey;
}

}  // namespace vord::platform::terminal
