/*
 * Pins down the geometry of the prompt table: where the panel text, the answer fields and the
 * cursors lie. The tests walk AllPrompts() in order. The second one checks that this order follows
 * the Prompt values, which the plain list of cursor positions in the third relies on.
 */
#include "entry/prompt_table.h"

#include <gtest/gtest.h>

#include <string>

namespace vord::entry {
namespace {

TEST(PromptTable, FieldsStartTwoColumnsAfterThePromptText) {
  for (const PromptLayout& layout : AllPrompts()) {
    SCOPED_TRACE(static_cast<int>(layout.prompt));
    const PanelLine* prompt_line = nullptr;
    for (const PanelLine& line : layout.panel_lines()) {
      if (line.row == layout.prompt_row) prompt_line = &line;
    }
    ASSERT_NE(prompt_line, nullptr);
    const int last_column = kPanelColumn + static_cast<int>(prompt_line->text.size()) - 1;
    // One blank column is left between them: a text ending in column 61 puts the field at 63.
    EXPECT_EQ(layout.field_column, last_column + 2);
    EXPECT_EQ(layout.field_row, layout.prompt_row);
    EXPECT_LE(layout.field_column + layout.field_width - 1, kPanelColumn + kPanelWidth - 1);
  }
}

TEST(PromptTable, PanelRowsRunThreeToNineteenWithoutGapsInOrder) {
  int next_row = 3;
  int index = 0;
  for (const PromptLayout& layout : AllPrompts()) {
    EXPECT_EQ(static_cast<int>(layout.prompt), index++);
    EXPECT_EQ(&LayoutOf(layout.prompt), &layout);
    for (const PanelLine& line : layout.panel_lines()) {
      EXPECT_EQ(line.row, next_row++);
      EXPECT_LE(static_cast<int>(line.text.size()), kPanelWidth);
    }
  }
  // One past the last row, 19, so there are 19 - 3 + 1 = 17 panel lines in total.
  EXPECT_EQ(next_row, 20);
}

TEST(PromptTable, CursorsStandOneColumnInsideTheField) {
  const int cursors[][2] = {{4, 46}, {7, 26}, {9, 64}, {12, 64}, {14, 41}, {17, 44}};
  int index = 0;
  for (const PromptLayout& layout : AllPrompts()) {
    EXPECT_EQ(layout.cursor_row(), cursors[index][0]);
    EXPECT_EQ(layout.cursor_column(), cursors[index][1]);
    ++index;
  }
}

}  // namespace
}  // namespace vord::entry
