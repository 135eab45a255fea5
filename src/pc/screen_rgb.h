// The screen model as a picture: the graphics screen as its 640 x 480 pixels,
// the text screen as its 80 x 25 cells drawn with the 8 x 16 font (640 x 400).
#pragma once

#include <cstdint>
#include <vector>

#include "pc/screen.h"

namespace vord::platform {

// The screen as 8-bit RGB triples, row by row from the top left, in the
// palette's colours; `width` and `height` receive its size in pixels.
// Text cells show their glyph in the foreground colour on the background
// colour; the cursor is not drawn.
std::vector<std::uint8_t> RenderRgb(const Screen& screen, int* width, int* height);

}  // namespace vord::platform
