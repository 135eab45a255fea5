// Where the form's answers go: the one map from each prompt to the field of
// the design record that its answer fills. The polarity prompt fills the
// polarity text instead (ChoosePolarity) and is not in it.
#pragma once

#include <array>

#include "entry/prompt_table.h"
#include "record/design_record.h"

namespace vord::entry {

struct PromptField {
  Prompt prompt = Prompt::kSupply;
  float design::DesignRecord::*field = nullptr;
};

// The number prompts in the order they are asked.
inline constexpr std::array<PromptField, 5> kPromptFields = {{
    {Prompt::kSupply, &design::DesignRecord::Vcc},
    {Prompt::kFrequency, &design::DesignRecord::fLow},
    {Prompt::kInput, &design::DesignRecord::Vin},
    {Prompt::kLoad, &design::DesignRecord::RL},
    {Prompt::kTolerance, &design::DesignRecord::tol},
}};

// The field of `record` that `prompt`'s answer fills. REQUIRES: prompt is
// not Prompt::kPolarity.
float& FieldOf(Prompt prompt, design::DesignRecord& record);

}  // namespace vord::entry
