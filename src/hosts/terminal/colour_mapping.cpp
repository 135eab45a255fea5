/*
 * Translates PC palette numbers into colour numbers for terminals of different depths.
 * ColourDepthFor classifies the terminal, and ForegroundFor and BackgroundFor use that depth to
 * choose a packed RGB number, the nearest of the 256 colours or an ANSI number. PC numbers outside
 * 0 to 15 are clamped before they index a table.
 */
#include "hosts/terminal/colour_mapping.h"

#include <array>

namespace vord::platform::terminal {
namespace {

// The six levels of each axis of the xterm colour cube.
constexpr std::array<int, 6> kCubeLevels = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
constexpr int kCubeStart = 16;
constexpr int kGreyStart = 232;
constexpr int kGreySteps = 24;

// ANSI colour by PC palette number.
constexpr std::array<int, 16> kAnsiForPc = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

int ClampPc(int pc) {
  return pc < 0 ? 0 : (pc > 15 ? 15 : pc);
}

}  // namespace

ColourDepth ColourDepthFor(int colours, bool direct) {
  // Tested from the richest depth down; a direct terminal with too few colours falls through to
  // the indexed depths.
  if (direct && colours >= 0x1000000) return ColourDepth::kDirect;
  if (colours >= 256) return ColourDepth::kIndexed256;
  if (colours >= 16) return ColourDepth::kAnsi16;
  if (colours >= 8) return ColourDepth::kAnsi8;
  return ColourDepth::kNone;
}

int DirectColourNumber(Rgb colour) {
  const int packed = (colour.r << 16) | (colour.g << 8) | colour.b;
  // Direct-colour terminals commonly keep numbers 0 to 7 for the ANSI colours, so black is sent as
  // the almost black 0x010101.
  return packed < 8 ? 0x010101 : packed;
}

Rgb Xterm256Colour(int index) {
  if (index >= kGreyStart) {
    // The grey ramp runs from 8 at index 232 to 238 at index 255, so the level fits a byte.
    const auto level = static_cast<std::uint8_t>(8 + 10 * (index - kGreyStart));
    return Rgb{level, level, level};
  }
  // The cube number is 36 * red + 6 * green + blue. Index 208 gives 192, so levels 5, 2 and 0: FF,
  // 87, 00. Indexes below 16 are read as the cube's first entry, black.
  const int cube = index < kCubeStart ? 0 : index - kCubeStart;
  return Rgb{static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(cube / 36)]),
             static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(cube / 6 % 6)]),
             static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(cube % 6)])};
}

int Nearest256(Rgb colour) {
  // The search skips colours 0 to 15, which terminals let users redefine. On a tie the lower index
  // stays.
  int best = kCubeStart;
  int best_distance = SquaredDistance(colour, Xterm256Colour(best));
  for (int index = kCubeStart + 1; index < kGreyStart + kGreySteps; ++index) {
    const int distance = SquaredDistance(colour, Xterm256Colour(index));
    if (distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  return best;
}

int AnsiForPc(int pc) {
  // PC and ANSI numbers swap the red and blue bits: PC 1 becomes 4, and PC 12 becomes 9.
  return kAnsiForPc[static_cast<std::size_t>(ClampPc(pc))];
}

TerminalColour ForegroundFor(ColourDepth depth, int pc) {
  const int index = ClampPc(pc);
  switch (depth) {
    case ColourDepth::kDirect:
      return {DirectColourNumber(kPalette[static_cast<std::size_t>(index)]), false};
    case ColourDepth::kIndexed256: {
      // Looked up for every cell of every frame: the 16 entries once.
      static const std::array<int, 16> kNearest = [] {
        std::array<int, 16> nearest{};
        for (std::size_t i = 0; i < nearest.size(); ++i) nearest[i] = Nearest256(kPalette[i]);
        return nearest;
      }();
      return {kNearest[static_cast<std::size_t>(index)], false};
    }
    case ColourDepth::kAnsi16:
      return {AnsiForPc(index), false};
    case ColourDepth::kAnsi8:
      // Eight colours have no bright half, so bold stands in for it: PC 12 maps to 9, sent as 1
      // with bold.
      return {AnsiForPc(index) & 7, index >= 8};
    case ColourDepth::kNone:
      break;
  }
  return {};
}

TerminalColour BackgroundFor(ColourDepth depth, int pc) {
  TerminalColour colour = ForegroundFor(depth, pc);
  // Bold would change the cell's text, so a bright background loses it and shows as its dark
  // counterpart on eight colours.
  colour.bold = false;
  if (depth == ColourDepth::kAnsi8) colour.number = AnsiForPc(ClampPc(pc) & 7);
  return colour;
}

}  // namespace vord::platform::terminal
