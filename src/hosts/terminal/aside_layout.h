// Where the lines beside the PC screen go in a terminal larger than the
// screen: below it when there are rows to spare, else to its right when
// there are columns to spare, else nowhere. Each line is wrapped at blanks
// to the room's width; what does not fit is left out. No curses here.
#pragma once

#include <string>
#include <vector>

#include "hosts/terminal/size_request.h"
#include "pc/host.h"

namespace vord::platform::terminal {

struct PlacedText {
  int row = 0;     // 0-based terminal row
  int column = 0;  // 0-based terminal column
  std::string text;
  AsideLine::Tone tone = AsideLine::Tone::kPlain;
};

// The region the lines may use, cleared before they are drawn; empty (zero
// width) when the terminal has no room beside `screen_size`.
struct AsideRegion {
  int row = 0;
  int column = 0;
  int width = 0;
  int height = 0;
};

// A blank row or column keeps the lines apart from the screen; the room to
// the right is used only when it is at least this wide.
inline constexpr int kAsideMinimumWidth = 24;

AsideRegion AsideRegionFor(TerminalSize terminal, TerminalSize screen_size);

std::vector<PlacedText> PlaceAside(const std::vector<AsideLine>& lines, const AsideRegion& region);

}  // namespace vord::platform::terminal
