// Keys from the terminal's input descriptor, read byte by byte as they come
// (no line buffering of its own) and parsed by a KeyParser.
#pragma once

#include <chrono>
#include <optional>

#include "hosts/terminal/key_parser.h"
#include "pc/keys.h"

namespace vord::platform::terminal {

class KeyReader {
 public:
  enum class Outcome {
    kKey,          // `key` holds the key
    kNothing,      // the time ran out
    kInterrupted,  // a signal came (a resize, say): present, then read again
    kEnded,        // end of input: the terminal is gone or the file ended
  };
  struct Result {
    Outcome outcome = Outcome::kNothing;
    Key key{};
  };

  KeyReader(int input_fd, KeyParser parser, std::chrono::milliseconds escape_delay);

  // The next key, waiting at most `timeout` (negative: without limit). Keys
  // already parsed come first, without reading. A lone Escape is a key only
  // once the escape delay has passed since it came; a read whose time runs
  // out before that finds nothing, and a later one the Escape.
  Result Read(std::chrono::milliseconds timeout);
  // Reads what comes until `done(replies)` holds or `timeout` has passed;
  // keys that come meanwhile are kept for Read. False when the time ran out.
  template <typename Done>
  bool ReadReplies(std::chrono::milliseconds timeout, Done done) {
    const auto deadline = Clock::now() + timeout;
    while (!done(parser_.replies())) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      if (ReadSome(left) == Outcome::kEnded) return false;
    }
    return true;
  }
  [[nodiscard]] const TerminalReplies& replies() const { return parser_.replies(); }

 private:
  using Clock = std::chrono::steady_clock;
  // Waits up to `timeout` for bytes and feeds them to the parser.
  Outcome ReadSome(std::chrono::milliseconds timeout);

  int fd_ = 0;
  KeyParser parser_;
  std::chrono::milliseconds escape_delay_;
  Clock::time_point last_byte_{};
  bool ended_ = false;
};

}  // namespace vord::platform::terminal
