#include "sound/part_catalogue.h"

#include "design/transistor_table.h"
#include "simulate/model_card_parser.h"
#include "simulate/transistor_models.h"

namespace vord::sound {

bool SamePartName(std::string_view a, std::string_view b) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

const CataloguePart* FindPart(const std::vector<CataloguePart>& catalogue, std::string_view name) {
  for (const CataloguePart& part : catalogue) {
    if (SamePartName(part.part_name, name)) return &part;
  }
  return nullptr;
}

std::vector<CataloguePart> BuildCatalogue(const CardSource& cards) {
  std::vector<CataloguePart> catalogue;
  for (const design::TransistorRow& row : design::kTransistorTable) {
    const std::optional<PartRating> rating = RatingOf(row.part_name);
    const std::optional<std::string> typical = cards(row.part_name, false);
    const std::optional<std::string> minimum = cards(row.part_name, true);
    if (!rating || !typical || !minimum) continue;
    const std::optional<TransistorModel> typical_model =
        simulate::ParseModelCard(*typical, row.part_name);
    const std::optional<TransistorModel> minimum_model = simulate::ParseModelCard(
        *minimum, simulate::ModelName(row.part_name, simulate::ModelVariant::kMinimumGain));
    if (!typical_model || !minimum_model) continue;
    catalogue.push_back(
        {row.part_name, row.polarity == "PNP", *typical_model, *minimum_model, *rating, row.beta});
  }
  return catalogue;
}

const std::vector<CataloguePart>& PartCatalogue() {
  static const std::vector<CataloguePart> catalogue =
      BuildCatalogue([](std::string_view part, bool minimum) {
        return simulate::ModelCard(part, minimum ? simulate::ModelVariant::kMinimumGain
                                                 : simulate::ModelVariant::kTypical);
      });
  return catalogue;
}

std::vector<PartContext> PartsFor(const std::vector<CataloguePart>& catalogue,
                                  const SoundRequest& request) {
  std::vector<PartContext> parts;
  for (const CataloguePart& part : catalogue) {
    if (!request.part.empty() && !SamePartName(part.part_name, request.part)) continue;
    if (part.pnp == request.pnp && part.rating.VCEO_volts >= request.Vcc) {
      parts.push_back(
          {part.part_name, &part.typical, &part.minimum_gain, part.rating, part.table_beta});
    }
  }
  return parts;
}

}  // namespace vord::sound
