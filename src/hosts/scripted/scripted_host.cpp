// The scripted test host: keys from a list, counted frames and bells.
#include "hosts/scripted/scripted_host.h"

#include <utility>

namespace vord::platform {

Keys& Keys::Type(std::string_view text) {
  for (const Key key : ScriptedHost::KeysFromText(text)) keys_.push_back(key);
  return *this;
}

Keys& Keys::Line(std::string_view text) {
  // A newline inside the text becomes Enter as well, so "a\nb" gives a, Enter, b, Enter.
  return Type(text).Enter();
}

Keys& Keys::Enter() {
  return Raw(CharKey(kEnter));
}

Keys& Keys::Backspace(int count) {
  // A count of zero or less adds nothing.
  for (int i = 0; i < count; ++i) Raw(CharKey(kBackspace));
  return *this;
}

Keys& Keys::Extended(Scan scan) {
  return Raw(ExtendedKey(scan));
}

Keys& Keys::Raw(Key key) {
  keys_.push_back(key);
  return *this;
}

Keys& Keys::Idle(int count) {
  for (int i = 0; i < count; ++i) Raw(kNoKeyWaiting);
  return *this;
}

ScriptedHost::ScriptedHost(std::vector<Key> keys) : keys_(std::move(keys)) {}

std::vector<Key> ScriptedHost::KeysFromText(std::string_view text) {
  std::vector<Key> keys;
  keys.reserve(text.size());
  for (const char c : text) {
    // The cast keeps bytes above 0x7F from turning negative where char is signed.
    keys.push_back(c == '\n' ? CharKey(kEnter) : CharKey(static_cast<std::uint8_t>(c)));
  }
  return keys;
}

void ScriptedHost::ScreenWillChange(const Screen& /*screen*/) {
  ++changes_;
}

void ScriptedHost::Present(const Screen& screen) {
  // The flag is needed because presented_generation_ starts at 0: a screen still at generation 0
  // would otherwise miss its first frame.
  if (presented_ && screen.generation() == presented_generation_) return;
  presented_ = true;
  presented_generation_ = screen.generation();
  ++frames_;
}

Key ScriptedHost::HandOut(const Screen& screen) {
  // The hook runs before the counters move, so keys_left() still includes the key about to be
  // handed out. Both callers have checked that next_ is inside the script.
  if (on_wait_) on_wait_(screen);
  ++keys_used_;
  return keys_[next_++];
}

std::optional<Key> ScriptedHost::WaitKey(const Screen& screen) {
  Present(screen);
  while (next_ < keys_.size() && keys_[next_] == kNoKeyWaiting) ++next_;
  // Trailing pauses are used up before this test, so a script that ends in pauses reports the end
  // of input.
  if (next_ >= keys_.size()) return std::nullopt;
  return HandOut(screen);
}

std::optional<Key> ScriptedHost::PollKey(const Screen& screen) {
  Present(screen);
  if (next_ >= keys_.size()) return std::nullopt;
  // Each poll spends one pause: Idle(3) gives three empty polls before the next key.
  if (keys_[next_] == kNoKeyWaiting) {
    ++next_;
    return std::nullopt;
  }
  return HandOut(screen);
}

}  // namespace vord::platform
