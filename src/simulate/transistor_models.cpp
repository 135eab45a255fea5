/*
 * Finds a part's model card by scanning the library text line by line for the one that starts with
 * its name.
 */
#include "simulate/transistor_models.h"

namespace vord::simulate {

extern const std::string_view kModelLibraryText;

namespace {

constexpr std::string_view kCardStart = ".model ";
constexpr std::string_view kMinimumGainSuffix = "_MIN";

}  // namespace

std::string ModelName(std::string_view part, ModelVariant variant) {
  std::string name(part);
  if (variant == ModelVariant::kMinimumGain) {
    name += kMinimumGainSuffix;
  }
  return name;
}

std::optional<std::string> ModelCard(std::string_view part, ModelVariant variant) {
  if (part.empty()) {
    return std::nullopt;
  }
  // The trailing space ends the name, so the search for a typical card passes over the "_MIN" one.
  const std::string start = std::string(kCardStart) + ModelName(part, variant) + " ";
  std::string_view text = kModelLibraryText;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (line.starts_with(start)) {
      return std::string(line);
    }
    // A last line without a newline leaves `end` at npos, where end + 1 would wrap to 0 and the
    // loop would never finish.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return std::nullopt;
}

std::string_view ModelLibraryText() {
  return kModelLibraryText;
}

}  // namespace vord::simulate
