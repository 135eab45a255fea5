#include "sound/part_catalogue.h"

#include "design/transistor_table.h"
#include "simulate/model_card_parser.h"
#include "simulate/transistor_models.h"

namespace vord::sound {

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
    if (part.pnp == request.pnp && part.rating.VCEO_volts >= request.Vcc) {
      parts.push_back(
          {part.part_name, &part.typical, &part.minimum_gain, part.rating, part.table_beta});
    }
  }
  return parts;
}

}  // namespace vord::sound
