// The transistor catalogue as the sound method uses it: the six parts of the
// table and the everyday parts beside them, each with its rating and the
// simulation layer's two model cards, read once.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sound/stage_evaluation.h"

namespace vord::sound {

struct CataloguePart {
  std::string_view part_name;
  bool pnp = false;
  TransistorModel typical;
  TransistorModel minimum_gain;
  PartRating rating;
  // The gain taken as the minimum: the table's for the table's parts, the
  // datasheet's minimum hFE for the others.
  double table_beta = 0;
  // A card set from datasheet figures, not a published one: the method
  // takes the part only when the request names it.
  bool substitute = false;
  // The datasheet's transition frequency, for a card that gives no transit
  // time (its own fT, from the junction capacitances alone, runs some times
  // higher); 0 for a card that models it. The catalogue's cards then carry
  // the transit time that gives that fT at the datasheet's test current, so
  // that the method's rules see the part's fT; the simulation keeps the
  // card as published.
  double rated_transition_hz = 0;
};

// The catalogue's part names, the table's six first, in the order the
// method tries them.
const std::vector<std::string_view>& CataloguePartNames();

// The model card text of a part in its typical (false) or minimum-gain
// (true) variant, or nothing.
using CardSource = std::function<std::optional<std::string>(std::string_view part, bool minimum)>;

// Every part of the catalogue that has a rating and both model cards.
std::vector<CataloguePart> BuildCatalogue(const CardSource& cards);

// The catalogue from the simulation layer's model cards, built on first use.
const std::vector<CataloguePart>& PartCatalogue();

// Whether two part names are the same, letters in either case.
bool SamePartName(std::string_view a, std::string_view b);

// The part of `catalogue` named `name` (letters in either case), or null.
const CataloguePart* FindPart(const std::vector<CataloguePart>& catalogue, std::string_view name);

// The parts a request may use: its polarity, rated for the supply, and the
// one it names when it names one. Unnamed, the everyday parts (published
// cards, small-signal ratings); the medium-power parts (an ampere or more)
// join for a load below 1 kohm, and the parts on substitute cards only
// where no everyday part is rated for the supply; a card without a transit
// time only for bands whose top the datasheet's fT clears three times.
std::vector<PartContext> PartsFor(const std::vector<CataloguePart>& catalogue,
                                  const SoundRequest& request);

}  // namespace vord::sound
