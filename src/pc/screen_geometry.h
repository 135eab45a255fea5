// The emulated PC screen's fixed geometry and palette.
#pragma once

#include <array>
#include <cstdint>

namespace vord::platform {

// Text mode: 80 x 25 cells; rows 1-24 scroll, row 25 never does.
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

// Graphics mode: 640 x 480 pixels of palette indices, an 80 x 30 text grid of
// 8 x 16 cells; the cell at row r, column c covers x = 8(c - 1) .. 8c - 1 and
// y = 16(r - 1) .. 16r - 1.
inline constexpr int kGraphicsWidth = 640;
inline constexpr int kGraphicsHeight = 480;
inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;
inline constexpr int kGraphicsColumns = kGraphicsWidth / kGlyphWidth;  // 80
inline constexpr int kGraphicsRows = kGraphicsHeight / kGlyphHeight;   // 30

// Palette numbers used by name.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kCyan = 3;
inline constexpr int kWhite = 7;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightRed = 12;
inline constexpr int kYellow = 14;
inline constexpr int kBrightWhite = 15;

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

// The squared distance of two colours in RGB space, the measure every
// nearest-colour search uses.
constexpr int SquaredDistance(Rgb a, Rgb b) {
  const int dr = int{a.r} - int{b.r};
  const int dg = int{a.g} - int{b.g};
  const int db = int{a.b} - int{b.b};
  return dr * dr + dg * dg + db * db;
}

// The standard VGA palette of 16 colours, by palette number.
inline constexpr std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00},  // 0 black
    {0x00, 0x00, 0xAA},  // 1 blue
    {0x00, 0xAA, 0x00},  // 2 green
    {0x00, 0xAA, 0xAA},  // 3 cyan
    {0xAA, 0x00, 0x00},  // 4 red
    {0xAA, 0x00, 0xAA},  // 5 magenta
    {0xAA, 0x55, 0x00},  // 6 brown
    {0xAA, 0xAA, 0xAA},  // 7 white (light grey)
    {0x55, 0x55, 0x55},  // 8 dark grey
    {0x55, 0x55, 0xFF},  // 9 bright blue
    {0x55, 0xFF, 0x55},  // 10 bright green
    {0x55, 0xFF, 0xFF},  // 11 bright cyan
    {0xFF, 0x55, 0x55},  // 12 bright red
    {0xFF, 0x55, 0xFF},  // 13 bright magenta
    {0xFF, 0xFF, 0x55},  // 14 yellow
    {0xFF, 0xFF, 0xFF},  // 15 bright white
}};

}  // namespace vord::platform
