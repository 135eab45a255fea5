#include "batch/batch_design.h"

#include <cmath>

#include "batch/record_fields.h"
#include "design/compute_values.h"
#include "design/q_point.h"
#include "design/swamp_emitter.h"
#include "design/transistor.h"
#include "entry/prompt_table.h"
#include "entry/single_value.h"
#include "entry/validation_rules.h"
#include "platform/console.h"
#include "values/rounding.h"

namespace vord::batch {

namespace {

using entry::Prompt;

// Where each checked answer goes, in the form's order after the polarity.
struct CheckedAnswer {
  Prompt prompt;
  std::size_t index;
  float design::DesignRecord::*field;
};

constexpr CheckedAnswer kCheckedAnswers[] = {
    {Prompt::kSupply, 1, &design::DesignRecord::Vcc},
    {Prompt::kFrequency, 2, &design::DesignRecord::fLow},
    {Prompt::kInput, 3, &design::DesignRecord::Vin},
    {Prompt::kLoad, 4, &design::DesignRecord::RL},
};
constexpr std::size_t kToleranceIndex = 5;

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

std::string EnterAnswers(const Answers& answers, design::DesignRecord& record) {
  const entry::PolarityChoice polarity = entry::ChoosePolarity(answers[0]);
  record.polarity = std::string(polarity.polarity);
  for (const CheckedAnswer& checked : kCheckedAnswers) {
    record.*(checked.field) = NumberOf(answers[checked.index]);
    const entry::RuleResult result =
        entry::ApplyRules(checked.prompt, polarity.key_letter, record.*(checked.field));
    if (!result.accepted) {
      return MessageText(result.message);
    }
    record.*(checked.field) = result.value;
    if (checked.prompt == Prompt::kSupply) {
      design::ChooseTransistor(record);
    }
  }
  record.tol = NumberOf(answers[kToleranceIndex]);
  return {};
}

BatchDesign DesignFromAnswers(const Answers& answers, values::TableShelf& shelf) {
  BatchDesign result;
  design::DesignRecord& record = result.record;
  result.error = EnterAnswers(answers, record);
  if (!result.error.empty()) {
    return result;
  }
  design::ComputeValues(record, shelf);
  if (record.designCase == 2) {
    // Only the last step's REq stands, so only it is rounded.
    do {
      design::AdvanceQPoint(record);
      ++result.centring_steps;
    } while (!design::CentringDone(record));
    values::RoundQPointEmitter(record, shelf);
  }
  if (record.designCase == 3 &&
      design::SwampEmitter(record, shelf) == design::SwampOutcome::kCannotBuild) {
    result.error = design::kCannotBuildNotice;
    return result;
  }
  values::SelectCapacitors(record, shelf);
  for (const RecordField& field : kNumericFields) {
    if (!std::isfinite(record.*(field.member))) {
      result.error = "the design's " + std::string(field.name) + " is not a finite number";
      break;
    }
  }
  return result;
}

}  // namespace vord::batch
