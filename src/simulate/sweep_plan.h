// How far and how finely each analysis of an amplifier runs: the AC sweep
// around the band asked for, and the transient's sine, settling and
// measured cycles.
#pragma once

#include "simulate/amplifier.h"

namespace vord::simulate {

// The transient's sine sits a decade above the lowest frequency asked for,
// in the band where the coupling and bypass capacitors should no longer act.
inline constexpr double kSignalFrequencyPerLowest = 10;

inline constexpr double kAcStartPerLowest = 0.01;  // the sweep starts two decades below fLow
inline constexpr double kAcStop_Hz = 1e9;          // above every part's transition frequency
inline constexpr int kAcPointsPerDecade = 20;

// Cycles of the sine before the measured ones: the coupling network's start
// settles, and what is left is a slow drift that the measurement fits out.
inline constexpr int kSettleCycles = 4;
// The search for the largest input under 1 % THD and the transient at the
// worst corner settle less and measure one cycle: the figures they take
// (THD near 1 %, VCE's minimum) move by well under 1 % with it.
inline constexpr int kShortSettleCycles = 2;
inline constexpr int kShortMeasuredCycles = 1;
inline constexpr int kMeasuredCycles = 2;
inline constexpr int kStepsPerCycle = 64;

struct SweepPlan {
  double ac_start_Hz = 0;
  double ac_stop_Hz = 0;
  int ac_points_per_decade = 0;
  double signal_frequency_Hz = 0;
  double tran_step_s = 0;
  double tran_stop_s = 0;
  double tran_max_step_s = 0;
  double settle_s = 0;  // the measured cycles start here
  int measured_cycles = 0;
};

SweepPlan PlanSweeps(const Amplifier& amplifier, double signal_frequency_Hz,
                     int settle_cycles = kSettleCycles, int measured_cycles = kMeasuredCycles);

}  // namespace vord::simulate
