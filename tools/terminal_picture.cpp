// vord_terminal_picture: the graphics screen as the terminal host draws it
// with symbol characters, drawn back into pixels.
//
//   vord_terminal_picture fidelity
//       renders each of the four schematic variants to symbols with every
//       tuning tried, draws the symbols back into pixels (each symbol's
//       shape as terminal fonts draw it, in its cell's two colours) and
//       compares them with the source picture; prints one table row a
//       tuning: line-pixel recall and precision (within one pixel) and the
//       structural similarity (SSIM) of the luminance, means of the four;
//       then the best by the rule the terminal host's tuning was chosen by.
//   vord_terminal_picture picture OUT.png [TUNING_ROW]
//       the worked example's result screen as a terminal shows it with the
//       shipped tuning (or the fidelity table's row, from 0): symbols for
//       the schematic, text cells as text.
#include <chafa.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "control/main_loop.h"
#include "hosts/scripted/scripted_host.h"
#include "hosts/terminal/colour_mapping.h"
#include "hosts/terminal/symbol_renderer.h"
#include "hosts/terminal/terminal_cell.h"
#include "pc/console.h"
#include "pc/font.h"
#include "pc/host.h"
#include "pc/png/png_writer.h"
#include "pc/screen.h"
#include "present/schematic.h"
#include "record/design_record.h"
#include "values/standard_value_table.h"

namespace {

using vord::platform::kGlyphHeight;
using vord::platform::kGlyphWidth;
using vord::platform::kGraphicsColumns;
using vord::platform::kGraphicsHeight;
using vord::platform::kGraphicsRows;
using vord::platform::kGraphicsWidth;
using vord::platform::kPalette;
using vord::platform::Screen;
using vord::platform::terminal::ColourDepth;
using vord::platform::terminal::SymbolRenderer;
using vord::platform::terminal::SymbolTuning;
using vord::platform::terminal::TerminalFrame;

// One cell's shape: 16 rows of 8 bits, the most significant the leftmost.
using CellMask = std::array<std::uint8_t, kGlyphHeight>;

// Sets the half-open box row by row by OR-ing in single bits, so Rect(3, 7, 4, 8) turns row 7 into
// 0x10 and leaves the rest blank. Nothing is clipped: y indexes the array directly, so callers
// must keep 0 <= y0, y1 <= 16 and x0 >= 0. An empty range gives a blank mask.
CellMask Rect(int x0, int y0, int x1, int y1) {  // [x0, x1) x [y0, y1)
  CellMask mask{};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) mask[static_cast<std::size_t>(y)] |= 0x80U >> x;
  }
  return mask;
}

CellMask Or(CellMask a, const CellMask& b) {
  for (std::size_t i = 0; i < a.size(); ++i) a[i] |= b[i];
  return a;
}

// A line from (x0, y0) to (x1, y1) across the cell, `width` pixels wide.
CellMask Diagonal(double x0, double y0, double x1, double y1) {
  // Tests each pixel's centre against the infinite line through the two points and keeps those
  // within 0.75 of it, a band 1.5 pixels across. With (8, 0) to (0, 16), pixel (7, 0) gives |16 *
  // 7.5 + 8 * 0.5 - 128| / 17.9 = 0.22 and is set, while (6, 0) gives 1.12 and is not. The two
  // points must differ, because the distance is divided by their separation.
  CellMask mask{};
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double dx = x1 - x0, dy = y1 - y0;
      const double distance = std::fabs(dy * px - dx * py + x1 * y0 - y1 * x0) / std::hypot(dx, dy);
      if (distance <= 0.75) mask[static_cast<std::size_t>(y)] |= 0x80U >> x;
    }
  }
  return mask;
}

// Box drawing from its four arms: 0 none, 1 light (1 pixel), 2 heavy (2).
CellMask Arms(int up, int down, int left, int right) {
  // The arms overlap at the centre (up ends at row 7 where down starts, left ends at column 3
  // where right starts), so that joints and corners have no gap. For U+250C, down fills column 3
  // from row 7 and right fills row 7 from column 3: row 7 becomes 0x1F and rows 8 to 15 become
  // 0x10.
  CellMask mask{};
  // A heavy stroke adds a pixel to the right of or below the light one, so light and heavy arms
  // share column 3 or row 7 and stay joined. A weight other than 1 or 2 draws nothing.
  auto vertical = [](int weight, int y0, int y1) {
    return weight == 1 ? Rect(3, y0, 4, y1) : (weight == 2 ? Rect(3, y0, 5, y1) : CellMask{});
  };
  auto horizontal = [](int weight, int x0, int x1) {
    return weight == 1 ? Rect(x0, 7, x1, 8) : (weight == 2 ? Rect(x0, 7, x1, 9) : CellMask{});
  };
  mask = Or(mask, vertical(up, 0, 8));
  mask = Or(mask, vertical(down, 7, 16));
  mask = Or(mask, horizontal(left, 0, 4));
  mask = Or(mask, horizontal(right, 3, 8));
  return mask;
}

