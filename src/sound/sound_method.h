// The sound design method: a design that meets the request, proven by
// simulation, or the reason no design can and the nearest one that can be
// built. One call does it all: request in, design, verdicts and reason out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record/amplifier_view.h"
#include "simulate/chain_measurement.h"
#include "simulate/measurement.h"
#include "simulate/simulator.h"
#include "simulate/spread_measurement.h"
#include "simulate/verdict.h"
#include "sound/analytic_design.h"
#include "sound/sound_request.h"
#include "sound/sound_stage.h"
#include "values/standard_value_table.h"

namespace vord::sound {

// Why a request ends without a design that meets it.
enum class SoundReason {
  kNone,              // met (or not simulated: see `simulated`)
  kSupplyTooLow,      // the supply cannot give the swing of a gain of 1
  kLoadTooLow,        // a gain of 1 into the load needs more current than a part may carry
  kTooFast,           // no part of the catalogue is fast enough for the band
  kNotConfirmed,      // the simulation did not confirm the design within its rounds
  kSimulationFailed,  // the simulator could not run the design
  kThdTooLow,         // the THD limit is below what the simulation can confirm
  kGainOutOfReach,    // no design reaches the target gain within its tolerance
  kInputImpedance,    // no design gives the input impedance asked for
  kSupplyCurrent,     // no design keeps within the supply current limit
  kPartUnfit,         // the part asked for is unknown, of the other polarity or not rated
  kCircuitShort,      // a circuit checked as given does not meet the request
};

// The least THD limit the method designs for: below it the simulation's own
// measurement (the harmonics fitted over two cycles of 64 steps) reads a few
// ten-thousandths of a per cent from a stage that does not distort, so no
// design could be confirmed. A lower limit gets a design for this one.
inline constexpr double kLeastThdLimitPercent = 0.001;

// The reason's stable key for scripts: "", "supply", "load", "frequency",
// "unconfirmed", "simulation", "thd", "gain", "zin", "current", "part", "check".
std::string_view ReasonKey(SoundReason reason);

struct SoundOutcome {
  SoundRequest request;  // as asked
  // The design, typed, each part with its series: the nearest buildable one
  // when the request cannot be met. `transistor` is empty only when no part
  // of the polarity is rated for the supply.
  design::AmplifierView design;
  bool met = false;        // simulated, and the simulation meets the request
  bool simulated = false;  // the design was simulated at least once
  SoundReason reason = SoundReason::kNone;
  std::string reason_text;            // plain words with the figures; empty when met
  int simulations = 0;                // simulation rounds run
  simulate::Measurement measurement;  // of the final design, when simulated
  simulate::Verdict agrees_with_panel;
  simulate::Verdict meets_request;
  // The design simulated across its part's spread, once it met the request
  // with its own card; a corner that breaks a limit fails `meets_request`.
  simulate::SpreadCheck spread;
  // A design of more than one stage: every stage, first to last (`design`
  // is the first), and the chain's own measurement (`measurement` is its
  // whole); both empty for one stage.
  std::vector<SoundStage> stages;
  simulate::ChainMeasurement chain_measurement;
};

// A circuit as the user has it: the transistor and every part's value.
struct Circuit {
  // A follower's RC, RES and C3 are 0 (and taken as none).
  simulate::StageKind kind = simulate::StageKind::kCommonEmitter;
  std::string part;  // the transistor, as the catalogue names it
  double R1 = 0, R2 = 0, RC = 0;
  double RE = 0;                  // ohm, the bypassed emitter resistor
  double RES = 0;                 // ohm, the unbypassed one; 0 when the emitter is all bypassed
  double C1 = 0, C2 = 0, C3 = 0;  // F
};

// `circuit` for `request`, predicted by the method's own equations and, with
// `simulator`, simulated and judged as a design of the method would be: met,
// or the reason (kCircuitShort with what the simulation found, kPartUnfit
// for a part not in the catalogue, of the other polarity or not rated).
SoundOutcome CheckCircuit(const SoundRequest& request, const Circuit& circuit,
                          values::TableShelf& shelf, simulate::Simulator* simulator);

// `stages`, first to last (a second gain stage or a follower after the
// first), checked as CheckCircuit checks one: each stage predicted by the
// method's equations, the chain simulated and judged as the method's own
// chains are. One stage is CheckCircuit's.
SoundOutcome CheckStages(const SoundRequest& request, const std::vector<Circuit>& stages,
                         values::TableShelf& shelf, simulate::Simulator* simulator);

// What "meets the request" judges a design for `request` by.
simulate::RequestLimits LimitsOf(const SoundRequest& request);

// The simulation rounds allowed before a request ends unconfirmed.
inline constexpr int kMostSimulations = 6;

// Designs for `request` with the tables of `shelf`, and proves the design
// with `simulator`; without a simulator (nullptr) the design stands on its
// predictions alone and `simulated` is false. One stage first; where it
// fails for the load or the gain, two (stage_chain.h says when and how).
SoundOutcome DesignSound(const SoundRequest& request, values::TableShelf& shelf,
                         simulate::Simulator* simulator);

// The simulation that proves `outcome`'s design, as the method's last round
// ran it (every figure but the search for the largest input under 1 % THD).
simulate::Measurement MeasureFinalDesign(const SoundOutcome& outcome,
                                         simulate::Simulator& simulator);

// The whole simulation that proves `outcome`'s design, as the method's last
// round ran it: one stage's measurement and, when it meets the request, its
// model spread; a chain checked as CheckStages checks it (the chain's
// measurement and each stage's spread). The outcome of that proof: met, the
// measurement and the spread as the method's own would have them. It runs
// with a first round's rules: a design met only after rounds that tightened
// them may have its spread's corners chosen a little differently.
SoundOutcome ProveFinalDesign(const SoundOutcome& outcome, values::TableShelf& shelf,
                              simulate::Simulator& simulator);

// The least collector current with which any design of the stage reaches a
// gain of 1 into the request's load: the transconductance IC / (VT (1 + T))
// must reach 1 / RL, T being the degeneration the THD limit needs.
double LeastCurrentForUnityGain(const SoundRequest& request, const DesignRules& rules = {});

// One common-emitter stage of the method as built, typed, for `request`
// (its load, input and source the stage's own), its resistors of `resistors`.
design::AmplifierView ViewOfStage(const AnalyticDesign& design, const SoundRequest& request,
                                  values::TableId resistors);

// The request for the parameters the form took, with the THD limit given.
SoundRequest RequestFromParameters(const design::DesignParameters& parameters,
                                   double thd_limit_percent);

}  // namespace vord::sound
