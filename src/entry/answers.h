// The six answers of one design taken as the form takes them, without a
// screen: what every tool that reads answer lines starts from.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "base/expected.h"
#include "record/design_record.h"

namespace vord::entry {

// Polarity, supply, lowest frequency, input signal, load, tolerance.
inline constexpr std::size_t kAnswerCount = 6;

// The six parameters (and the transistor) from the answers, checked by the
// form's rules; the error is the first rejected answer's message (without
// its leading blank). The answers arrive as UTF-8 and are read as the hosts
// deliver typed text, in code page 437. S and Q mean nothing here: they are
// taken as any other text.
Status EnterAnswers(const std::array<std::string, kAnswerCount>& answers,
                    design::DesignRecord& record);

}  // namespace vord::entry