// The light and heavy box-drawing characters (U+2500 to U+254B, U+2574 to
// U+257F) as their arms: up, down, left, right.
struct BoxArms {
  char32_t character;
  int up, down, left, right;
};
// MaskFor searches this table by character, so the order of entries does not matter. Dashed,
// double and rounded box characters are not listed and end up in g_unknown; the diagonals U+2571
// to U+2573 are drawn separately.
constexpr BoxArms kBoxArms[] = {
    {0x2500, 0, 0, 1, 1}, {0x2501, 0, 0, 2, 2}, {0x2502, 1, 1, 0, 0}, {0x2503, 2, 2, 0, 0},
    {0x250C, 0, 1, 0, 1}, {0x250D, 0, 1, 0, 2}, {0x250E, 0, 2, 0, 1}, {0x250F, 0, 2, 0, 2},
    {0x2510, 0, 1, 1, 0}, {0x2511, 0, 1, 2, 0}, {0x2512, 0, 2, 1, 0}, {0x2513, 0, 2, 2, 0},
    {0x2514, 1, 0, 0, 1}, {0x2515, 1, 0, 0, 2}, {0x2516, 2, 0, 0, 1}, {0x2517, 2, 0, 0, 2},
    {0x2518, 1, 0, 1, 0}, {0x2519, 1, 0, 2, 0}, {0x251A, 2, 0, 1, 0}, {0x251B, 2, 0, 2, 0},
    {0x251C, 1, 1, 0, 1}, {0x251D, 1, 1, 0, 2}, {0x251E, 2, 1, 0, 1}, {0x251F, 1, 2, 0, 1},
    {0x2520, 2, 2, 0, 1}, {0x2521, 2, 1, 0, 2}, {0x2522, 1, 2, 0, 2}, {0x2523, 2, 2, 0, 2},
    {0x2524, 1, 1, 1, 0}, {0x2525, 1, 1, 2, 0}, {0x2526, 2, 1, 1, 0}, {0x2527, 1, 2, 1, 0},
    {0x2528, 2, 2, 1, 0}, {0x2529, 2, 1, 2, 0}, {0x252A, 1, 2, 2, 0}, {0x252B, 2, 2, 2, 0},
    {0x252C, 0, 1, 1, 1}, {0x252D, 0, 1, 2, 1}, {0x252E, 0, 1, 1, 2}, {0x252F, 0, 1, 2, 2},
    {0x2530, 0, 2, 1, 1}, {0x2531, 0, 2, 2, 1}, {0x2532, 0, 2, 1, 2}, {0x2533, 0, 2, 2, 2},
    {0x2534, 1, 0, 1, 1}, {0x2535, 1, 0, 2, 1}, {0x2536, 1, 0, 1, 2}, {0x2537, 1, 0, 2, 2},
    {0x2538, 2, 0, 1, 1}, {0x2539, 2, 0, 2, 1}, {0x253A, 2, 0, 1, 2}, {0x253B, 2, 0, 2, 2},
    {0x253C, 1, 1, 1, 1}, {0x253D, 1, 1, 2, 1}, {0x253E, 1, 1, 1, 2}, {0x253F, 1, 1, 2, 2},
    {0x2540, 2, 1, 1, 1}, {0x2541, 1, 2, 1, 1}, {0x2542, 2, 2, 1, 1}, {0x2543, 2, 1, 2, 1},
    {0x2544, 2, 1, 1, 2}, {0x2545, 1, 2, 2, 1}, {0x2546, 1, 2, 1, 2}, {0x2547, 2, 1, 2, 2},
    {0x2548, 1, 2, 2, 2}, {0x2549, 2, 2, 2, 1}, {0x254A, 2, 2, 1, 2}, {0x254B, 2, 2, 2, 2},
    {0x2574, 0, 0, 1, 0}, {0x2575, 1, 0, 0, 0}, {0x2576, 0, 0, 0, 1}, {0x2577, 0, 1, 0, 0},
    {0x2578, 0, 0, 2, 0}, {0x2579, 2, 0, 0, 0}, {0x257A, 0, 0, 0, 2}, {0x257B, 0, 2, 0, 0},
    {0x257C, 0, 0, 1, 2}, {0x257D, 1, 2, 0, 0}, {0x257E, 0, 0, 2, 1}, {0x257F, 2, 1, 0, 0},
};

