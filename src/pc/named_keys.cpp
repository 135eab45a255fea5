/*
 * Finds the key the PC receives for a named key that is not text. A constant table pairs each name
 * with a control character or a scan code, and the lookup scans it from the top and returns a copy
 * of the first match.
 */
#include "pc/named_keys.h"

#include <array>

namespace vord::platform {
namespace {

struct NamedKey {
  // The view refers to a string literal, which lives as long as the program.
  std::string_view name;
  Key key;
};

// The array's length is deduced, so a new key needs only its own entry.
constexpr std::array kNamedKeys = {
    NamedKey{"Enter", CharKey(kEnter)},
    NamedKey{"Backspace", CharKey(kBackspace)},
    NamedKey{"Tab", CharKey(kTab)},
    NamedKey{"Escape", CharKey(kEscape)},
    NamedKey{"ArrowUp", ExtendedKey(Scan::kUp)},
    NamedKey{"ArrowDown", ExtendedKey(Scan::kDown)},
    NamedKey{"ArrowLeft", ExtendedKey(Scan::kLeft)},
    NamedKey{"ArrowRight", ExtendedKey(Scan::kRight)},
    NamedKey{"Home", ExtendedKey(Scan::kHome)},
    NamedKey{"End", ExtendedKey(Scan::kEnd)},
    NamedKey{"PageUp", ExtendedKey(Scan::kPageUp)},
    NamedKey{"PageDown", ExtendedKey(Scan::kPageDown)},
    NamedKey{"Insert", ExtendedKey(Scan::kInsert)},
    NamedKey{"Delete", ExtendedKey(Scan::kDelete)},
    NamedKey{"F1", ExtendedKey(Scan::kF1)},
    NamedKey{"F2", ExtendedKey(Scan::kF2)},
    NamedKey{"F3", ExtendedKey(Scan::kF3)},
    NamedKey{"F4", ExtendedKey(Scan::kF4)},
    NamedKey{"F5", ExtendedKey(Scan::kF5)},
    NamedKey{"F6", ExtendedKey(Scan::kF6)},
    NamedKey{"F7", ExtendedKey(Scan::kF7)},
    NamedKey{"F8", ExtendedKey(Scan::kF8)},
    NamedKey{"F9", ExtendedKey(Scan::kF9)},
    NamedKey{"F10", ExtendedKey(Scan::kF10)},
    NamedKey{"F11", ExtendedKey(Scan::kF11)},
    NamedKey{"F12", ExtendedKey(Scan::kF12)},
};

}  // namespace

std::optional<Key> KeyForName(std::string_view name) {
  // Names are compared exactly, so "enter" finds nothing.
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == name) return named.key;
  }
  return std::nullopt;
}

}  // namespace vord::platform
