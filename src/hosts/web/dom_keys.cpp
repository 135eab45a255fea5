#include "hosts/web/dom_keys.h"

#include <optional>

#include "pc/named_keys.h"
#include "pc/text_input_keys.h"

namespace vord::platform {
namespace {

// Whether `text` is exactly one UTF-8 code point (well-formed or not, the
// text translation decides that).
bool IsOneCodePoint(std::string_view text) {
  if (text.empty()) return false;
  const auto lead = static_cast<unsigned char>(text.front());
  std::size_t length = 1;
  if ((lead & 0xE0U) == 0xC0U) {
    length = 2;
  } else if ((lead & 0xF0U) == 0xE0U) {
    length = 3;
  } else if ((lead & 0xF8U) == 0xF0U) {
    length = 4;
  }
  return text.size() == length;
}

}  // namespace

std::vector<Key> DomKeyToKeys(std::string_view dom_key) {
  if (const std::optional<Key> named = KeyForName(dom_key)) return {*named};
  if (!IsOneCodePoint(dom_key)) return {};
  return TextInputKeys(dom_key);
}

}  // namespace vord::platform
