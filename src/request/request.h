// A request: six answers taken the way the form takes them, and what is
// asked of the design (its method, the THD limit it is judged by).
#pragma once

#include <string>
#include <string_view>

#include "base/expected.h"
#include "record/amplifier_view.h"
#include "record/design_record.h"
#include "request/answer_line.h"

namespace vord::request {

enum class Method { kClassic, kSound };

// "classic" or "sound".
std::string_view MethodName(Method method);

// The THD limit a design is judged by when none is asked for: the classic
// method's designs at 10 %, the sound method's (which it designs for) at 1 %.
double DefaultThdLimit(Method method);

struct Request {
  std::string input;  // the line as read, repeated in a refusal
  Answers answers{};  // as given
  // The six parameters and the transistor, as the form leaves them: what the
  // classic engine starts from.
  design::DesignRecord entered;
  design::DesignParameters parameters;  // the same parameters, typed: what the sound method takes
  Method method = Method::kClassic;
  // The THD at the largest input the verdict allows; the sound method
  // designs for it.
  double thd_limit_percent = 10;
};

// The answers as a request, taken by the form's rules (entry/answers.h), or
// the first rejected answer's message.
Expected<Request> TakeAnswers(const Answers& answers, Method method, double thd_limit_percent);

}  // namespace vord::request