// Filled by MaskFor across all the pictures drawn in a run and printed at the end of
// MeasureFidelity. Being a set, it names a character once however many cells used it, in code
// order.
std::set<char32_t> g_unknown;

// The shape terminal fonts give a symbol chafa picks; unknown ones count as
// blank and are reported.
CellMask MaskFor(char32_t c) {
  // Blank by intent, so it returns before it could be counted among the unknown symbols.
  if (c == U' ') return {};
  if (c > 0x20 && c < 0x7F) {  // ASCII: the PC font's glyph
    CellMask mask{};
    for (int y = 0; y < kGlyphHeight; ++y) {
      mask[static_cast<std::size_t>(y)] = vord::platform::GlyphRow(static_cast<std::uint8_t>(c), y);
    }
    return mask;
  }
  if (c == 0x2588) return Rect(0, 0, 8, 16);
  if (c == 0x2580) return Rect(0, 0, 8, 8);
  // An eighth of the 16-row cell is 2 rows, counted up from the bottom: U+2583 gives rows = 6 and
  // fills rows 10 to 15.
  if (c >= 0x2581 && c <= 0x2587) {  // lower eighths
    const int rows = 2 * static_cast<int>(c - 0x2580);
    return Rect(0, 16 - rows, 8, 16);
  }
  // These run the other way from the lower eighths, the higher code being the narrower block:
  // U+2589 is 8 - 1 = 7 pixels wide and U+258F is 8 - 7 = 1.
  if (c >= 0x2589 && c <= 0x258F) {  // left eighths, 7/8 down to 1/8
    return Rect(0, 0, 8 - static_cast<int>(c - 0x2588), 16);
  }
  if (c == 0x2590) return Rect(4, 0, 8, 16);
  if (c == 0x2594) return Rect(0, 0, 8, 2);
  if (c == 0x2595) return Rect(7, 0, 8, 16);
  if (c >= 0x2596 &&
      c <= 0x259F) {  // quadrants: bits upper left, upper right, lower left, lower right
    // The Unicode order of the quadrants follows no bit pattern, hence the table. U+259A is entry
    // 4, value 9 = 1 + 8, so the upper left and lower right quarters are filled.
    constexpr std::array<int, 10> kQuadrants = {4, 8, 1, 13, 9, 7, 11, 2, 6, 14};
    const int bits = kQuadrants[static_cast<std::size_t>(c - 0x2596)];
    CellMask mask{};
    if ((bits & 1) != 0) mask = Or(mask, Rect(0, 0, 4, 8));
    if ((bits & 2) != 0) mask = Or(mask, Rect(4, 0, 8, 8));
    if ((bits & 4) != 0) mask = Or(mask, Rect(0, 8, 4, 16));
    if ((bits & 8) != 0) mask = Or(mask, Rect(4, 8, 8, 16));
    return mask;
  }
  if (c >= 0x1FB00 && c <= 0x1FB3B) {  // sextants, 2 x 3
    // Bits of n number the six blocks left to right, top to bottom. Unicode leaves out the empty
    // and full patterns and also 21 (left half) and 42 (right half), which exist as other block
    // characters, so n has to step over them. U+1FB14 starts as 21 and becomes 22; the last,
    // U+1FB3B, goes 60, 61, 62. The second test must see the result of the first: U+1FB28 starts
    // as 41, becomes 42 and then 43.
    int n = static_cast<int>(c - 0x1FB00) + 1;
    if (n >= 21) ++n;
    if (n >= 42) ++n;
    CellMask mask{};
    // Sixteen rows do not divide by three, so the bands are 5, 6 and 5 rows high. The fourth entry
    // is the bottom edge of the last band.
    constexpr std::array<int, 4> kRowTops = {0, 5, 11, 16};
    for (int bit = 0; bit < 6; ++bit) {
      if ((n & (1 << bit)) == 0) continue;
      const int column = bit % 2, row = bit / 2;
      mask = Or(mask, Rect(4 * column, kRowTops[static_cast<std::size_t>(row)], 4 * column + 4,
                           kRowTops[static_cast<std::size_t>(row) + 1]));
    }
    return mask;
  }
  if (c >= 0x2800 && c <= 0x28FF) {  // braille: 2 x 4 dots of 2 x 2 pixels
    // Entries are {column, row} in the order of the braille bits: the first six run down the left
    // column and then the right, and the last two are the bottom row. Bit 7, {1, 3}, is drawn at x
    // = 5, y = 13. The offset of 1 leaves a blank pixel around the dots, so even U+28FF is not a
    // solid block.
    constexpr std::array<std::array<int, 2>, 8> kDots = {
        {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {0, 3}, {1, 3}}};
    const unsigned bits = c - 0x2800;
    CellMask mask{};
    for (std::size_t bit = 0; bit < kDots.size(); ++bit) {
      if ((bits & (1U << bit)) == 0) continue;
      const int x = 1 + 4 * kDots[bit][0], y = 1 + 4 * kDots[bit][1];
      mask = Or(mask, Rect(x, y, x + 2, y + 2));
    }
    return mask;
  }
  for (const BoxArms& box : kBoxArms) {
    if (box.character == c) return Arms(box.up, box.down, box.left, box.right);
  }
  if (c == 0x2571) return Diagonal(8, 0, 0, 16);
  if (c == 0x2572) return Diagonal(0, 0, 8, 16);
  if (c == 0x2573) return Or(Diagonal(8, 0, 0, 16), Diagonal(0, 0, 8, 16));
  // Recording the character keeps a missing shape from passing silently as a poor score for the
  // tuning that used it.
  g_unknown.insert(c);
  return {};
}

