// The results panel as data: every text the panel writes, where, and in which
// order, for one finished design. ShowResults writes these; the batch tool
// reads the value texts without a screen.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "record/design_record.h"

namespace vord::present {

inline constexpr int kLabelColumn = 3;
inline constexpr int kQuestionRow = 28;
inline constexpr int kQuestionColumn = 25;
inline constexpr const char* kQuestion = "Do you wish to do another Y/N";
inline constexpr const char* kPanelHeader =
    "             VORD - COMMON EMITTER VOLTAGE DIVIDER BIASED AMPLIFIER             ";

// One write: `cp437` placed at `row`, `column` (from 1) of the 80 x 30 grid.
struct PanelText {
  int row = 0;
  int column = 0;
  std::string cp437;
};

// The emitter resistor the panel's RE line shows: REq after a centring, REb
// when swamped, else RE.
float EmitterShown(const design::DesignRecord& record);

// Every write of the panel in the order written: the header at row 1, column
// 1; for each line shown, its label at column 3, its value text at the value
// column, and "Vdc" or "volts" where they stand at their own column; last the
// question at row 28, column 25.
std::vector<PanelText> PanelLines(const design::DesignRecord& record);

// For each line shown, top row first: its label ("RES", "R1", ..., "Vcc" or
// "-Vcc", ..., "Zout") and, in UTF-8, the row's characters from the value
// column to the last character written on the row, unwritten cells as blanks.
std::vector<std::pair<std::string, std::string>> PanelValueTexts(
    const design::DesignRecord& record);

}  // namespace vord::present
