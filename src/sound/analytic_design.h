// The sound method's design before simulation: a search over collector
// current and emitter voltage for the most gain within every limit, then the
// rounding to stocked values of the chosen tolerance.
#pragma once

#include <vector>

#include "sound/stage_evaluation.h"
#include "sound/stock_values.h"

namespace vord::sound {

struct AnalyticDesign {
  bool found = false;  // every limit holds with the stocked values
  PartContext part;
  BiasNetwork calc;      // the values as computed
  BiasNetwork stock;     // the stocked values
  StageFigures figures;  // predictions with the stocked values
  double best_gain = 0;  // the most effective gain any current and emitter voltage give
  double C1calc = 0, C2calc = 0, C3calc = 0;  // F
  float C1 = 0, C2 = 0, C3 = 0;               // F, stocked
};

// The best design with `part` for the request: the most gain (the lowest
// current within `rules.gain_share` of it), or with a target gain the
// nearest to it that the stocked values allow, rounded. `found` is false when
// no current and emitter voltage keep every limit; `calc` then holds the
// most gain found without them.
AnalyticDesign DesignWithPart(const PartContext& part, const SoundRequest& request,
                              const DesignRules& rules, const StockValues& resistors,
                              const StockValues& capacitors);

// The capacitors for `design`: each pole at its share of fLow against the
// resistance it works against, rounded up to a stocked value.
void ChooseCapacitors(AnalyticDesign& design, const SoundRequest& request, const DesignRules& rules,
                      const StockValues& capacitors);

}  // namespace vord::sound
