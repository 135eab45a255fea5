/*
 * Runs the answers of one design through the rule functions without a screen. Polarity comes
 * first, because its key letter selects the supply rules; the numbers follow in the order of
 * kPromptFields. The first rejection ends the walk, leaving the earlier fields filled and the
 * rejected number in its own field.
 */
#include "entry/answers.h"

#include <string_view>

#include "design/transistor.h"
#include "entry/prompt_fields.h"
#include "entry/prompt_table.h"
#include "entry/single_value.h"
#include "entry/validation_rules.h"
#include "pc/screen.h"
#include "pc/text_to_number.h"

namespace vord::entry {

namespace {

// The answer arrives as UTF-8; the form's conversion reads code page 437, as
// the hosts deliver typed text (so "4.7µ" and "4.7μ" read as 4.7e-6).
float NumberOf(const std::string& answer) {
  return SingleValue(platform::TextToNumber(platform::Utf8ToCp437(answer)));
}

std::string MessageText(std::string_view message) {
  if (!message.empty() && message.front() == ' ') {
    message.remove_prefix(1);
  }
  return std::string(message);
}

}  // namespace

Status EnterAnswers(const std::array<std::string, kAnswerCount>& answers,
                    design::DesignRecord& record) {
  const PolarityChoice polarity = ChoosePolarity(answers[0]);
  record.polarity = std::string(polarity.polarity);
  for (const PromptField& prompt_field : kPromptFields) {
    float& field = record.*(prompt_field.field);
    // The Prompt enumerator doubles as the index into `answers`: kSupply is 1 and reads
    // answers[1].
    field = NumberOf(answers[static_cast<std::size_t>(prompt_field.prompt)]);
    const RuleResult result = ApplyRules(prompt_field.prompt, polarity.key_letter, field);
    if (!result.accepted) {
      return Error{MessageText(result.message)};
    }
    field = result.value;
    if (prompt_field.prompt == Prompt::kSupply) {
      // Runs only once the accepted supply is stored, so polarity and Vcc are both set by then.
      design::ChooseTransistor(record);
    }
  }
  return {};
}

}  // namespace vord::entry
