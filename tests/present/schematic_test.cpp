#include "present/schematic.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "pc/console.h"
#include "pc/screen.h"
#include "present/schematic_steps.h"
#include "record/design_record.h"

namespace vord::present {
namespace {

using platform::kBlack;
using platform::kBlue;
using platform::kBrightWhite;

struct Variant {
  const char* name;
  float pnp;
  float swamped;
};

constexpr Variant kVariants[] = {
    {"NPN unswamped", 0, 0},
    {"NPN swamped", 0, 1},
    {"PNP unswamped", 1, 0},
    {"PNP swamped", 1, 1},
};

design::DesignRecord RecordFor(const Variant& variant) {
  design::DesignRecord record;
  record.pnp = variant.pnp;
  record.swamped = variant.swamped;
  return record;
}

// A screen and console driven by a host without keys.
struct Drawing {
  platform::Screen screen;
  platform::ScriptedHost host{std::vector<platform::Key>{}};
  platform::Console console{screen, host};
};

struct PixelCheck {
  When when;
  int x;
  int y;
  int colour;
};

// The points the drawing names: element ends, arrowhead, PNP mark, dots and
// terminals, and points that must stay background in the other variants.
constexpr PixelCheck kPixelChecks[] = {
    // Frame and its fill; outside it stays black.
    {When::kAlways, 1, 18, kBrightWhite},
    {When::kAlways, 638, 18, kBrightWhite},
    {When::kAlways, 1, 463, kBrightWhite},
    {When::kAlways, 638, 463, kBrightWhite},
    {When::kAlways, 2, 19, kBlue},
    {When::kAlways, 637, 462, kBlue},
    {When::kAlways, 600, 440, kBlue},
    // Values panel: outline, black inside on both sides of the divider.
    {When::kAlways, 8, 25, kBrightWhite},
    {When::kAlways, 165, 355, kBrightWhite},
    {When::kAlways, 9, 26, kBlack},
    {When::kAlways, 164, 354, kBlack},
    {When::kAlways, 30, 340, kBlack},
    {When::kAlways, 120, 340, kBlack},
    {When::kAlways, 7, 200, kBlue},
    {When::kAlways, 166, 200, kBlue},
    {When::kAlways, 60, 25, kBrightWhite},
    {When::kAlways, 60, 200, kBrightWhite},
    {When::kAlways, 60, 355, kBrightWhite},
    // Transistor body, base bar and base lead.
    {When::kAlways, 380, 175, kBrightWhite},
    {When::kAlways, 420, 175, kBrightWhite},
    {When::kAlways, 400, 155, kBrightWhite},
    {When::kAlways, 400, 195, kBrightWhite},
    {When::kAlways, 390, 165, kBrightWhite},
    {When::kAlways, 390, 185, kBrightWhite},
    {When::kAlways, 250, 175, kBrightWhite},
    // C1 and the input lead.
    {When::kAlways, 250, 165, kBrightWhite},
    {When::kAlways, 250, 185, kBrightWhite},
    {When::kAlways, 245, 165, kBrightWhite},
    {When::kAlways, 245, 185, kBrightWhite},
    {When::kAlways, 247, 175, kBlue},
    {When::kAlways, 195, 175, kBrightWhite},
    // R1: lead, zigzag swinging 5 pixels, lead to the supply.
    {When::kAlways, 300, 145, kBrightWhite},
    {When::kAlways, 305, 140, kBrightWhite},
    {When::kAlways, 295, 130, kBrightWhite},
    {When::kAlways, 300, 85, kBrightWhite},
    {When::kAlways, 300, 55, kBrightWhite},
    {When::kAlways, 296, 120, kBlue},
    // R2 and its ground.
    {When::kAlways, 300, 205, kBrightWhite},
    {When::kAlways, 305, 210, kBrightWhite},
    {When::kAlways, 300, 265, kBrightWhite},
    {When::kAlways, 300, 295, kBrightWhite},
    {When::kAlways, 290, 295, kBrightWhite},
    {When::kAlways, 310, 295, kBrightWhite},
    {When::kAlways, 293, 300, kBrightWhite},
    {When::kAlways, 307, 300, kBrightWhite},
    {When::kAlways, 296, 305, kBrightWhite},
    {When::kAlways, 304, 305, kBrightWhite},
    {When::kAlways, 289, 295, kBlue},
    {When::kAlways, 292, 300, kBlue},
    {When::kAlways, 305, 305, kBlue},
    // Collector, RC and the lead to the supply.
    {When::kAlways, 405, 155, kBrightWhite},
    {When::kAlways, 405, 125, kBrightWhite},
    {When::kAlways, 410, 120, kBrightWhite},
    {When::kAlways, 405, 65, kBrightWhite},
    {When::kAlways, 405, 36, kBrightWhite},
    // Output lead, C2, output lead.
    {When::kAlways, 404, 140, kBrightWhite},
    {When::kAlways, 454, 140, kBrightWhite},
    {When::kAlways, 455, 130, kBrightWhite},
    {When::kAlways, 455, 150, kBrightWhite},
    {When::kAlways, 460, 130, kBrightWhite},
    {When::kAlways, 460, 150, kBrightWhite},
    {When::kAlways, 457, 140, kBlue},
    {When::kAlways, 510, 140, kBrightWhite},
    // Emitter and the upper emitter resistor.
    {When::kAlways, 405, 195, kBrightWhite},
    {When::kAlways, 405, 225, kBrightWhite},
    {When::kAlways, 410, 230, kBrightWhite},
    {When::kAlways, 405, 285, kBrightWhite},
    {When::kAlways, 405, 315, kBrightWhite},
    // Terminals (radius 3) and junction dots (radius 2), outlines only.
    {When::kAlways, 189, 175, kBrightWhite},
    {When::kAlways, 192, 172, kBrightWhite},
    {When::kAlways, 192, 178, kBrightWhite},
    {When::kAlways, 192, 175, kBlue},
    {When::kAlways, 300, 48, kBrightWhite},
    {When::kAlways, 297, 51, kBrightWhite},
    {When::kAlways, 303, 51, kBrightWhite},
    {When::kAlways, 405, 30, kBrightWhite},
    {When::kAlways, 402, 33, kBrightWhite},
    {When::kAlways, 408, 33, kBrightWhite},
    {When::kAlways, 298, 175, kBrightWhite},
    {When::kAlways, 302, 175, kBrightWhite},
    {When::kAlways, 300, 177, kBrightWhite},
    {When::kAlways, 403, 140, kBrightWhite},
    {When::kAlways, 407, 140, kBrightWhite},
    {When::kAlways, 405, 142, kBrightWhite},
    {When::kAlways, 516, 140, kBrightWhite},
    {When::kAlways, 513, 137, kBrightWhite},
    {When::kAlways, 513, 143, kBrightWhite},
    {When::kAlways, 513, 140, kBlue},
    // The two supply terminals are not joined.
    {When::kAlways, 350, 33, kBlue},
    {When::kAlways, 350, 51, kBlue},
    // Unswamped: bypass branch from the dot at (405, 210), C3, grounds at 315.
    {When::kUnswamped, 464, 210, kBrightWhite},
    {When::kUnswamped, 464, 260, kBrightWhite},
    {When::kUnswamped, 403, 210, kBrightWhite},
    {When::kUnswamped, 407, 210, kBrightWhite},
    {When::kUnswamped, 405, 212, kBrightWhite},
    {When::kUnswamped, 455, 260, kBrightWhite},
    {When::kUnswamped, 475, 260, kBrightWhite},
    {When::kUnswamped, 455, 265, kBrightWhite},
    {When::kUnswamped, 475, 265, kBrightWhite},
    {When::kUnswamped, 464, 263, kBlue},
    {When::kUnswamped, 465, 314, kBrightWhite},
    {When::kUnswamped, 455, 315, kBrightWhite},
    {When::kUnswamped, 475, 315, kBrightWhite},
    {When::kUnswamped, 458, 320, kBrightWhite},
    {When::kUnswamped, 472, 320, kBrightWhite},
    {When::kUnswamped, 461, 325, kBrightWhite},
    {When::kUnswamped, 469, 325, kBrightWhite},
    {When::kUnswamped, 395, 315, kBrightWhite},
    {When::kUnswamped, 415, 315, kBrightWhite},
    {When::kUnswamped, 398, 320, kBrightWhite},
    {When::kUnswamped, 412, 320, kBrightWhite},
    {When::kUnswamped, 401, 325, kBrightWhite},
    {When::kUnswamped, 409, 325, kBrightWhite},
    {When::kUnswamped, 405, 330, kBlue},
    {When::kUnswamped, 430, 305, kBlue},
    {When::kUnswamped, 403, 305, kBlue},
    {When::kUnswamped, 405, 400, kBlue},
    // Swamped: dot at (405, 305), bypass across RE only, RE down to 415.
    {When::kSwamped, 403, 305, kBrightWhite},
    {When::kSwamped, 407, 305, kBrightWhite},
    {When::kSwamped, 464, 305, kBrightWhite},
    {When::kSwamped, 464, 355, kBrightWhite},
    {When::kSwamped, 455, 355, kBrightWhite},
    {When::kSwamped, 475, 355, kBrightWhite},
    {When::kSwamped, 455, 360, kBrightWhite},
    {When::kSwamped, 475, 360, kBrightWhite},
    {When::kSwamped, 465, 415, kBrightWhite},
    {When::kSwamped, 455, 415, kBrightWhite},
    {When::kSwamped, 475, 415, kBrightWhite},
    {When::kSwamped, 461, 425, kBrightWhite},
    {When::kSwamped, 469, 425, kBrightWhite},
    {When::kSwamped, 405, 325, kBrightWhite},
    {When::kSwamped, 410, 330, kBrightWhite},
    {When::kSwamped, 405, 385, kBrightWhite},
    {When::kSwamped, 405, 415, kBrightWhite},
    {When::kSwamped, 395, 415, kBrightWhite},
    {When::kSwamped, 415, 415, kBrightWhite},
    {When::kSwamped, 398, 420, kBrightWhite},
    {When::kSwamped, 412, 420, kBrightWhite},
    {When::kSwamped, 401, 425, kBrightWhite},
    {When::kSwamped, 409, 425, kBrightWhite},
    {When::kSwamped, 403, 210, kBlue},
    {When::kSwamped, 430, 210, kBlue},
    {When::kSwamped, 464, 240, kBlue},
    {When::kSwamped, 395, 315, kBlue},
    {When::kSwamped, 415, 315, kBlue},
    // PNP: the short stroke at the base end of the emitter line, no arrowhead.
    {When::kPnp, 391, 180, kBrightWhite},
    {When::kPnp, 394, 180, kBrightWhite},
    {When::kPnp, 395, 180, kBlue},
    {When::kPnp, 405, 190, kBlue},
    {When::kPnp, 404, 193, kBlue},
    {When::kPnp, 404, 192, kBlue},
    {When::kPnp, 403, 194, kBlue},
    {When::kPnp, 402, 194, kBlue},
    // NPN: the arrowhead's strokes and single pixels, no PNP mark.
    {When::kNpn, 405, 190, kBrightWhite},
    {When::kNpn, 405, 192, kBrightWhite},
    {When::kNpn, 401, 195, kBrightWhite},
    {When::kNpn, 404, 193, kBrightWhite},
    {When::kNpn, 404, 192, kBrightWhite},
    {When::kNpn, 403, 194, kBrightWhite},
    {When::kNpn, 402, 194, kBrightWhite},
    {When::kNpn, 393, 180, kBlue},
    {When::kNpn, 394, 180, kBlue},
};

TEST(SchematicTest, NamedPixelsInEveryVariant) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.name);
    const design::DesignRecord record = RecordFor(variant);
    Drawing drawing;
    DrawSchematic(drawing.console, record);
    ASSERT_EQ(drawing.screen.mode(), platform::ScreenMode::kGraphics);
    for (const PixelCheck& check : kPixelChecks) {
      if (!Applies(check.when, record)) continue;
      EXPECT_EQ(drawing.screen.PixelAt(check.x, check.y), check.colour)
          << "at (" << check.x << ", " << check.y << ")";
    }
  }
}

