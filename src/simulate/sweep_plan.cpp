/*
 * Turns the amplifier's lowest frequency and a sine's frequency into the ranges and steps of the
 * AC sweep and the transient.
 */
#include "simulate/sweep_plan.h"

namespace vord::simulate {

SweepPlan PlanSweeps(const Amplifier& amplifier, double signal_frequency_Hz, int settle_cycles,
                     int measured_cycles) {
  SweepPlan plan;
  plan.ac_start_Hz = kAcStartPerLowest * amplifier.fLow;
  plan.ac_stop_Hz = kAcStop_Hz;
  plan.ac_points_per_decade = kAcPointsPerDecade;
  plan.signal_frequency_Hz = signal_frequency_Hz;
  // The frequency must not be zero, as every time below scales with this period: 200 Hz gives 5
  // ms, and a step of 78.125 us.
  const double period_s = 1.0 / signal_frequency_Hz;
  plan.tran_step_s = period_s / kStepsPerCycle;
  plan.tran_max_step_s = plan.tran_step_s;
  plan.settle_s = settle_cycles * period_s;
  plan.measured_cycles = measured_cycles;
  plan.tran_stop_s = (settle_cycles + measured_cycles) * period_s;
  return plan;
}

}  // namespace vord::simulate
