/*
 * Gives each distinct pair of colour numbers its own pair number on first use and returns the same
 * number afterwards, until Reset empties the map and numbering starts again at 1.
 */
#include "hosts/terminal/colour_pairs.h"

#include <utility>

namespace vord::platform::terminal {

ColourPairs::ColourPairs(int capacity, bool monochrome, Define define)
    : capacity_(capacity), monochrome_(monochrome), define_(std::move(define)) {}

std::optional<int> ColourPairs::PairFor(TerminalColour foreground, TerminalColour background) {
  if (monochrome_) return 0;
  // Bold is not in the key, so cells differing only in bold share a pair. The inner casts stop a
  // negative number from sign-extending into the other half.
  const std::uint64_t key =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(foreground.number)) << 32U) |
      static_cast<std::uint32_t>(background.number);
  const auto found = pairs_.find(key);
  if (found != pairs_.end()) return found->second;
  const int pair = used() + 1;
  if (pair > capacity_) return std::nullopt;
  if (!define_(pair, foreground.number, background.number)) return std::nullopt;
  pairs_.emplace(key, pair);
  return pair;
}

}  // namespace vord::platform::terminal
