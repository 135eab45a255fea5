// The terminal's colour pairs, handed out as cells need them. A terminal has
// a fixed number of pairs (64 on an 8-colour terminal, 256 or 32767 on
// others); when they run out the caller starts afresh with Reset and draws
// every cell again, so no cell keeps a pair that now means other colours.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

#include "hosts/terminal/colour_mapping.h"

namespace vord::platform::terminal {

class ColourPairs {
 public:
  // Makes pair `pair` (from 1) show `foreground` on `background`; false
  // when the terminal refuses.
  using Define = std::function<bool(int pair, int foreground, int background)>;

  // `capacity`: pairs 1 to capacity may be defined (pair 0 is the
  // terminal's default colours). `monochrome`: every cell takes pair 0.
  ColourPairs(int capacity, bool monochrome, Define define);

  // The pair for these colours, defined now if need be; nothing when all
  // pairs are taken by other colours or the terminal refused.
  std::optional<int> PairFor(TerminalColour foreground, TerminalColour background);
  // Forgets every pair handed out.
  void Reset() { pairs_.clear(); }
  [[nodiscard]] int used() const { return static_cast<int>(pairs_.size()); }

 private:
  int capacity_ = 0;
  bool monochrome_ = false;
  Define define_;
  std::unordered_map<std::uint64_t, int> pairs_;
};

}  // namespace vord::platform::terminal
