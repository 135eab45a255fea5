#include "sound/part_catalogue.h"

#include <algorithm>
#include <iterator>
#include <numbers>

#include "design/transistor_table.h"
#include "simulate/model_card_parser.h"
#include "simulate/transistor_models.h"

namespace vord::sound {

namespace {

// The parts whose cards are set from datasheet figures (see the model
// library's provenance).
constexpr std::string_view kSubstitutes[] = {"2N918", "MPSA56"};

// A medium-power part (rated for an ampere or more) serves loads below a
// kilohm, where the small-signal parts run out of current; above that it
// would only win the most gain by burning tens of milliamperes in a part
// made for amperes, and lengthen the search.
constexpr double kMediumPowerAmps = 1.0;
constexpr double kLowLoadOhms = 1000;
// A card without a transit time (TF) does not model the part's transition
// frequency: its datasheet's, typical, at the datasheet's test current
// (both at VCE 5 V), stands in for it, and the part is taken only for bands
// whose top it clears by the method's headroom.
struct RatedTransition {
  std::string_view part_name;
  double fT_hz;
  double at_amps;
};
constexpr RatedTransition kRatedTransitions[] = {
    {"BD139", 190e6, 0.05},
    {"BD140", 190e6, 0.05},
};
constexpr double kUntimedHeadroom = 3.0;

// The transit time that gives `model` the transition frequency `fT` at
// collector current `IC`, beside its junction capacitances.
double TransitTimeFor(const TransistorModel& model, double fT, double IC) {
  const double total = 1.0 / (2.0 * std::numbers::pi * fT);
  return std::max(0.0, total - (model.CJE + model.CJC) * kThermalVoltage / IC);
}

const design::TransistorRow* TableRow(std::string_view part_name) {
  for (const design::TransistorRow& row : design::kTransistorTable) {
    if (row.part_name == part_name) return &row;
  }
  return nullptr;
}

}  // namespace

const std::vector<std::string_view>& CataloguePartNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> list;
    for (const design::TransistorRow& row : design::kTransistorTable) list.push_back(row.part_name);
    for (const PartRating& rating : kPartRatings) {
      if (TableRow(rating.part_name) == nullptr) list.push_back(rating.part_name);
    }
    return list;
  }();
  return names;
}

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
  for (const std::string_view name : CataloguePartNames()) {
    const std::optional<PartRating> rating = RatingOf(name);
    const std::optional<std::string> typical = cards(name, false);
    const std::optional<std::string> minimum = cards(name, true);
    if (!rating || !typical || !minimum) continue;
    const std::optional<TransistorModel> typical_model = simulate::ParseModelCard(*typical, name);
    const std::optional<TransistorModel> minimum_model = simulate::ParseModelCard(
        *minimum, simulate::ModelName(name, simulate::ModelVariant::kMinimumGain));
    if (!typical_model || !minimum_model || typical_model->pnp != minimum_model->pnp) continue;
    const design::TransistorRow* row = TableRow(name);
    const bool substitute =
        std::find(std::begin(kSubstitutes), std::end(kSubstitutes), name) != std::end(kSubstitutes);
    CataloguePart part{name,           typical_model->pnp,
                       *typical_model, *minimum_model,
                       *rating,        row != nullptr ? row->beta : rating->hFE_min,
                       substitute};
    for (const RatedTransition& rated : kRatedTransitions) {
      if (rated.part_name != name || part.typical.TF > 0) continue;
      part.rated_transition_hz = rated.fT_hz;
      part.typical.TF = TransitTimeFor(part.typical, rated.fT_hz, rated.at_amps);
      part.minimum_gain.TF = TransitTimeFor(part.minimum_gain, rated.fT_hz, rated.at_amps);
    }
    catalogue.push_back(part);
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
  auto serves = [&](const CataloguePart& part) {
    return part.pnp == request.pnp && part.rating.VCEO_volts >= request.Vcc &&
           (request.part.empty() || SamePartName(part.part_name, request.part));
  };
  // The everyday parts: published cards, small-signal ratings.
  auto everyday = [&](const CataloguePart& part) {
    return !part.substitute && part.rating.IC_max_amps < kMediumPowerAmps;
  };
  const bool any_everyday = std::any_of(catalogue.begin(), catalogue.end(), [&](const auto& part) {
    return serves(part) && everyday(part);
  });
  std::vector<PartContext> parts;
  for (const CataloguePart& part : catalogue) {
    if (!serves(part)) continue;
    // Past the everyday parts only when the request names the part, when
    // no everyday part is rated for the supply, or, for a medium-power part
    // with a published card, when the load is low.
    const bool low_load_part = !part.substitute && request.RL < kLowLoadOhms;
    if (request.part.empty() && !everyday(part) && any_everyday && !low_load_part) continue;
    if (request.part.empty() && part.rated_transition_hz > 0 &&
        kUntimedHeadroom * BandTop(request, DesignRules{}) > part.rated_transition_hz) {
      continue;
    }
    parts.push_back(
        {part.part_name, &part.typical, &part.minimum_gain, part.rating, part.table_beta});
  }
  return parts;
}

}  // namespace vord::sound