TEST(SchematicTest, NothingOutsideTheFrame) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.name);
    Drawing drawing;
    DrawSchematic(drawing.console, RecordFor(variant));
    int lit_outside = 0;
    for (int y = 0; y < platform::kGraphicsHeight; ++y) {
      for (int x = 0; x < platform::kGraphicsWidth; ++x) {
        const bool outside = x == 0 || x == 639 || y < 18 || y > 463;
        if (outside && drawing.screen.PixelAt(x, y) != kBlack) ++lit_outside;
      }
    }
    EXPECT_EQ(lit_outside, 0);
  }
}

// The labels a variant writes, with the cells they cover.
std::vector<Label> LabelsOf(const design::DesignRecord& record) {
  std::vector<Label> labels;
  for (const SchematicStep& step : SchematicSteps()) {
    if (const auto* label = std::get_if<Label>(&step.shape); label && Applies(step.when, record)) {
      labels.push_back(*label);
    }
  }
  return labels;
}

TEST(SchematicTest, LabelsStandAtTheirCells) {
  struct Expected {
    When when;
    int row;
    int column;
    std::string text;
  };
  const Expected expected[] = {
      {When::kAlways, 6, 53, "RC"},     {When::kUnswamped, 16, 53, "RE"},
      {When::kUnswamped, 17, 62, "C3"}, {When::kSwamped, 16, 53, "RES"},
      {When::kSwamped, 23, 53, "RE"},   {When::kSwamped, 23, 61, "C3"},
      {When::kAlways, 10, 47, "Q1"},    {When::kAlways, 11, 58, "C2"},
      {When::kAlways, 9, 66, "Out"},    {When::kPnp, 3, 53, "-Vcc"},
      {When::kPnp, 3, 36, "-Vcc"},      {When::kNpn, 3, 53, "+Vcc"},
      {When::kNpn, 3, 36, "+Vcc"},      {When::kAlways, 7, 40, "R1"},
      {When::kAlways, 15, 40, "R2"},    {When::kAlways, 11, 22, "In"},
      {When::kAlways, 10, 31, "C1"},
  };
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.name);
    const design::DesignRecord record = RecordFor(variant);
    Drawing drawing;
    DrawSchematic(drawing.console, record);
    for (const Expected& label : expected) {
      if (!Applies(label.when, record)) continue;
      for (std::size_t i = 0; i < label.text.size(); ++i) {
        const platform::GraphicsTextCell& cell =
            drawing.screen.GraphicsCellAt(label.row, label.column + static_cast<int>(i));
        EXPECT_TRUE(cell.is_text) << label.text << " at row " << label.row;
        EXPECT_EQ(cell.character, label.text[i]) << label.text << " at row " << label.row;
        EXPECT_EQ(cell.foreground, kBrightWhite) << label.text << " at row " << label.row;
      }
    }
    // The row holds exactly the variant's labels.
    const std::string supply = variant.pnp == 1 ? "-Vcc" : "+Vcc";
    EXPECT_EQ(drawing.screen.RowText(3),
              std::string(35, ' ') + supply + std::string(13, ' ') + supply + std::string(24, ' '));
  }
}

