// The bytes a terminal sends, as the PC's keys and the terminal's replies.
//
// Escape sequences are taken whole: a known one (the cursor, editing and
// function keys) is its extended key; an unknown CSI, SS3, OSC, DCS, APC, PM
// or SOS sequence (a mouse report, a bracketed paste marker, a late reply)
// is swallowed, so none of its bytes is typed. The replies to the primary
// device attributes query (CSI ? a ; b ... c) and to the kitty graphics
// query (APC G ... ; OK ST) are noted. A lone ESC is the Escape key once the
// input has been quiet for the escape delay (Timeout).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keys.h"

namespace vord::platform::terminal {

struct KeySequence {
  std::string bytes;
  Key key;
};

// The sequences VT-style terminals and multiplexers send for the cursor,
// editing and function keys, normal and application mode, and for the
// numeric keypad in application mode (its characters, Enter as Enter).
std::vector<KeySequence> StandardKeySequences();

// What the terminal said of itself.
struct TerminalReplies {
  bool device_attributes = false;  // a primary device attributes reply came
  std::vector<int> attributes;     // its numbers (4: sixel graphics)
  bool kitty_graphics = false;     // a kitty graphics reply came
  bool kitty_graphics_ok = false;  // ... and it said OK
};

class KeyParser {
 public:
  // `sequences`: known key sequences (longer ones are found too when one is
  // a prefix of another). `utf8`: characters are UTF-8; else one byte each,
  // as the locale's character set has them.
  KeyParser(std::vector<KeySequence> sequences, bool utf8);

  void Feed(std::string_view bytes);
  // The input has been quiet for the escape delay: a lone ESC is the Escape
  // key; a sequence still unfinished is dropped.
  void Timeout();
  // Whether bytes of an unfinished sequence or character are held.
  [[nodiscard]] bool Unfinished() const { return state_ != State::kGround || !utf8_bytes_.empty(); }

  // The next key, oldest first.
  std::optional<Key> NextKey();
  [[nodiscard]] const TerminalReplies& replies() const { return replies_; }

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kString, kStringEscape, kMouseBytes };
  void Byte(unsigned char byte);
  void Character(char32_t character);
  // A CSI or SS3 sequence (its bytes so far) is complete: its key, if any.
  void FinishCsi();
  // A control character inside a sequence ends it unfinished; the character
  // itself counts. True when it has been taken (an ESC starts anew).
  bool AbandonSequence(unsigned char byte);
  void FinishString();
  void Emit(Key key) { keys_.push_back(key); }

  std::vector<KeySequence> sequences_;
  bool utf8_ = true;
  State state_ = State::kGround;
  std::string sequence_;  // the bytes of the sequence so far, ESC included
  std::string utf8_bytes_;
  std::size_t utf8_needed_ = 0;
  int mouse_bytes_left_ = 0;  // of an X10 mouse report (ESC [ M and three bytes)
  std::deque<Key> keys_;
  TerminalReplies replies_;
};

}  // namespace vord::platform::terminal