// The PC colour whose direct-colour number is `number`.
int PcFor(int number) {
  // Inverts ForegroundFor by trying the 16 colours; background numbers are looked up through the
  // same foreground mapping. A number that matches none becomes colour 0, and if two colours
  // shared a number the lower one would be returned.
  for (int pc = 0; pc < 16; ++pc) {
    if (vord::platform::terminal::ForegroundFor(ColourDepth::kDirect, pc).number == number) {
      return pc;
    }
  }
  return 0;
}

// The terminal's picture of `screen`: symbols where chafa drew, the glyphs
// of text cells as text, as palette numbers 640 x 480.
std::vector<int> TerminalPicture(const Screen& screen, const SymbolTuning& tuning) {
  // The depth must be the same one PcFor searches with, otherwise the cell colours could not be
  // turned back into palette numbers.
  SymbolRenderer renderer(ColourDepth::kDirect, tuning);
  TerminalFrame frame;
  renderer.Render(screen, &frame);
  std::vector<int> picture(static_cast<std::size_t>(kGraphicsWidth * kGraphicsHeight), 0);
  for (int row = 0; row < kGraphicsRows; ++row) {
    for (int column = 0; column < kGraphicsColumns; ++column) {
      // Screen cells are addressed from 1, while the loops, the frame and the picture count from
      // 0.
      const auto& text = screen.GraphicsCellAt(row + 1, column + 1);
      CellMask mask{};
      int foreground = 0;
      int background = 0;
      // Text cells bypass the symbol renderer's frame: their glyph comes straight from the PC
      // font, on background 0. Compare leaves these cells out, so they matter to the picture mode
      // and not to the scores.
      if (text.is_text) {
        for (int y = 0; y < kGlyphHeight; ++y) {
          mask[static_cast<std::size_t>(y)] = vord::platform::GlyphRow(text.character, y);
        }
        foreground = text.foreground & 15;
      } else {
        const auto& cell = frame[static_cast<std::size_t>(row * kGraphicsColumns + column)];
        mask = MaskFor(cell.character);
        foreground = PcFor(cell.foreground.number);
        background = PcFor(cell.background.number);
      }
      for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x) {
          const bool on = (mask[static_cast<std::size_t>(y)] & (0x80U >> x)) != 0;
          // Row-major index of the pixel. Cell row 1, column 2 with y = 3, x = 4 lands at (16 + 3)
          // * 640 + 16 + 4 = 12180.
          picture[static_cast<std::size_t>((row * kGlyphHeight + y) * kGraphicsWidth +
                                           column * kGlyphWidth + x)] =
              on ? foreground : background;
        }
      }
    }
  }
  return picture;
}

