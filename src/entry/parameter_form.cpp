// The parameter form: six prompts asked in order on a cyan screen, each
// answer tested for S and Q, then turned into a polarity or a stored number
// and checked by the prompt's rules until it is accepted.
#include "entry/parameter_form.h"

#include <string>
#include <string_view>
#include <vector>

#include "design/transistor.h"
#include "entry/prompt_fields.h"
#include "entry/prompt_table.h"
#include "entry/single_value.h"
#include "entry/validation_rules.h"
#include "pc/screen_geometry.h"
#include "pc/text_layout.h"

namespace vord::entry {
namespace {

using platform::kBlack;
using platform::kBlue;
using platform::kBrightWhite;
using platform::kCyan;
using platform::kWhite;

constexpr int kHeaderRow = 2;
constexpr int kFooterRow = 25;
constexpr std::string_view kHeader =
    "             VORD - COMMON EMITTER VOLTAGE DIVIDER BIASED AMPLIFIER             ";
constexpr std::string_view kFooter =
    "   Provide the required parameters then <ENTER>; <Q> to QUIT;  <S> START OVER   ";

// `text` followed by blanks up to `width` columns.
std::string Padded(std::string_view text, int width) {
  return platform::PadRight(text, static_cast<std::size_t>(width));
}

// The text screen's cells, row by row.
std::vector<platform::TextCell> TextCells(const platform::Screen& screen) {
  std::vector<platform::TextCell> cells;
  cells.reserve(static_cast<std::size_t>(platform::kTextRows * platform::kTextColumns));
  for (int row = 1; row <= platform::kTextRows; ++row) {
    for (int column = 1; column <= platform::kTextColumns; ++column) {
      cells.push_back(screen.CellAt(row, column));
    }
  }
  return cells;
}

// Reads one line at the cursor. An echo that ran past the end of its row (a
// paste far longer than any answer) is taken back once the line ends: every
// cell it changed on the rows it ran into, and right of the panel on its own
// row, shows again what stood there, so no stray character stays beside the
// next prompt. An echo that stays on its row is left as it is.
std::string ReadLine(platform::Console& console, std::string_view prompt = {}) {
  const std::vector<platform::TextCell> before = TextCells(console.screen());
  const int start_row = console.screen().cursor_row();
  std::string line = console.LineInput(prompt);
  const std::vector<platform::TextCell> after = TextCells(console.screen());
  bool ran_over = false;
  for (std::size_t i = 0; i < after.size() && !ran_over; ++i) {
    ran_over =
        after[i] != before[i] && static_cast<int>(i) / platform::kTextColumns + 1 != start_row;
  }
  if (!ran_over) return line;
  constexpr int kPanelEnd = kPanelColumn + kPanelWidth - 1;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const int row = static_cast<int>(i) / platform::kTextColumns + 1;
    const int column = static_cast<int>(i) % platform::kTextColumns + 1;
    if (after[i] == before[i] || (row == start_row && column <= kPanelEnd)) continue;
    console.RestoreCell(row, column, before[i]);
  }
  return line;
}

void DrawFrame(platform::Console& console) {
  console.SetTextMode();
  console.SetColours(kBrightWhite, kCyan);
  console.Clear();
  console.SetColours(kBrightWhite, kBlue);
  console.PrintAt(kHeaderRow, 1, kHeader);
  console.PrintAt(kFooterRow, 1, kFooter);
}

// Draws the prompt's panel lines and empty field, then reads one answer with
// the cursor one column inside the field. Colours are black on white again
// afterwards, except after the tolerance answer.
std::string Ask(platform::Console& console, const PromptLayout& layout) {
  console.SetColours(kBlack, kWhite);
  for (const PanelLine& line : layout.panel_lines()) {
    console.PrintAt(line.row, kPanelColumn, Padded(line.text, kPanelWidth));
  }
  console.SetColours(kBrightWhite, kBlue);
  console.PrintAt(layout.field_row, layout.field_column,
                  std::string(static_cast<std::size_t>(layout.field_width), ' '));
  console.Locate(layout.cursor_row(), layout.cursor_column());
  std::string answer = ReadLine(console);
  if (layout.prompt != Prompt::kTolerance) console.SetColours(kBlack, kWhite);
  return answer;
}

void Echo(platform::Console& console, int row, int column, std::string_view text) {
  console.SetColours(kBrightWhite, kBlue);
  console.PrintAt(row, column, text);
}

// Bell, message over the prompt row, and a discarded line read behind the
// retry text on the next row, in the colours the form restored.
void Reject(platform::Console& console, const RuleResult& result) {
  console.Bell();
  console.PrintAt(result.message_row, kPanelColumn, Padded(result.message, result.message_width));
  console.Locate(result.retry_row(), kPanelColumn);
  ReadLine(console, Padded(result.retry, result.retry_width));
}

enum class Flow { kNext, kLeave };

// Acts on S and Q; kLeave when the form must return.
Flow Obey(platform::Console& console, design::DesignRecord& record, Command command) {
  switch (command) {
    case Command::kRestart:
      record.restart = design::kRestartPending;
      return Flow::kLeave;
    case Command::kQuit:
      console.Clear();
      console.End(0);
    case Command::kNone:
      break;
  }
  return Flow::kNext;
}

}  // namespace

void EnterParameters(platform::Console& console, design::DesignRecord& record) {
  DrawFrame(console);
  char polarity_key_letter = 'N';
  for (const PromptLayout& layout : AllPrompts()) {
    for (;;) {
      const std::string answer = Ask(console, layout);
      if (Obey(console, record, CommandOf(KeyLetter(answer))) == Flow::kLeave) return;

      if (layout.prompt == Prompt::kPolarity) {
        const PolarityChoice choice = ChoosePolarity(answer);
        record.polarity = choice.polarity;
        polarity_key_letter = choice.key_letter;
        if (!choice.echo.empty()) Echo(console, choice.echo_row, choice.echo_column, choice.echo);
        break;
      }

      float& field = FieldOf(layout.prompt, record);
      field = SingleValue(platform::TextToNumber(answer));
      const RuleResult result = ApplyRules(layout.prompt, polarity_key_letter, field);
      if (!result.accepted) {
        Reject(console, result);
        continue;
      }
      field = result.value;
      if (!result.echo.empty()) Echo(console, result.echo_row, result.echo_column, result.echo);
      if (layout.prompt == Prompt::kSupply) design::ChooseTransistor(record);
      break;
    }
  }
}

}  // namespace vord::entry
