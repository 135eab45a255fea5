#include "request/request.h"

#include "design/design_view.h"
#include "entry/answers.h"

namespace vord::request {

namespace {

constexpr double kClassicThdLimitPercent = 10;  // what the simulation asks of any design
constexpr double kSoundThdLimitPercent = 1;     // what the sound method designs for

}  // namespace

std::string_view MethodName(Method method) {
  return method == Method::kSound ? "sound" : "classic";
}

double DefaultThdLimit(Method method) {
  return method == Method::kSound ? kSoundThdLimitPercent : kClassicThdLimitPercent;
}

Expected<Request> TakeAnswers(const Answers& answers, Method method, double thd_limit_percent) {
  Request request;
  request.answers = answers;
  request.method = method;
  request.thd_limit_percent = thd_limit_percent;
  if (const Status entered = entry::EnterAnswers(answers, request.entered); !entered) {
    return Error{entered.error()};
  }
  request.parameters = design::ParametersOf(request.entered);
  return request;
}

}  // namespace vord::request
