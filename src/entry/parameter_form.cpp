// The parameter form: six prompts asked in order on a cyan screen, each
// answer tested for S and Q, then turned into a polarity or a stored number
// and checked by the prompt's rules until it is accepted.
#include "entry/parameter_form.h"

#include <string>
#include <string_view>

#include "design/transistor.h"
#include "entry/prompt_table.h"
#include "entry/single_value.h"
#include "entry/validation_rules.h"
#include "platform/screen_geometry.h"
#include "platform/text_layout.h"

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
  std::string answer = console.LineInput();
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
  console.LineInput(Padded(result.retry, result.retry_width));
}

float& FieldOf(Prompt prompt, design::DesignRecord& record) {
  switch (prompt) {
    case Prompt::kSupply:
      return record.Vcc;
    case Prompt::kFrequency:
      return record.fLow;
    case Prompt::kInput:
      return record.Vin;
    case Prompt::kLoad:
      return record.RL;
    case Prompt::kPolarity:
    case Prompt::kTolerance:
      break;
  }
  return record.tol;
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
