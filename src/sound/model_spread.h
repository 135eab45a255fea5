// The spread of a part's real variation around its model card: the
// saturation current times and divided by 3 (about 30 mV of VBE either way),
// the current gain from the datasheet's minimum to its maximum, and the
// junction from 0 to 50 C by the card's own temperature laws (XTI, EG, XTB).
//
// The operating point rises with IS, with the gain and with the temperature,
// so the corner of highest current has all three high and the resistors at
// their highest-current ends, the corner of lowest current all three low.
// The transconductance IC / VT is not monotonic in the temperature (VT
// grows with it while VBE falls), and the distortion depends on both the
// drive over VT and the degeneration gm x RES: those corners are chosen by
// evaluating both temperatures with the equations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "record/amplifier_view.h"
#include "simulate/measurement.h"
#include "simulate/spread_measurement.h"
#include "simulate/verdict.h"
#include "sound/bias_point.h"
#include "sound/part_ratings.h"
#include "sound/sound_request.h"
#include "sound/transistor_model.h"

namespace vord::sound {

struct PartContext;
struct RequestNeeds;

inline constexpr double kSpreadIsFactor = 3;     // IS times and divided by this
inline constexpr double kSpreadColdC = 0;        // C
inline constexpr double kSpreadHotC = 50;        // C
inline constexpr double kCardTemperatureC = 27;  // the cards' TNOM

// The datasheet's DC current gain range of a part at its usual test point.
struct GainRange {
  double hFE_min = 0;
  double hFE_max = 0;
  double IC_test_amps = 0;
  double VCE_test_volts = 5;
};

// The range the rating gives; for a rating without one, the card's own gain
// at 1 mA, halved and doubled.
GainRange GainRangeOf(const PartRating& rating, const TransistorModel& card);

// Where the resistors of a spread corner sit.
enum class ResistorCorner {
  kNominal,
  kHighestCurrent,     // R1 low, R2 high, RES and REb low, RC high
  kLowestCurrent,      // each the other way
  kLeastDegeneration,  // R1 high, R2 low, RES low, REb high: the least gm x RES
};

// One point of the spread.
struct SpreadCorner {
  bool high_is = false;    // IS x 3, else IS / 3
  bool high_gain = false;  // the datasheet's largest gain, else its least
  double temp_C = kCardTemperatureC;
  ResistorCorner resistors = ResistorCorner::kNominal;
};

// BF for which the DC gain of `card` at the range's test point is `hFE`.
double FittedBF(const TransistorModel& card, const GainRange& range, double hFE);

// The card with IS and BF set for `corner`, at the card's own temperature:
// BF so that the DC gain at the range's test point is the corner's hFE.
TransistorModel SpreadCard(const TransistorModel& card, const GainRange& range,
                           const SpreadCorner& corner);

// `card` as the equations see it at `temp_C`: IS, BF and ISE by the card's
// temperature laws, and the emission coefficients NF and NE scaled by
// T / TNOM so that the 27 C thermal voltage the equations use stands for
// the one at `temp_C`.
TransistorModel AtTemperature(const TransistorModel& card, double temp_C);

// The part's card at the spread's corner of highest current (IS x 3, the
// largest gain, 50 C), as the equations see it.
TransistorModel HottestModel(const PartContext& part);

// The degeneration gm x RES a stage needs at its own card so that at the
// corner of least degeneration (its current and RES at their tolerance's
// low ends, a further kSpreadCurrentShare for the part's spread) and either
// temperature's thermal voltage, the junction's distortion stays within
// `rules.spread_thd_aim` of the limit. The corner's own check decides; this
// is where the search starts.
inline constexpr double kSpreadCurrentShare = 0.95;
struct SpreadNeeds {
  double T = 0;       // at the stage's own card and nominal values
  double T_cold = 0;  // at a corner at 0 C, against its own VT
  double T_hot = 0;   // at 50 C
};
SpreadNeeds SpreadDegeneration(double u, const SoundRequest& request, const DesignRules& rules);

// The resistors of `network` at `where` for tolerance `t` (a fraction).
BiasNetwork SpreadNetwork(const BiasNetwork& network, ResistorCorner where, double t);

// The corner in words: "IS x3, hFE 300, 50 C" (the resistors' signs are
// the simulation's to add).
std::string SpreadCornerText(const SpreadCorner& corner, const GainRange& range);

// What the equations predict at one corner.
struct SpreadPoint {
  SpreadCorner corner;
  BiasPoint bias;
  double vce_min = 0;  // V, the lowest instantaneous VCE at the largest input
  double fall = 0;     // the collector current's least share over a cycle, less 1
  // The junction's distortion at the largest input: at the corners of least
  // current, outside a search.
  double thd_fraction = 0;
  double degeneration_share = 0;  // gm x RES against what the spread's THD aim needs
  double gain = 0;                // from the source's EMF to the load
  double Zin = 0;                 // ohm
};

// The spread's worst corners for a stage, each with its figures, and
// whether every margin holds there.
struct SpreadFigures {
  bool evaluated = false;
  bool holds = false;
  SpreadPoint hot;        // the highest current: VCE
  SpreadPoint cold;       // the lowest current: the fall toward cut-off
  SpreadPoint distorted;  // the most distortion
  SpreadPoint strongest;  // the most gain (nominal resistors)
  SpreadPoint weakest;    // the least gain (nominal resistors)
  SpreadPoint narrowest;  // the least input impedance (nominal resistors)
};

// The spread of `network` with `part`; with `stop_early`, the evaluation ends
// at the first margin broken. `nominal_gain` is the stage's predicted
// effective gain with its own card: the target's tolerance is judged at the
// corners only for a stage whose own gain is within it (a search's point
// before it is brought down to the target is not judged by it).
SpreadFigures EvaluateSpread(const PartContext& part, const BiasNetwork& network,
                             const SoundRequest& request, const RequestNeeds& needs,
                             const DesignRules& rules, double nominal_gain, bool stop_early);

// The distinct corners of `figures` a simulation proves, the worst first:
// hot, cold, distorted, strongest, weakest, narrowest; then the rest of the
// eight model corners at nominal resistors, for the band.
std::vector<SpreadCorner> ChosenCorners(const SpreadFigures& figures);

// The resistors' ends of `where` in the order simulate::AtCorner takes
// them for `a` (simulate::StageResistors; a follower's R1, R2, RE).
std::vector<int> ResistorSigns(const simulate::Amplifier& a, ResistorCorner where);

// The simulation's cases for `corners` of `part` built as `a`: each corner's
// card (IS and BF set) as a .model line of its own, at its temperature.
std::vector<simulate::SpreadCase> SpreadCases(const PartContext& part,
                                              const std::vector<SpreadCorner>& corners,
                                              const simulate::Amplifier& a);

// Where the spread is measured for `request`: the band's ends, the sine at
// the band's top, and mid-band where `own` (the simulation with the parts'
// own cards) has its most gain.
simulate::SpreadFrequencies SpreadFrequenciesOf(const SoundRequest& request,
                                                const DesignRules& rules,
                                                const simulate::Measurement& own);

// The design `view` (built as `a`) simulated at the corners the equations
// find worst for it and judged by `limits`; `own` is its simulation with its
// own card, whose mid-band frequency the spread is measured at. Not checked
// when the part is not in the catalogue.
simulate::SpreadCheck CheckSpread(simulate::Simulator& simulator, const simulate::Amplifier& a,
                                  const design::AmplifierView& view, const SoundRequest& request,
                                  const DesignRules& rules, const simulate::Measurement& own,
                                  const simulate::RequestLimits& limits);

// Tightens the spread's margins where its simulation found the design short:
// `predicted_gain` is what the equations gave the design with its own card.
// Returns whether any changed.
bool TightenForSpread(DesignRules& rules, const simulate::SpreadCheck& check,
                      const SoundRequest& request, double predicted_gain);

}  // namespace vord::sound
