#include "report/result_screen.h"

#include <algorithm>

#include "hosts/scripted/scripted_host.h"
#include "pc/console.h"
#include "pc/png/png_writer.h"
#include "pc/screen.h"
#include "present/panel_lines.h"
#include "present/results_panel.h"
#include "present/schematic.h"

namespace vord::report {
namespace {

// Where the schematic draws the values panel's box, in pixels, and the
// frame around everything below the header.
constexpr int kPanelLeft = 8;
constexpr int kPanelTop = 25;
constexpr int kPanelRight = 165;
constexpr int kPanelBottom = 355;
constexpr int kFrameTop = 18;
constexpr int kFrameRight = 638;
constexpr int kFrameBottom = 463;
constexpr int kCellWidth = 8;
constexpr int kBorderGap = 3;  // pixels between the longest value and the widened border

// The last pixel column the panel's texts cover, blanks included.
int PanelTextRight(const design::DesignRecord& record) {
  int right = 0;
  for (const present::PanelText& text : present::PanelLines(record)) {
    const int row_top = (text.row - 1) * 16;
    if (row_top < kPanelTop || row_top > kPanelBottom || text.column > 40) continue;
    right =
        std::max(right, (text.column - 1 + static_cast<int>(text.cp437.size())) * kCellWidth - 1);
  }
  return right;
}

// The values of some designs (a sound design's reduced input, a gain below
// 0.1 in exponent form) run past the panel's box, which the program sized for
// its own figures. In the picture the box grows to hold them and the schematic
// right of it moves over by as much; the program's own screens are left as
// they are.
void WidenPanel(platform::Screen& screen, int right) {
  const int border = screen.PixelAt(kPanelRight, (kPanelTop + kPanelBottom) / 2);
  const int background = screen.PixelAt(kPanelLeft / 2, (kPanelTop + kPanelBottom) / 2);
  const int inside = screen.PixelAt(kPanelRight - 1, kPanelTop + 1);
  int shift = right + kBorderGap - kPanelRight;
  // Never past what the frame holds: the schematic keeps its right end.
  int free = 0;
  for (int x = kFrameRight - 1; x > kPanelRight && free < shift; --x, ++free) {
    bool empty = true;
    for (int y = kFrameTop + 1; y < kFrameBottom && empty; ++y) {
      empty = screen.PixelAt(x, y) == background;
    }
    if (!empty) break;
  }
  shift = std::min(shift, free);
  if (shift <= 0) return;
  for (int y = kFrameTop + 1; y < kFrameBottom; ++y) {
    for (int x = kFrameRight - 1; x > kPanelRight + shift; --x) {
      screen.SetPixel(x, y, screen.PixelAt(x - shift, y));
    }
    for (int x = kPanelRight + 1; x <= kPanelRight + shift; ++x) screen.SetPixel(x, y, background);
  }
  const int new_right = kPanelRight + shift;
  for (int y = kPanelTop + 1; y < kPanelBottom; ++y) {
    for (int x = kPanelRight; x < new_right; ++x) screen.SetPixel(x, y, inside);
  }
  screen.DrawBox(kPanelLeft, kPanelTop, new_right, kPanelBottom, border);
}

}  // namespace

Expected<std::vector<std::uint8_t>> ResultScreenPng(const design::DesignRecord& record) {
  platform::Screen screen;
  // Y answers the closing question, so ShowResults returns with the screen
  // as it stood while it waited.
  platform::ScriptedHost host(platform::Keys().Type("Y"));
  platform::Console console(screen, host);
  present::DrawSchematic(console, record);
  if (const int right = PanelTextRight(record); right + kBorderGap > kPanelRight) {
    WidenPanel(screen, right);
  }
  present::ShowResults(console, record);
  return platform::EncodePng(screen);
}

}  // namespace vord::report
