// The lines a host shows beside the PC screen, laid out in a region of text
// cells: each line wrapped at blanks to the region's width (a word longer
// than the width is cut), what does not fit left out.
#pragma once

#include <string>
#include <vector>

#include "pc/host.h"

namespace vord::platform {

// A region of text cells beside the screen; empty (zero width) when there is
// no room.
struct AsideRegion {
  int row = 0;  // 0-based
  int column = 0;
  int width = 0;
  int height = 0;
};

struct PlacedText {
  int row = 0;  // 0-based, in the same cells as the region
  int column = 0;
  std::string text;  // UTF-8
  AsideLine::Tone tone = AsideLine::Tone::kPlain;
};

// The rows `lines` take at `width` cells a row.
int AsideRows(const std::vector<AsideLine>& lines, int width);

std::vector<PlacedText> PlaceAside(const std::vector<AsideLine>& lines, const AsideRegion& region);

}  // namespace vord::platform
