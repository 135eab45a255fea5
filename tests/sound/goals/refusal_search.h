// A search of its own for a design that meets a request the sound method
// refused: independent of the method's analytic design, it walks a bounded
// grid of collector currents, emitter voltages, divider currents, emitter
// splits and collector resistors for every part the request may use, keeps
// what simple operating-point and small-signal equations of its own allow
// (with slack, so that the equations' errors do not hide a design), rounds
// to the stocked values and simulates the best few, judged as "meets the
// request" judges a design (its band's top, the request's or ten times the
// lowest frequency, included).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "simulate/amplifier.h"
#include "simulate/model_card_parser.h"
#include "simulate/simulator.h"
#include "simulate/verdict.h"
#include "sound/sound_request.h"
#include "values/standard_value_table.h"

namespace vord::goals {

struct SearchBounds {
  int current_steps = 24;                          // collector currents, log-spaced
  double least_current = 10e-6;                    // A; the most is half the part's rating
  int emitter_steps = 10;                          // emitter voltages, log-spaced
  double least_emitter = 0.1;                      // V
  double most_emitter_share = 0.6;                 // of the supply
  std::vector<double> stiffness = {10.5, 20, 40};  // divider current over the least base current
  std::vector<double> splits = {0, 0.02, 0.05, 0.1, 0.2, 0.35, 0.5, 0.7, 0.9};  // unbypassed share
  int collector_steps = 10;  // RC as a share of what the supply leaves
  int simulated = 6;         // candidates simulated
  int refinements = 2;       // gain corrections of the best candidate near a target
  double slack = 1.0;        // margins below the limits a candidate may have and be kept
};

// Whether a design that meets the request with its own card meets it
// across the part's spread too: empty when it does, else what breaks.
using SpreadJudge = std::function<std::string(const simulate::Amplifier&)>;

struct SearchResult {
  int parts = 0;             // parts the request may use
  long long candidates = 0;  // networks evaluated by the equations
  long long kept = 0;        // within the equations' limits (with slack)
  int simulations = 0;
  // A simulated candidate meets the request: with its own card, and, when
  // a spread judge is given, across the part's spread too.
  bool beaten = false;
  bool met_with_card = false;  // a simulated candidate meets it with its own card
  std::string across;          // with a judge: what the spread broke of the last met with its card
  simulate::Amplifier best;    // the one that meets it, or the nearest simulated
  simulate::Verdict verdict;   // of `best`
  double best_gain = 0;        // simulated mid-band gain of `best`
};

// The DC current gain IC / IB of a Gummel-Poon card at collector current
// `IC` and `VCE` (magnitudes), by the search's own equations.
double CurrentGainOf(const simulate::TransistorModel& model, double IC, double VCE);

// The rules every candidate keeps besides the request: stocked resistors of
// the request's tolerance series and stocked capacitors, a part rated for
// the supply, within half its rated current and dissipation at the corner
// of highest current, every resistor within 1 W, the divider's current at
// least 10 times the base current at the least gain.
// With `across`, a candidate met with its own card is judged across the
// spread, and the search goes on to the next when it breaks there.
SearchResult SearchForDesign(const sound::SoundRequest& request, values::TableShelf& shelf,
                             simulate::Simulator& simulator, const SearchBounds& bounds = {},
                             const SpreadJudge& across = {});

}  // namespace vord::goals
