// An emitter follower after the gain stage, for loads too low for the gain
// stage to drive: designed by the gain stage's rules (VCE margins at the
// tolerance corners, derated ratings, a stiff divider, capacitors for the
// band, stocked values of the tolerance), with the class A condition of a
// follower: at its corner of least current, with the minimum-gain model,
// the transistor still carries current at the output's negative peak.
//
// The follower's signal obeys the degenerated junction's equation of the
// gain stage (junction_distortion.h) with the emitter's whole AC load,
// RE || RL, as the degeneration: its distortion and its current's swing
// come from the same solution.
#pragma once

#include "sound/bias_point.h"
#include "sound/stage_evaluation.h"
#include "sound/stock_values.h"

namespace vord::sound {

// A follower's bias needs no stiff divider: its current is held by its
// emitter resistor, which is as large as the load or larger, and what the
// current gain's spread does to it is judged where it matters, the class A
// condition at the corner of least current with the minimum-gain model and
// the ratings at the corner of most. A divider carrying twice the base
// current at the least gain moves the current over a current gain's
// 1 : 3 spread by about an eighth, and keeps the
// follower's input impedance near a third of its base's, where one stiff at
// ten times keeps a twelfth: the gain stage before it sees that load.
inline constexpr double kFollowerDividerStiffness = 2.0;
// W: a follower into a low load carries the load's peak current as its
// bias, and its emitter resistor dissipates most of the supply's power: it
// may take 2.5 W at its corner of most current, bought as a 5 W power
// resistor (the parts list rates every resistor at twice its worst
// dissipation).
inline constexpr double kFollowerResistorWatts = 2.5;

// The rules a follower is designed and judged by: `rules` with the
// follower's divider stiffness and emitter resistor's dissipation.
DesignRules FollowerRules(DesignRules rules);

// What the follower is asked for besides the request's supply, load, band
// and tolerance.
struct FollowerAsk {
  double out_peak_volts = 0;  // the output's peak at the load
  double source_ohm = 0;      // what drives its C1: the gain stage's collector resistor
  double thd_fraction = 0;    // the share of THD it may add, as a fraction (0.002 is 0.2 %)
  // V: a band its base's DC voltage keeps out of at every corner (the
  // collector's before it, so that the coupling capacitor between them
  // keeps one polarity); none when avoid_high <= avoid_low.
  double avoid_low = 0;
  double avoid_high = 0;
};

struct FollowerFigures {
  bool feasible = false;
  BiasPoint nominal;     // typical model, nominal values
  BiasPoint highest;     // typical model, the corner of highest current
  BiasPoint lowest;      // minimum-gain model, the corner of lowest current
  double beta = 0;       // typical gain at the nominal point
  double beta_min = 0;   // the least gain there
  double re = 0;         // ohm, VT / IC
  double gain = 0;       // from the gain stage's collector (open) to the load
  double base_gain = 0;  // from the base to the load
  double Zin = 0;        // ohm, at the base with the load, typical model
  double Zin_min = 0;    // ohm, minimum-gain model
  // ohm, typical model with the small-signal current gain dIC / dIB, which
  // high injection holds below IC / IB: what the stage before drives.
  double Zin_signal = 0;
  double Zout = 0;            // ohm, seen by the load at the emitter
  double vce_min = 0;         // V, the least VCE at the output's peak, highest corner
  double current_fall = 0;    // the current's least value over its bias, lowest corner (> -1)
  double thd = 0;             // fraction, from the junction's equation, nominal
  double supply_current = 0;  // A, collector and divider at the corner of highest current
};

// The follower's figures for `network` (RC and RES 0, REb its whole emitter
// resistor) with `part`; `feasible` says whether every limit holds.
FollowerFigures EvaluateFollower(const PartContext& part, const BiasNetwork& network,
                                 const SoundRequest& request, const FollowerAsk& ask,
                                 const DesignRules& rules);

struct FollowerDesign {
  bool found = false;
  PartContext part;
  BiasNetwork calc;   // as computed
  BiasNetwork stock;  // stocked
  FollowerFigures figures;
  double C1calc = 0, C2calc = 0;  // F
  float C1 = 0, C2 = 0;           // F, stocked
};

// The follower of least current with `part` that keeps every limit with
// stocked values, its emitter voltage the one of most input impedance at
// that current; `found` false when none does.
FollowerDesign DesignFollower(const PartContext& part, const SoundRequest& request,
                              const FollowerAsk& ask, const DesignRules& rules,
                              const StockValues& resistors, const StockValues& capacitors);

// The follower's coupling capacitors: C1 against the source and its input,
// C2 against its output and the load, each pole at its share of fLow.
void ChooseFollowerCapacitors(FollowerDesign& design, const SoundRequest& request,
                              const FollowerAsk& ask, const DesignRules& rules,
                              const StockValues& capacitors);

}  // namespace vord::sound
