// The terminal's key parser on random bytes: whatever arrives, however it is
// split across reads, gives the same keys; printable ASCII without an Escape
// is typed as it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/key_parser.h"

namespace {

using vord::platform::Key;
using vord::platform::terminal::KeyParser;
using vord::platform::terminal::StandardKeySequences;

std::vector<Key> Keys(const std::vector<std::string_view>& reads) {
  KeyParser parser(StandardKeySequences(), true);
  for (const std::string_view bytes : reads) parser.Feed(bytes);
  parser.Timeout();
  std::vector<Key> keys;
  while (const auto key = parser.NextKey()) keys.push_back(*key);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = data[0] % (bytes.size() + 1);
  const std::vector<Key> whole = Keys({bytes});
  if (Keys({bytes.substr(0, split), bytes.substr(split)}) != whole) __builtin_trap();

  bool plain = true;
  for (const char c : bytes) plain = plain && c >= 0x20 && c <= 0x7E;
  if (plain) {
    if (whole.size() != bytes.size()) __builtin_trap();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (whole[i].character != static_cast<std::uint8_t>(bytes[i])) __builtin_trap();
    }
  }
  return 0;
}
