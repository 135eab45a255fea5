#include "batch/batch_design.h"

#include <cmath>

#include "batch/record_fields.h"
#include "design/engine_pass.h"
#include "design/transistor.h"
#include "entry/prompt_fields.h"
#include "entry/prompt_table.h"
#include "entry/single_value.h"
#include "entry/validation_rules.h"
#include "pc/screen.h"
#include "pc/text_to_number.h"

namespace vord::batch {

namespace {

using entry::Prompt;

// The answer arrives as UTF-8; the form's conversion reads code page 437, as
// the hosts deliver typed text (so "4.7µ" and "4.7μ" read as 4.7e-6).
float NumberOf(const std::string& answer) {
  return entry::SingleValue(platform::TextToNumber(platform::Utf8ToCp437(answer)));
}

std::string MessageText(std::string_view message) {
  if (!message.empty() && message.front() == ' ') {
    message.remove_prefix(1);
  }
  return std::string(message);
}

}  // namespace

Status EnterAnswers(const Answers& answers, design::DesignRecord& record) {
  const entry::PolarityChoice polarity = entry::ChoosePolarity(answers[0]);
  record.polarity = std::string(polarity.polarity);
  for (const entry::PromptField& prompt_field : entry::kPromptFields) {
    float& field = record.*(prompt_field.field);
    field = NumberOf(answers[static_cast<std::size_t>(prompt_field.prompt)]);
    const entry::RuleResult result =
        entry::ApplyRules(prompt_field.prompt, polarity.key_letter, field);
    if (!result.accepted) {
      return Error{MessageText(result.message)};
    }
    field = result.value;
    if (prompt_field.prompt == Prompt::kSupply) {
      design::ChooseTransistor(record);
    }
  }
  return {};
}

BatchDesign DesignFromAnswers(const Answers& answers, values::TableShelf& shelf) {
  BatchDesign result;
  design::DesignRecord& record = result.record;
  if (const Status entered = EnterAnswers(answers, record); !entered) {
    result.status = entered;
    return result;
  }
  const Expected<design::EngineRun> run = design::RunEngine(
      record, shelf,
      {.centring_rounding = design::CentringRounding::kLastStep, .before_stage = {}});
  if (!run) {
    result.status = Error{run.error()};
    result.table_failure = shelf.TakeFailure().has_value();
    return result;
  }
  result.centring_steps = static_cast<int>(run->centring_steps);
  for (const RecordField& field : kNumericFields) {
    if (!std::isfinite(record.*(field.member))) {
      std::string what = "the design's ";
      what += field.name;
      what += " is not a finite number";
      result.status = Error{std::move(what)};
      break;
    }
  }
  return result;
}

}  // namespace vord::batch
