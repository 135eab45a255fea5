// One key from the keyboard: a code page 437 character, or an extended key.
#pragma once

#include <cstdint>

namespace vord::platform {

// An extended key is delivered as two characters, NUL and its scan code.
// `character` is 0 for an extended key and `scan` holds the scan code.
struct Key {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;

  [[nodiscard]] bool extended() const { return character == 0; }
  friend bool operator==(const Key&, const Key&) = default;
};

inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEscape = 27;

// Scan codes of the extended keys the hosts deliver.
// clang-format off
enum class Scan : std::uint8_t {
  kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63,
  kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68,
  kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77,
  kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83,
  kF11 = 133, kF12 = 134,
};
// clang-format on

inline constexpr Key CharKey(std::uint8_t c) {
  return Key{c, 0};
}
inline constexpr Key ExtendedKey(Scan s) {
  return Key{0, static_cast<std::uint8_t>(s)};
}

}  // namespace vord::platform
