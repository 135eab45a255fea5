// Fixed-width text: every text on the PC screen is printed padded with blanks
// to a fixed width so that it overwrites what stood there.
#pragma once

#include <string>
#include <string_view>

namespace vord::platform {

// `text` followed by blanks up to `width` characters (never cut).
inline std::string PadRight(std::string_view text, std::size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

// `text` centred in `width` characters (the extra blank, if any, on the right).
inline std::string Centre(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text);
  const std::size_t left = (width - text.size()) / 2;
  return PadRight(std::string(left, ' ') + std::string(text), width);
}

}  // namespace vord::platform
