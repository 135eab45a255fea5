// A host for tests: keys come from a fixed script, frames and bells are
// counted, and a hook sees the screen whenever a key is handed out. No wall
// clock is involved, so every count is deterministic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/host.h"
#include "pc/keys.h"
#include "pc/screen.h"

namespace vord::platform {

// A pause in a key script: PollKey reports no key waiting once for each, and
// WaitKey passes over it. Not a key any keyboard delivers (extended, scan 0).
inline constexpr Key kNoKeyWaiting = Key{0, 0};

// Builds a key script for a test table, for example
//   Keys().Line("N").Line("12").Enter().Extended(Scan::kUp)
class Keys {
 public:
  // Each byte a character key; '\n' becomes Enter.
  Keys& Type(std::string_view text);
  // The text, then Enter.
  Keys& Line(std::string_view text);
  Keys& Enter();
  Keys& Backspace(int count = 1);
  Keys& Extended(Scan scan);
  Keys& Raw(Key key);
  // `count` polls that find no key waiting.
  Keys& Idle(int count = 1);

  [[nodiscard]] const std::vector<Key>& keys() const { return keys_; }
  operator std::vector<Key>() const { return keys_; }  // NOLINT: a script is its keys

 private:
  std::vector<Key> keys_;
};

class ScriptedHost : public Host {
 public:
  explicit ScriptedHost(std::vector<Key> keys);
  ScriptedHost(const Keys& keys) : ScriptedHost(keys.keys()) {}  // NOLINT: built inline

  // Each byte a character key; '\n' becomes Enter.
  static std::vector<Key> KeysFromText(std::string_view text);

  // Counts the coming change only; frames are presented when keys are asked for.
  void ScreenWillChange(const Screen& screen) override;
  // Presents a frame, then hands out the next key, passing over pauses.
  // Nothing once the script is used up (the end of input).
  std::optional<Key> WaitKey(const Screen& screen) override;
  // Presents a frame, then hands out the next key, or nothing for a pause or
  // once the script is used up. A loop that polls until a key arrives must
  // therefore wait with WaitKey when it can meet the end of input.
  std::optional<Key> PollKey(const Screen& screen) override;
  void Bell() override { ++bells_; }

  // Called with the screen just before each key is handed out, for snapshots
  // of the screen at the moment the program waits.
  void set_on_wait(std::function<void(const Screen&)> on_wait) { on_wait_ = std::move(on_wait); }

  // Frames presented: one each time a key is asked for after the screen's
  // generation moved on since the last frame (the first request always counts).
  [[nodiscard]] int frames() const { return frames_; }
  [[nodiscard]] int bells() const { return bells_; }
  [[nodiscard]] int changes() const { return changes_; }
  // Script entries not yet handed out (pauses included).
  [[nodiscard]] std::size_t keys_left() const { return keys_.size() - next_; }
  // Keys handed out so far (pauses not counted).
  [[nodiscard]] int keys_used() const { return keys_used_; }

 private:
  void Present(const Screen& screen);
  Key HandOut(const Screen& screen);

  std::vector<Key> keys_;
  std::size_t next_ = 0;
  std::function<void(const Screen&)> on_wait_;
  bool presented_ = false;
  std::uint64_t presented_generation_ = 0;
  int frames_ = 0;
  int bells_ = 0;
  int changes_ = 0;
  int keys_used_ = 0;
};

}  // namespace vord::platform
