/*
 * Paints the opening screen once, then waits until a line is entered. ShowTitleScreen picks a
 * colour pair before each group of prints, so moving a print across a SetColours call changes its
 * colours. DrawBoxes and DrawShadow choose no colours themselves and use the pair set just before
 * them. The frames leave their interiors untouched; the text rows fill those, padded to the full
 * inner width.
 */
#include "control/title_screen.h"

#include <array>
#include <string>

#include "pc/screen_geometry.h"
#include "pc/text_layout.h"

namespace vord::control {
namespace {

using platform::Centre;
using platform::PadRight;

// Code page 437 double-line box characters.
constexpr char kTopLeft = '\xC9';      // 201
constexpr char kTopRight = '\xBB';     // 187
constexpr char kVertical = '\xBA';     // 186
constexpr char kBottomLeft = '\xC8';   // 200
constexpr char kBottomRight = '\xBC';  // 188
constexpr char kHorizontal = '\xCD';   // 205

constexpr int kBoxLeft = 20;  // frame column of both boxes
constexpr int kBoxRight = 62;
// The frame columns are left out: 62 - 20 - 1 = 41. Moving a side means changing this width and
// the literal column 21 of the text rows too.
constexpr int kInnerWidth = 41;  // columns 21 to 61

struct Box {
  int top_row;
  int bottom_row;
};
// Both rows of a pair are frame rows. The first box leaves rows 6 and 7 for text, the second rows
// 10 to 17, which kDescription fills exactly.
constexpr std::array<Box, 2> kBoxes = {{{5, 8}, {9, 18}}};

struct DescriptionLine {
  int row;
  const char* text;
};
constexpr std::array<DescriptionLine, 8> kDescription = {{
    {10, "      The following program computes the"},
    {11, " values of the components required to"},
    {12, " build a class A common emitter amplifier"},
    {13, " with a stiff voltage divider bias using"},
    {14, " a single supply rail.  This program"},
    {15, " designs with the small  or intermediate"},
    {16, " signal amplifier in mind. It will only"},
    {17, " compute for input signals up to 1 volt."},
}};

void DrawBoxes(platform::Console& console) {
  const std::string rule(kInnerWidth, kHorizontal);
  for (const Box& box : kBoxes) {
    console.PrintAt(box.top_row, kBoxLeft, std::string(1, kTopLeft) + rule + kTopRight);
    for (int row = box.top_row + 1; row < box.bottom_row; ++row) {
      console.PrintAt(row, kBoxLeft, std::string(1, kVertical));
      console.PrintAt(row, kBoxRight, std::string(1, kVertical));
    }
    console.PrintAt(box.bottom_row, kBoxLeft, std::string(1, kBottomLeft) + rule + kBottomRight);
  }
}

// Black on black, one row down and two columns right of the boxes.
void DrawShadow(platform::Console& console) {
  for (int row = 6; row <= 18; ++row) console.PrintAt(row, kBoxRight + 1, "  ");
  // Columns 22 to 64, so the strip ends under the two columns drawn at 63 and the corner closes.
  console.PrintAt(19, kBoxLeft + 2, std::string(43, ' '));
}

}  // namespace

void ShowTitleScreen(platform::Console& console) {
  using namespace platform;
  console.SetColours(kBrightWhite, kCyan);
  console.Clear();

  console.SetColours(kBrightWhite, kBlue);
  console.PrintAt(2, 1, Centre("VORD", kTextColumns));
  console.PrintAt(6, 21, PadRight("        COMMON EMITTER AMPLIFIER", kInnerWidth));
  // The upper box's second row is painted blue like the subtitle row above it.
  console.PrintAt(7, 21, std::string(kInnerWidth, ' '));

  console.SetColours(kYellow, kBlue);
  DrawBoxes(console);

  console.SetColours(kBlack, kBlack);
  DrawShadow(console);

  console.SetColours(kBrightWhite, kBlue);
  for (const DescriptionLine& line : kDescription) {
    console.PrintAt(line.row, 21, PadRight(line.text, kInnerWidth));
  }
  console.PrintAt(25, 1,
                  PadRight("                            Press <ENTER> to continue.", kTextColumns));

  console.Locate(25, 55);
  // The entered text is dropped; only the end of the line matters.
  console.LineInput();
}

}  // namespace vord::control
