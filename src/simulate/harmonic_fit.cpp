#include "simulate/harmonic_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numbers>

namespace vord::simulate {

namespace {

constexpr int kSamplesPerCycle = 256;
// The constant, the drift's straight line and its bend, and the cosine and
// sine of each harmonic. The coupling network settles as a slow exponential:
// a straight line alone leaves its bend, about a millionth of the signal,
// in the harmonics, which is the whole distortion of a small input.
constexpr int kDriftTerms = 3;
constexpr int kUnknowns = kDriftTerms + 2 * kHarmonics;

// Linear interpolation of (time, values) at t; both ascending in time.
// `upper` is where the search for the first time not before t starts (the
// samples come in ascending order), and is left there.
double At(std::span<const double> time_s, std::span<const double> values, double t,
          std::size_t& upper) {
  while (upper < time_s.size() && time_s[upper] < t) {
    ++upper;
  }
  if (upper == 0) {
    return values.front();
  }
  if (upper == time_s.size()) {
    return values.back();
  }
  const std::size_t i = upper;
  const double t0 = time_s[i - 1];
  const double t1 = time_s[i];
  const double share = t1 > t0 ? (t - t0) / (t1 - t0) : 0.0;
  return values[i - 1] + share * (values[i] - values[i - 1]);
}

// The least-squares system of a window of `cycles` cycles, which depends on
// nothing else: each sample's basis (the drift's terms in the window's own
// time from -1/2 to 1/2, then the cosine and sine of each harmonic in the
// phase of the sine), and the normal equations eliminated once, with
// partial pivoting, the multipliers kept below the diagonal.
struct WindowSystem {
  bool ok = false;  // false for a singular system
  int samples = 0;
  std::vector<double> basis;  // kUnknowns a sample
  std::vector<double> lu;     // kUnknowns x kUnknowns
  std::vector<int> pivots;    // the row swapped into each column's place
};

WindowSystem MakeWindowSystem(int cycles) {
  WindowSystem w;
  w.samples = kSamplesPerCycle * cycles;
  const int n = kUnknowns;
  w.basis.resize(static_cast<std::size_t>(w.samples) * n);
  std::vector<double> a(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < w.samples; ++i) {
    double* basis = &w.basis[static_cast<std::size_t>(i) * n];
    const double share = (i + 0.5) / w.samples;
    const double x = share - 0.5;
    basis[0] = 1;
    basis[1] = x;
    basis[2] = x * x - 1.0 / 12;  // about orthogonal to the constant over the window
    // Each harmonic from the one below it by the angle sum: one cosine and
    // one sine a sample.
    const double phase = 2 * std::numbers::pi * cycles * share;
    const double c1 = std::cos(phase);
    const double s1 = std::sin(phase);
    double ck = c1;
    double sk = s1;
    for (int k = 1; k <= kHarmonics; ++k) {
      basis[kDriftTerms + 2 * k - 2] = ck;
      basis[kDriftTerms + 2 * k - 1] = sk;
      const double next_c = ck * c1 - sk * s1;
      sk = sk * c1 + ck * s1;
      ck = next_c;
    }
    for (int r = 0; r < n; ++r) {
      for (int c = r; c < n; ++c) {
        a[r * n + c] += basis[r] * basis[c];
      }
    }
  }
  for (int r = 1; r < n; ++r) {
    for (int c = 0; c < r; ++c) {
      a[r * n + c] = a[c * n + r];
    }
  }
  w.pivots.resize(n);
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int row = col + 1; row < n; ++row) {
      if (std::abs(a[row * n + col]) > std::abs(a[pivot * n + col])) {
        pivot = row;
      }
    }
    if (std::abs(a[pivot * n + col]) < 1e-300) {
      return w;
    }
    w.pivots[col] = pivot;
    if (pivot != col) {
      // The multipliers of the columns before stay with the rows they were
      // made for: the right-hand side is swapped and reduced in that order.
      for (int k = col; k < n; ++k) {
        std::swap(a[col * n + k], a[pivot * n + k]);
      }
    }
    for (int row = col + 1; row < n; ++row) {
      const double factor = a[row * n + col] / a[col * n + col];
      for (int k = col + 1; k < n; ++k) {
        a[row * n + k] -= factor * a[col * n + k];
      }
      a[row * n + col] = factor;
    }
  }
  w.lu = std::move(a);
  w.ok = true;
  return w;
}

