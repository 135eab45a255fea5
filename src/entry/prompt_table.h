// The six prompts of the parameter form as data: the panel lines each one
// draws, its input field and where the cursor waits.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace vord::entry {

// The form's prompts in the order they are asked.
enum class Prompt { kPolarity, kSupply, kFrequency, kInput, kLoad, kTolerance };

// Every panel line starts at this column and is padded with blanks to this
// width, so each covers columns 8 to 72 of its row.
inline constexpr int kPanelColumn = 8;
inline constexpr int kPanelWidth = 65;

// One panel line; an empty text is a blank line.
struct PanelLine {
  int row = 0;
  std::string_view text;
};

// Where one prompt draws. `lines` holds `line_count` lines in drawing order;
// the first line that carries text is the prompt line. The field is
// `field_width` blanks from (`field_row`, `field_column`); the cursor waits
// one column inside it.
struct PromptLayout {
  Prompt prompt = Prompt::kPolarity;
  std::array<PanelLine, 4> lines{};
  int line_count = 0;
  int prompt_row = 0;
  int field_row = 0;
  int field_column = 0;
  int field_width = 0;

  [[nodiscard]] std::span<const PanelLine> panel_lines() const {
    return std::span<const PanelLine>(lines).first(static_cast<std::size_t>(line_count));
  }
  [[nodiscard]] int cursor_row() const { return field_row; }
  [[nodiscard]] int cursor_column() const { return field_column + 1; }
};

// All six prompts, in the order they are asked.
std::span<const PromptLayout> AllPrompts();

// The layout of one prompt.
const PromptLayout& LayoutOf(Prompt prompt);

}  // namespace vord::entry
