// What the sound method is asked for, and the figures it aims at.
#pragma once

namespace vord::sound {

struct SoundRequest {
  bool pnp = false;
  double Vcc = 0;                  // V, supply magnitude
  double fLow = 0;                 // Hz, lowest signal frequency
  double Vin = 0;                  // V RMS, largest input
  double RL = 0;                   // ohm, load
  float tol = 1;                   // percent: 1, 5 or 10 (any other value is taken as 1)
  double thd_limit_percent = 1.0;  // THD allowed at the largest input
};

// The design rules: margins the first design keeps, which the simulation
// rounds may tighten.
struct DesignRules {
  double thd_aim = 0.75;            // share of the THD limit the first design aims at
  double vce_floor_volts = 1.0;     // VCE at every corner and instant
  double vce_margin_volts = 0.25;   // kept above the floor
  double swing_allowance = 0.03;    // large-signal growth of the output peak
  double max_current_swing = 0.8;   // collector current swing within this share of IC
  double c1_c2_pole_share = 0.15;   // C1 and C2 poles at this share of fLow
  double c3_pole_share = 0.6;       // C3 pole at this share of fLow
  double band_top_factor = 10.0;    // the band it must work in: fLow to this x fLow
  double hf_headroom = 3.0;         // fT and high-frequency poles this far above the band top
  double divider_stiffness = 10.0;  // divider current over the base current at minimum gain
  double resistor_watts = 1.0;      // most any resistor dissipates
  double derating = 0.5;            // share of the rated current and dissipation used
  double gain_share = 0.9;          // lowest current within this share of the best gain
};

}  // namespace vord::sound
