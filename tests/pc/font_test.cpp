// The 8 x 16 code page 437 glyph table built from the font file.
#include "pc/font.h"

#include <gtest/gtest.h>

#include <set>
#include <type_traits>
#include <vector>

namespace vord::platform {
namespace {

// The table is flat, one byte per pixel row, so the glyph for a code starts at code * 16: 'A' (65)
// begins at byte 1040. The order test below slices the array on that layout.
static_assert(std::extent_v<decltype(kFont8x16)> == 256 * 16, "256 glyphs of 16 rows");

// The highest bit of a row byte is the leftmost pixel: with a width of 8, x = 0 shifts by 7 and x
// = 7 by 0. x must stay within 0 to kGlyphWidth - 1, or the shift count goes out of range.
bool Ink(std::uint8_t character, int x, int y) {
  return ((GlyphRow(character, y) >> (kGlyphWidth - 1 - x)) & 1) != 0;
}

bool Blank(std::uint8_t character) {
  for (int y = 0; y < kGlyphHeight; ++y) {
    if (GlyphRow(character, y) != 0) return false;
  }
  return true;
}

// The rows with ink in column x, or the columns with ink in row y.
std::vector<int> InkRowsAtColumn(std::uint8_t character, int x) {
  // Rows are gathered in ascending order, so two results compare equal exactly when the same rows
  // have ink. An empty result means that the column has none.
  std::vector<int> rows;
  for (int y = 0; y < kGlyphHeight; ++y) {
    if (Ink(character, x, y)) rows.push_back(y);
  }
  return rows;
}
std::vector<int> InkColumnsAtRow(std::uint8_t character, int y) {
  std::vector<int> columns;
  for (int x = 0; x < kGlyphWidth; ++x) {
    if (Ink(character, x, y)) columns.push_back(x);
  }
  return columns;
}

constexpr std::uint8_t kTopLeft = 201;      // ╔
constexpr std::uint8_t kTopRight = 187;     // ╗
constexpr std::uint8_t kVertical = 186;     // ║
constexpr std::uint8_t kBottomLeft = 200;   // ╚
constexpr std::uint8_t kBottomRight = 188;  // ╝
constexpr std::uint8_t kHorizontal = 205;   // ═

TEST(Font, OnlyTheBlankCodesAreBlank) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int code = 0; code < kFontGlyphs; ++code) {
    const bool blank_code = code == 0 || code == 32 || code == 255;
    EXPECT_EQ(Blank(static_cast<std::uint8_t>(code)), blank_code) << code;
  }
}

// The block characters have shapes that follow from their definition, so they pin the table's
// order without a copy of the font. The left half block is 0xF0 because the high four bits are
// columns 0 to 3.
TEST(Font, GlyphsAreInCodePage437Order) {
  for (int y = 0; y < kGlyphHeight; ++y) EXPECT_EQ(GlyphRow(219, y), 0xFF) << y;  // full block
  for (int y = 0; y < kGlyphHeight / 2; ++y) {                                    // lower half
    EXPECT_EQ(GlyphRow(220, y), 0x00) << y;
    EXPECT_EQ(GlyphRow(220, y + kGlyphHeight / 2), 0xFF) << y;
  }
  for (int y = 0; y < kGlyphHeight; ++y) {  // left half block
    EXPECT_EQ(GlyphRow(221, y), 0xF0) << y;
  }
  // A set drops duplicates, so two codes sharing one 16-byte glyph would make it smaller than the
  // 94 codes from 33 to 126.
  std::set<std::vector<std::uint8_t>> ascii;
  for (int code = 33; code < 127; ++code) {
    ascii.insert(std::vector<std::uint8_t>(kFont8x16 + code * kGlyphHeight,
                                           kFont8x16 + (code + 1) * kGlyphHeight));
  }
  EXPECT_EQ(ascii.size(), 94U) << "printable ASCII glyphs are all different";
  EXPECT_NE(InkRowsAtColumn(234, 1), InkRowsAtColumn(234, 0));  // Omega has a body
}

TEST(Font, DoubleLineBoxGlyphsMeetTheCellEdges) {
  constexpr int kRight = kGlyphWidth - 1;
  constexpr int kBottom = kGlyphHeight - 1;
  // Each case lists the cell edges that the glyph's lines must reach and, by the false flags,
  // those they must stay clear of. The top left corner runs down and to the right, so only bottom
  // and right are set.
  struct {
    std::uint8_t character;
    bool top, bottom, left, right;
  } const kCases[] = {
      {kTopLeft, false, true, false, true},     {kTopRight, false, true, true, false},
      {kVertical, true, true, false, false},    {kBottomLeft, true, false, false, true},
      {kBottomRight, true, false, true, false}, {kHorizontal, false, false, true, true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(!InkColumnsAtRow(c.character, 0).empty(), c.top) << int{c.character};
    EXPECT_EQ(!InkColumnsAtRow(c.character, kBottom).empty(), c.bottom) << int{c.character};
    EXPECT_EQ(!InkRowsAtColumn(c.character, 0).empty(), c.left) << int{c.character};
    EXPECT_EQ(!InkRowsAtColumn(c.character, kRight).empty(), c.right) << int{c.character};
  }

  // Side by side and stacked, the double lines run on without a step.
  const std::vector<int> horizontal_rows = InkRowsAtColumn(kHorizontal, 0);
  // The left edge of the horizontal line is the reference. Every corner must have ink in the same
  // two rows on the side where it joins the line, or the frame would show a break.
  EXPECT_EQ(horizontal_rows.size(), 2U);
  EXPECT_EQ(InkRowsAtColumn(kHorizontal, kRight), horizontal_rows);
  EXPECT_EQ(InkRowsAtColumn(kTopLeft, kRight), horizontal_rows);
  EXPECT_EQ(InkRowsAtColumn(kTopRight, 0), horizontal_rows);
  EXPECT_EQ(InkRowsAtColumn(kBottomLeft, kRight), horizontal_rows);
  EXPECT_EQ(InkRowsAtColumn(kBottomRight, 0), horizontal_rows);

  const std::vector<int> vertical_columns = InkColumnsAtRow(kVertical, 0);
  EXPECT_EQ(vertical_columns.size(), 2U);
  EXPECT_EQ(InkColumnsAtRow(kVertical, kBottom), vertical_columns);
  EXPECT_EQ(InkColumnsAtRow(kTopLeft, kBottom), vertical_columns);
  EXPECT_EQ(InkColumnsAtRow(kTopRight, kBottom), vertical_columns);
  EXPECT_EQ(InkColumnsAtRow(kBottomLeft, 0), vertical_columns);
  EXPECT_EQ(InkColumnsAtRow(kBottomRight, 0), vertical_columns);
}

}  // namespace
}  // namespace vord::platform
