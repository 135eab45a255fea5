/*
 * Plays the schematic's step table onto the console in table order, leaving out the steps that do
 * not apply to the record.
 */
#include "present/schematic.h"

#include "present/schematic_steps.h"

namespace vord::present {

void DrawSchematic(platform::Console& console, const design::DesignRecord& record) {
  if (design::RestartPending(record)) return;

  console.SetGraphicsMode();
  // Set before the first step because turtle moves and labels are drawn without a colour argument.
  console.SetColour(kDrawingColour);
  for (const SchematicStep& step : SchematicSteps()) {
    if (Applies(step.when, record)) DrawShape(console, step.shape);
  }
}

}  // namespace vord::present