// The usual luma weights, which add up to 1, so the result keeps the range of the palette's
// components. The SSIM constants in Compare are scaled for a range of 255.
double Luminance(int pc) {
  const auto& rgb = kPalette[static_cast<std::size_t>(pc & 15)];
  return 0.299 * rgb.r + 0.587 * rgb.g + 0.114 * rgb.b;
}

// The zero defaults matter: Measure adds into a fresh object to form the means. The first three
// lie between 0 and 1; SSIM can also fall below 0 when source and picture vary in opposite
// directions.
struct Fidelity {
  double cell_recall = 0;  // cells with lines that show some line
  double recall = 0;
  double precision = 0;
  double ssim = 0;
};

// Compares the non-text cells of the picture with the screen's pixels.
Fidelity Compare(const Screen& screen, const std::vector<int>& picture) {
  auto source = [&](int x, int y) { return screen.PixelAt(x, y); };
  auto shown = [&](int x, int y) {
    return picture[static_cast<std::size_t>(y * kGraphicsWidth + x)];
  };
  auto text_cell = [&](int x, int y) {
    return screen.GraphicsCellAt(y / kGlyphHeight + 1, x / kGlyphWidth + 1).is_text;
  };
  // Looks for a bright white pixel in the 3 x 3 block around (x, y), clipped at the picture's
  // edges. Taking the image as a parameter lets the same test serve recall (source pixel sought in
  // the picture) and precision (drawn pixel sought in the source). The neighbours may lie in a
  // text cell, since callers check just the centre.
  auto near = [&](auto image, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= kGraphicsWidth || ny >= kGraphicsHeight) continue;
        if (image(nx, ny) == vord::platform::kBrightWhite) return true;
      }
    }
    return false;
  };
  // Bright white alone counts as line; other colours affect the SSIM but not these counts. A
  // source line shown one pixel to the side still scores in full both ways, while a thicker stroke
  // keeps its recall and loses precision for the pixels more than one away.
  long lines = 0, found = 0, drawn = 0, true_drawn = 0;
  for (int y = 0; y < kGraphicsHeight; ++y) {
    for (int x = 0; x < kGraphicsWidth; ++x) {
      if (text_cell(x, y)) continue;
      if (source(x, y) == vord::platform::kBrightWhite) {
        ++lines;
        if (near(shown, x, y)) ++found;
      }
      if (shown(x, y) == vord::platform::kBrightWhite) {
        ++drawn;
        if (near(source, x, y)) ++true_drawn;
      }
    }
  }
  // A coarser test than pixel recall: a cell passes if it shows any bright white at all, wherever
  // in the cell. It catches parts of the drawing that disappear, which a mean over pixels could
  // hide, and Best uses it as its threshold.
  long line_cells = 0, shown_cells = 0;
  for (int row = 0; row < kGraphicsRows; ++row) {
    for (int column = 0; column < kGraphicsColumns; ++column) {
      if (screen.GraphicsCellAt(row + 1, column + 1).is_text) continue;
      bool has_line = false, shows_line = false;
      for (int y = row * kGlyphHeight; y < (row + 1) * kGlyphHeight; ++y) {
        for (int x = column * kGlyphWidth; x < (column + 1) * kGlyphWidth; ++x) {
          has_line = has_line || source(x, y) == vord::platform::kBrightWhite;
          shows_line = shows_line || shown(x, y) == vord::platform::kBrightWhite;
        }
      }
      if (!has_line) continue;
      ++line_cells;
      if (shows_line) ++shown_cells;
    }
  }
  // SSIM over 8 x 8 windows, one a cell half, of the non-text cells.
  constexpr double kC1 = (0.01 * 255) * (0.01 * 255);
  // The two constants keep the quotient defined for flat windows. Where both images are black,
  // means and variances are 0 and the result is kC1 * kC2 / (kC1 * kC2) = 1, so empty areas count
  // as perfect matches and lift the mean.
  constexpr double kC2 = (0.03 * 255) * (0.03 * 255);
  double ssim_sum = 0;
  long windows = 0;
  for (int top = 0; top < kGraphicsHeight; top += 8) {
    for (int left = 0; left < kGraphicsWidth; left += 8) {
      // A window is as wide as a cell and half as high, so it never straddles two cells and its
      // top left pixel decides for all 64.
      if (text_cell(left, top)) continue;
      double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
      for (int y = top; y < top + 8; ++y) {
        for (int x = left; x < left + 8; ++x) {
          const double a = Luminance(source(x, y)), b = Luminance(shown(x, y));
          sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
        }
      }
      const double n = 64, ma = sa / n, mb = sb / n;
      // Variance and covariance from the running sums: mean of the products less product of the
      // means, which needs a single pass over the window.
      const double va = saa / n - ma * ma, vb = sbb / n - mb * mb, cov = sab / n - ma * mb;
      ssim_sum +=
          ((2 * ma * mb + kC1) * (2 * cov + kC2)) / ((ma * ma + mb * mb + kC1) * (va + vb + kC2));
      ++windows;
    }
  }
  Fidelity f;
  // With nothing to count, a ratio is 1 rather than a division by zero: no lines to find means
  // none were missed, and nothing drawn means nothing was drawn wrongly.
  f.cell_recall = line_cells > 0 ? static_cast<double>(shown_cells) / line_cells : 1;
  f.recall = lines > 0 ? static_cast<double>(found) / lines : 1;
  f.precision = drawn > 0 ? static_cast<double>(true_drawn) / drawn : 1;
  f.ssim = windows > 0 ? ssim_sum / windows : 1;
  return f;
}

