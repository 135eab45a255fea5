// Gummel-Poon model cards for the six parts of the transistor table, each in
// a typical and a minimum-gain variant. The cards, with their provenance,
// live in transistor_models.lib, which the build embeds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vord::simulate {

enum class ModelVariant {
  kTypical,      // the published parameter set
  kMinimumGain,  // BF lowered so that the gain at the table's current equals the table's gain
};

// The model name a netlist uses for `part` in `variant`: the part name, or
// the part name with "_MIN" appended.
std::string ModelName(std::string_view part, ModelVariant variant);

// The ".model" card (continuation lines included, no comments) for `part`
// in `variant`, or nothing for a part without a model.
std::optional<std::string> ModelCard(std::string_view part, ModelVariant variant);

// The whole model library text, comments and provenance included.
std::string_view ModelLibraryText();

}  // namespace vord::simulate
