/*
 * Turns one browser key value into the key presses the program reads. DomKeyToKeys looks first for
 * an exact, case-sensitive match among the named keys, which gives a single key; a value holding
 * one UTF-8 code point goes on to TextInputKeys; anything else gives an empty list.
 */
#include "platform/dom_keys.h"

#include <array>

#include "platform/text_input_keys.h"

namespace vord::platform {
namespace {

struct NamedKey {
  std::string_view name;
  Key key;
};

// The key presses that are not text, as the window knows them.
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

// Whether `text` is exactly one UTF-8 code point (well-formed or not, the
// text translation decides that).
bool IsOneCodePoint(std::string_view text) {
  if (text.empty()) return false;
  const auto lead = static_cast<unsigned char>(text.front());
  // A lead byte that starts no longer sequence keeps this length, ASCII and stray continuation
  // bytes alike.
  std::size_t length = 1;
  if ((lead & 0xE0U) == 0xC0U) {
    length = 2;
  } else if ((lead & 0xF0U) == 0xE0U) {
    length = 3;
  } else if ((lead & 0xF8U) == 0xF0U) {
    length = 4;
  }
  // For "é", bytes C3 A9, the lead asks for 2 and the size is 2, so it passes; "Shift" asks for 1
  // and has 5.
  return text.size() == length;
}

}  // namespace

std::vector<Key> DomKeyToKeys(std::string_view dom_key) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == dom_key) return {named.key};
  }
  // Without this test the letters of an unlisted name such as "Shift" would go to TextInputKeys as
  // if typed.
  if (!IsOneCodePoint(dom_key)) return {};
  return TextInputKeys(dom_key);
}

}  // namespace vord::platform