// The schematic of one variant, as DrawSchematic leaves the screen.
Screen Schematic(bool pnp, bool swamped) {
  Screen screen;
  // The host is given no keys; it is there because the console needs one. Apart from pnp and
  // swamped the record keeps its defaults.
  vord::platform::ScriptedHost host(std::vector<vord::platform::Key>{});
  vord::platform::Console console(screen, host);
  vord::design::DesignRecord record;
  record.pnp = pnp ? 1 : 0;
  record.swamped = swamped ? 1 : 0;
  vord::present::DrawSchematic(console, record);
  return screen;
}

struct NamedTuning {
  const char* name;
  const char* symbols;  // the symbol classes' name
  SymbolTuning tuning;
  // Only symbols that Debian's default monospace font, DejaVu Sans Mono,
  // has (block elements and box drawing; not braille, not sextants).
  bool in_default_font = false;
};

std::vector<NamedTuning> Tunings() {
  // Space is part of every set below, directly or through this one, so that chafa can leave a cell
  // empty.
  const unsigned kBlockBorder =
      CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER | CHAFA_SYMBOL_TAG_SPACE;
  struct Tags {
    const char* name;
    unsigned tags;
    bool in_default_font;
  };
  const Tags kTags[] = {
      {"block+border", kBlockBorder, true},
      {"block+border+sextant", kBlockBorder | CHAFA_SYMBOL_TAG_SEXTANT, false},
      {"block+border+diagonal", kBlockBorder | CHAFA_SYMBOL_TAG_DIAGONAL, true},
      {"braille", CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_SPACE, false},
      {"braille+block+border", kBlockBorder | CHAFA_SYMBOL_TAG_BRAILLE, false},
      {"braille+block+border+sextant",
       kBlockBorder | CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_SEXTANT, false},
      {"ascii (a character set other than UTF-8)", CHAFA_SYMBOL_TAG_ASCII | CHAFA_SYMBOL_TAG_SPACE,
       true},
      {"half (the Linux console's set)",
       CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_SPACE, true},
      {"quad+half",
       CHAFA_SYMBOL_TAG_QUAD | CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID |
           CHAFA_SYMBOL_TAG_SPACE,
       true},
      {"sextant",
       CHAFA_SYMBOL_TAG_SEXTANT | CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID |
           CHAFA_SYMBOL_TAG_SPACE,
       false},
  };
  std::vector<NamedTuning> tunings;
  // The nesting order fixes the row numbers that the picture mode accepts: 8 * set + 4 * thicken +
  // 2 * colours + (1 - halve), 0 to 79 for the ten sets. Row 13 is 8 + 4 + 0 + 1:
  // block+border+sextant, average, chafa scales, thickened. Reordering the sets or loops renumbers
  // the rows.
  for (const Tags& tags : kTags) {
    for (int thicken = 0; thicken < 2; ++thicken) {
      for (int colours = 0; colours < 2; ++colours) {
        for (int halve = 1; halve >= 0; --halve) {
          SymbolTuning tuning;
          tuning.chafa_tags = tags.tags;
          tuning.median_colours = colours == 1;
          tuning.halve_cells = halve == 1;
          tuning.thicken_lines = thicken == 1;
          static std::vector<std::string> names;
          names.push_back(std::string(tags.name) + (colours == 1 ? ", median" : ", average") +
                          (halve == 1 ? ", halved" : ", chafa scales") +
                          (thicken == 1 ? ", thickened" : ""));
          tunings.push_back({names.back().c_str(), tags.name, tuning, tags.in_default_font});
        }
      }
    }
  }
  return tunings;
}

