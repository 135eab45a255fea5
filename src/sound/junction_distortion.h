// The distortion of a degenerated base-emitter junction driven by a sine.
//
// With a voltage source at the base and an unbypassed emitter resistance, the
// collector current i = IC (1 + x) follows
//   ln(1 + x) + T x = u sin(theta),
// where u is the peak base drive over VT and T = gm x (the emitter resistance
// the signal sees). x(theta) is the relative collector current over one cycle.
#pragma once

namespace vord::sound {

// The relative collector current x at one instant of drive v = u sin(theta).
// REQUIRES: T >= 0.
double JunctionCurrent(double v, double T);

// Total harmonic distortion of x(theta) over a whole cycle, as a fraction
// (0.01 is 1 %), from the harmonics 2 to 15.
double JunctionThd(double u, double T);

// The smallest degeneration T for which the THD is at most `thd_fraction`
// and the current swings by at most `max_swing` of IC either way.
// REQUIRES: u > 0, thd_fraction > 0, 0 < max_swing < 1.
double DegenerationFor(double u, double thd_fraction, double max_swing);

// The peaks of x over a cycle: the rise (positive) and the fall (negative).
struct CurrentPeaks {
  double rise = 0;
  double fall = 0;
};
CurrentPeaks JunctionPeaks(double u, double T);

}  // namespace vord::sound
