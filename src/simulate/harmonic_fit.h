// The harmonics of a periodic waveform over whole cycles, with a constant
// and a slow drift (a straight line and its bend) fitted out together with
// them: the settling of the coupling capacitors that remains after the
// first cycles.
#pragma once

#include <span>
#include <vector>

namespace vord::simulate {

inline constexpr int kHarmonics = 10;  // THD counts harmonics 2 to 10

struct HarmonicFit {
  bool ok = false;                 // false when the window holds too few samples
  double mean = 0;                 // the fitted drift's mean over the window
  double drift_per_s = 0;          // the fitted straight line's slope
  std::vector<double> amplitudes;  // peak amplitude of harmonic k at index k - 1
  double thd_percent = 0;          // sqrt(sum of harmonics 2..10 squared) / fundamental
  double peak_pos = 0;             // largest excursion above the fitted drift
  double peak_neg = 0;             // largest excursion below it, as a magnitude
};

// Fits `values` sampled at `time_s` between `start_s` and `start_s + cycles /
// frequency_Hz`, resampled uniformly by linear interpolation.
HarmonicFit FitHarmonics(std::span<const double> time_s, std::span<const double> values,
                         double frequency_Hz, double start_s, int cycles);

}  // namespace vord::simulate