bool InLabelCell(const std::vector<Label>& labels, int x, int y) {
  const int row = y / platform::kGlyphHeight + 1;
  const int column = x / platform::kGlyphWidth + 1;
  for (const Label& label : labels) {
    if (row == label.row && column >= label.column &&
        column < label.column + static_cast<int>(label.text.size())) {
      return true;
    }
  }
  return false;
}

TEST(SchematicTest, NoLabelCoversAnyLineOrCircle) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.name);
    const design::DesignRecord record = RecordFor(variant);
    const std::vector<Label> labels = LabelsOf(record);

    // The drawing without its labels: every label cell is plain blue there.
    Drawing bare;
    bare.console.SetGraphicsMode();
    bare.console.SetColour(kDrawingColour);
    for (const SchematicStep& step : SchematicSteps()) {
      if (!std::holds_alternative<Label>(step.shape) && Applies(step.when, record)) {
        DrawShape(bare.console, step.shape);
      }
    }
    Drawing full;
    DrawSchematic(full.console, record);

    int covered = 0;
    int differing = 0;
    for (int y = 0; y < platform::kGraphicsHeight; ++y) {
      for (int x = 0; x < platform::kGraphicsWidth; ++x) {
        if (InLabelCell(labels, x, y)) {
          if (bare.screen.PixelAt(x, y) != kBlue) ++covered;
        } else if (bare.screen.PixelAt(x, y) != full.screen.PixelAt(x, y)) {
          ++differing;
        }
      }
    }
    EXPECT_EQ(covered, 0) << "label cells over drawn pixels";
    EXPECT_EQ(differing, 0) << "pixels outside the label cells that the labels changed";
  }
}

TEST(SchematicTest, RestartPendingLeavesTheTextScreenUntouched) {
  design::DesignRecord record = RecordFor(kVariants[3]);
  record.restart = design::kRestartPending;
  Drawing drawing;
  drawing.console.SetTextMode();
  const std::uint64_t generation = drawing.screen.generation();
  DrawSchematic(drawing.console, record);
  EXPECT_EQ(drawing.screen.mode(), platform::ScreenMode::kText);
  EXPECT_EQ(drawing.screen.generation(), generation);
}

TEST(SchematicTest, DrawingAndTextColourStayBrightWhite) {
  Drawing drawing;
  DrawSchematic(drawing.console, RecordFor(kVariants[0]));
  EXPECT_EQ(drawing.screen.foreground(), kBrightWhite);
}

}  // namespace
}  // namespace vord::present
