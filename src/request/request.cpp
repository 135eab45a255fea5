#include "request/request.h"

#include "design/transistor.h"
#include "entry/prompt_fields.h"
#include "entry/prompt_table.h"
#include "entry/single_value.h"
#include "entry/validation_rules.h"
#include "pc/screen.h"
#include "pc/text_to_number.h"

namespace vord::request {

namespace {

using entry::Prompt;

constexpr double kClassicThdLimitPercent = 10;  // what the simulation asks of any design
constexpr double kSoundThdLimitPercent = 1;     // what the sound method designs for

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

std::string_view MethodName(Method method) {
  return method == Method::kSound ? "sound" : "classic";
}

double DefaultThdLimit(Method method) {
  return method == Method::kSound ? kSoundThdLimitPercent : kClassicThdLimitPercent;
}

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

Expected<Request> TakeAnswers(const Answers& answers, Method method, double thd_limit_percent) {
  Request request;
  request.answers = answers;
  request.method = method;
  request.thd_limit_percent = thd_limit_percent;
  if (const Status entered = EnterAnswers(answers, request.entered); !entered) {
    return Error{entered.error()};
  }
  return request;
}

}  // namespace vord::request