// Points at the caller's NamedTuning instead of copying it, so that tuning must outlive the
// measurement.
struct Measured {
  const NamedTuning* tuning = nullptr;
  Fidelity mean;
  double f1 = 0;
};

Measured Measure(const std::array<Screen, 4>& variants, const NamedTuning& named) {
  Measured measured;
  measured.tuning = &named;
  for (const Screen& screen : variants) {
    const Fidelity f = Compare(screen, TerminalPicture(screen, named.tuning));
    measured.mean.cell_recall += f.cell_recall / variants.size();
    measured.mean.recall += f.recall / variants.size();
    measured.mean.precision += f.precision / variants.size();
    measured.mean.ssim += f.ssim / variants.size();
  }
  const Fidelity& m = measured.mean;
  // F1 is the harmonic mean of the averaged recall and precision, not the average of four F1
  // values. Recall 0.9 with precision 0.6 gives 1.08 / 1.5 = 0.72.
  measured.f1 = 2 * m.recall * m.precision / (m.recall + m.precision);
  return measured;
}

// The choice among `rows`: of those that show a line in at least 9 of 10
// cells that hold one (a part that vanishes is the worst fault) the best F1;
// when none does, the best F1 of all. Compared as printed.
const char* Best(const std::vector<const Measured*>& rows) {
  // Showing enough cells outranks any F1. After a row that falls short with F1 0.8, one that
  // passes with 0.6 takes over, and a later one that falls short with 0.9 cannot displace it.
  // Rounding to thousandths makes 0.8996 count as 0.900, and equal rows keep the earlier one. An
  // empty list gives an empty name.
  const char* best = "";
  bool best_shows = false;
  double best_f1 = -1;
  for (const Measured* row : rows) {
    const bool shows = std::round(row->mean.cell_recall * 1000) >= 900;
    const double f1 = std::round(row->f1 * 1000);
    if ((shows && !best_shows) || (shows == best_shows && f1 > best_f1)) {
      best = row->tuning->name;
      best_shows = shows;
      best_f1 = f1;
    }
  }
  return best;
}

int MeasureFidelity() {
  const std::array<Screen, 4> variants = {Schematic(false, false), Schematic(false, true),
                                          Schematic(true, false), Schematic(true, true)};
  std::printf("%-72s %6s %8s %9s %6s %6s %s\n", "tuning", "cells", "recall", "precision", "F1",
              "SSIM", "font");
  // Must stay unchanged while the rows are in use, since they point into it.
  const std::vector<NamedTuning> tunings = Tunings();
  std::vector<Measured> rows;
  for (const NamedTuning& named : tunings) {
    rows.push_back(Measure(variants, named));
    const Measured& row = rows.back();
    std::printf("%-72s %6.3f %8.3f %9.3f %6.3f %6.3f %s\n", named.name, row.mean.cell_recall,
                row.mean.recall, row.mean.precision, row.f1, row.mean.ssim,
                named.in_default_font ? "yes" : "no");
  }
  // Full: symbols every Debian system's font (DejaVu Sans Mono) has. Basic:
  // the Linux console's half blocks. ASCII: a character set other than UTF-8.
  const std::string_view kHalf = "half (the Linux console's set)";
  // Both names must match the entries in Tunings() letter for letter. These two sets are also
  // marked as being in the default font, so a mismatch would put their rows in the full group
  // without any error.
  const std::string_view kAscii = "ascii (a character set other than UTF-8)";
  // Pointers into rows are collected after the loop that fills it, because push_back may move the
  // elements.
  std::vector<const Measured*> full, basic, ascii;
  for (const Measured& row : rows) {
    const std::string_view symbols = row.tuning->symbols;
    if (symbols == kHalf) {
      basic.push_back(&row);
    } else if (symbols == kAscii) {
      ascii.push_back(&row);
    } else if (row.tuning->in_default_font) {
      full.push_back(&row);
    }
  }
  std::printf("best, full set: %s\n", Best(full));
  std::printf("best, Linux console: %s\n", Best(basic));
  std::printf("best, ASCII: %s\n", Best(ascii));
  using vord::platform::terminal::SymbolSet;
  // The tunings the terminal host really uses go through the same measurement, so their figures
  // can be set against the best rows above. They take no part in the ranking, hence the empty
  // symbols name.
  const struct {
    const char* name;
    SymbolSet set;
  } kShipped[] = {{"shipped, full set", SymbolSet::kFull},
                  {"shipped, Linux console", SymbolSet::kBasic},
                  {"shipped, ASCII", SymbolSet::kAscii}};
  for (const auto& shipped : kShipped) {
    const NamedTuning named{shipped.name, "", vord::platform::terminal::TuningFor(shipped.set),
                            true};
    const Measured row = Measure(variants, named);
    std::printf("%-72s %6.3f %8.3f %9.3f %6.3f %6.3f\n", shipped.name, row.mean.cell_recall,
                row.mean.recall, row.mean.precision, row.f1, row.mean.ssim);
  }
  if (!g_unknown.empty()) {
    std::printf("symbols drawn as blank (shape unknown here):");
    for (const char32_t c : g_unknown) std::printf(" U+%04X", static_cast<unsigned>(c));
    std::printf("\n");
  }
  return 0;
}

