// The six transistors of the table as the sound method uses them: each with
// its rating and the simulation layer's two model cards, read once.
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
  double table_beta = 0;
};

// The model card text of a part in its typical (false) or minimum-gain
// (true) variant, or nothing.
using CardSource = std::function<std::optional<std::string>(std::string_view part, bool minimum)>;

// Every part of the transistor table that has a rating and both model cards.
std::vector<CataloguePart> BuildCatalogue(const CardSource& cards);

// The catalogue from the simulation layer's model cards, built on first use.
const std::vector<CataloguePart>& PartCatalogue();

// Whether two part names are the same, letters in either case.
bool SamePartName(std::string_view a, std::string_view b);

// The part of `catalogue` named `name` (letters in either case), or null.
const CataloguePart* FindPart(const std::vector<CataloguePart>& catalogue, std::string_view name);

// The parts a request may use: its polarity, rated for the supply, and the
// one it names when it names one.
std::vector<PartContext> PartsFor(const std::vector<CataloguePart>& catalogue,
                                  const SoundRequest& request);

}  // namespace vord::sound