// The system of `cycles` cycles, made once for the windows the measurement
// uses (a few cycles), for any other each time into `own`.
const WindowSystem& SystemFor(int cycles, WindowSystem& own) {
  constexpr int kKept = 8;
  static std::array<std::once_flag, kKept> made;
  static std::array<WindowSystem, kKept> kept;
  if (cycles > kKept) {
    own = MakeWindowSystem(cycles);
    return own;
  }
  const auto k = static_cast<std::size_t>(cycles - 1);
  std::call_once(made[k], [&] { kept[k] = MakeWindowSystem(cycles); });
  return kept[k];
}

// Solves the eliminated system `w` for the right-hand side `b`, in place.
void Solve(const WindowSystem& w, std::vector<double>& b) {
  const int n = kUnknowns;
  for (int col = 0; col < n; ++col) {
    std::swap(b[col], b[w.pivots[col]]);
    for (int row = col + 1; row < n; ++row) {
      b[row] -= w.lu[row * n + col] * b[col];
    }
  }
  for (int row = n - 1; row >= 0; --row) {
    double sum = b[row];
    for (int k = row + 1; k < n; ++k) {
      sum -= w.lu[row * n + k] * b[k];
    }
    b[row] = sum / w.lu[row * n + row];
  }
}

}  // namespace

HarmonicFit FitHarmonics(std::span<const double> time_s, std::span<const double> values,
                         double frequency_Hz, double start_s, int cycles) {
  HarmonicFit fit;
  if (time_s.size() < 2 || time_s.size() != values.size() || frequency_Hz <= 0 || cycles < 1) {
    return fit;
  }
  const double period_s = 1.0 / frequency_Hz;
  const double span_s = cycles * period_s;
  if (time_s.back() < start_s + span_s * 0.999) {
    return fit;
  }
  WindowSystem own;
  const WindowSystem& system = SystemFor(cycles, own);
  if (!system.ok) {
    return fit;
  }
  const int samples = system.samples;
  std::vector<double> right(kUnknowns, 0.0);
  std::vector<double> y(samples);
  std::size_t upper = 0;
  for (int i = 0; i < samples; ++i) {
    y[i] = At(time_s, values, start_s + span_s * (i + 0.5) / samples, upper);
    const double* basis = &system.basis[static_cast<std::size_t>(i) * kUnknowns];
    for (int r = 0; r < kUnknowns; ++r) {
      right[r] += basis[r] * y[i];
    }
  }
  Solve(system, right);
  fit.mean = right[0];
  fit.drift_per_s = right[1] / span_s;
  double harmonics_squared = 0;
  for (int k = 1; k <= kHarmonics; ++k) {
    const double amplitude =
        std::hypot(right[kDriftTerms + 2 * k - 2], right[kDriftTerms + 2 * k - 1]);
    fit.amplitudes.push_back(amplitude);
    if (k >= 2) {
      harmonics_squared += amplitude * amplitude;
    }
  }
  fit.thd_percent =
      fit.amplitudes[0] > 0 ? 100 * std::sqrt(harmonics_squared) / fit.amplitudes[0] : 0;
  for (int i = 0; i < samples; ++i) {
    const double* basis = &system.basis[static_cast<std::size_t>(i) * kUnknowns];
    const double excursion = y[i] - (right[0] + right[1] * basis[1] + right[2] * basis[2]);
    fit.peak_pos = std::max(fit.peak_pos, excursion);
    fit.peak_neg = std::max(fit.peak_neg, -excursion);
  }
  fit.ok = true;
  return fit;
}

}  // namespace vord::simulate