// The scripted host, keeping the screen of the wait that found no key left.
class LastScreenHost : public vord::platform::Host {
 public:
  explicit LastScreenHost(std::string_view keys)
      : keys_(vord::platform::ScriptedHost::KeysFromText(keys)) {}
  void ScreenWillChange(const Screen& screen) override { keys_.ScreenWillChange(screen); }
  std::optional<vord::platform::Key> WaitKey(const Screen& screen) override {
    std::optional<vord::platform::Key> key = keys_.WaitKey(screen);
    // Keeps the first wait that found no key; the program may wait again on its way out, and that
    // must not replace the screen wanted. It is a copy because the program goes on using its own
    // screen.
    if (!key && !last_) last_ = screen;
    return key;
  }
  std::optional<vord::platform::Key> PollKey(const Screen& screen) override {
    return keys_.PollKey(screen);
  }
  void Bell() override { keys_.Bell(); }
  [[nodiscard]] const std::optional<Screen>& last() const { return last_; }

 private:
  vord::platform::ScriptedHost keys_;
  std::optional<Screen> last_;
};

int Picture(const char* path, int tuning_index) {
  // The keys have to run out exactly while the result screen is waiting, since that is the screen
  // the host keeps. If the program's questions change in number or order, this text must change
  // with them, or another screen is pictured.
  LastScreenHost host("\nN\n12\n\n0.1\n\n5\n");
  vord::values::TableShelf shelf(VORD_PICTURE_DATA_FOLDER);
  vord::control::RunProgram(host, shelf);
  if (!host.last()) {
    std::cerr << "vord_terminal_picture: no result screen\n";
    return 1;
  }
  const std::vector<NamedTuning> tunings = Tunings();
  // An index outside the table, such as the -1 that main passes when no row is given, selects the
  // shipped full-set tuning.
  const SymbolTuning tuning =
      tuning_index >= 0 && tuning_index < static_cast<int>(tunings.size())
          ? tunings[static_cast<std::size_t>(tuning_index)].tuning
          : vord::platform::terminal::TuningFor(vord::platform::terminal::SymbolSet::kFull);
  const std::vector<int> picture = TerminalPicture(*host.last(), tuning);
  // A second screen serves as the canvas for the PNG writer. Text has already become pixels in
  // TerminalPicture, so everything is copied over as palette numbers.
  Screen out;
  out.SetGraphicsMode();
  for (int y = 0; y < kGraphicsHeight; ++y) {
    for (int x = 0; x < kGraphicsWidth; ++x) {
      out.SetPixel(x, y, picture[static_cast<std::size_t>(y * kGraphicsWidth + x)]);
    }
  }
  if (const vord::Status written = vord::platform::WritePng(out, path); !written) {
    std::cerr << "vord_terminal_picture: " << written.error() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit status is 2 for a wrong command line, 1 when a picture could not be made or written, and
  // 0 on success.
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (argc == 2 && mode == "fidelity") return MeasureFidelity();
  if (argc == 3 && mode == "picture") return Picture(argv[2], -1);
  if (argc == 4 && mode == "picture") return Picture(argv[2], std::atoi(argv[3]));
  std::cerr << "usage: vord_terminal_picture fidelity | picture OUT.png [TUNING_ROW]\n";
  return 2;
}
