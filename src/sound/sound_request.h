// What the sound method is asked for, and the figures it aims at.
#pragma once

#include <string>

namespace vord::sound {

// How far from a target gain the design may come: a share of the target.
inline constexpr double kGainTolerance = 0.05;

struct SoundRequest {
  bool pnp = false;
  double Vcc = 0;                  // V, supply magnitude
  double fLow = 0;                 // Hz, lowest signal frequency
  double Vin = 0;                  // V RMS, largest input
  double RL = 0;                   // ohm, load
  float tol = 1;                   // percent: 1, 5 or 10 (any other value is taken as 1)
  double thd_limit_percent = 1.0;  // THD allowed at the largest input
  // What a request may add; 0 (or empty) leaves each to the method.
  double target_gain = 0;           // from the source's EMF to the load; 0: the most
  double Rs = 0;                    // ohm, the source's impedance (0: an ideal source)
  double Zin_least = 0;             // ohm, least input impedance at the minimum-gain model
  double fHigh = 0;                 // Hz, the band's top; 0: band_top_factor x fLow
  double supply_current_limit = 0;  // A, the most the stage may draw; 0: any
  std::string part;                 // the transistor insisted on; empty: any of the catalogue
  // F across the load: a next stage's input capacitance, which the
  // collector's pole works against beside the collector's own.
  double load_capacitance = 0;
};

// The design rules: margins the first design keeps, which the simulation
// rounds may tighten.
struct DesignRules {
  double thd_aim = 0.75;           // share of the THD limit the first design aims at
  double vce_floor_volts = 1.0;    // VCE at every corner and instant
  double vce_margin_volts = 0.25;  // kept above the floor
  double swing_allowance = 0.03;   // large-signal growth of the output peak
  double max_current_swing = 0.8;  // collector current swing within this share of IC
  double c1_c2_pole_share = 0.15;  // C1 and C2 poles at this share of fLow
  double c3_pole_share = 0.6;      // C3 pole at this share of fLow
  double band_top_factor = 10.0;   // the band it must work in: fLow to this x fLow
  double hf_headroom = 3.0;        // fT and high-frequency poles this far above the band top
  // The transition frequency's share of that headroom: below 1 where the
  // simulation is to show that a slower part holds the band (the current
  // gain's roll-off at the band's top left to it).
  double ft_relief = 1.0;
  // The least input impedance the search keeps, over the one asked for: the
  // rounds raise it where the simulation reads less (the Miller capacitance
  // of a stage with gain lowers it at the band's frequencies).
  double zin_aim = 1.0;
  double divider_stiffness = 10.0;  // divider current over the base current at minimum gain
  double resistor_watts = 1.0;      // most any resistor dissipates
  double derating = 0.5;            // share of the rated current and dissipation used
  double gain_share = 0.9;          // lowest current within this share of the best gain
  // The target the search aims at, over the target asked for: the
  // simulation rounds correct the prediction's error with it.
  double gain_correction = 1.0;
  // The part's spread (model_spread.h): whether the design keeps its margins
  // there too, and the margins it keeps. The limits themselves hold there
  // with a little to spare for the equations' error.
  bool model_spread = true;
  // Whether the target gain's tolerance is judged there too (at nominal
  // resistors, where the request judges it): the search puts the middle of
  // the spread's extremes at the target and keeps them within
  // `spread_gain_share` of the tolerance. Off: the tolerance is kept with
  // the part's own card alone.
  bool spread_gain = true;
  double spread_vce_margin_volts = 0.1;  // kept above the VCE floor
  double spread_thd_aim = 0.95;          // share of the THD limit
  double spread_gain_share = 0.9;        // share of the gain tolerance
};

// The top of the band the design must reach: the request's, or
// `band_top_factor` times the lowest frequency.
inline double BandTop(const SoundRequest& request, const DesignRules& rules) {
  return request.fHigh > 0 ? request.fHigh : rules.band_top_factor * request.fLow;
}

}  // namespace vord::sound
