#include "simulate/harmonic_fit.h"

#include <algorithm>
#include <cmath>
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
double At(std::span<const double> time_s, std::span<const double> values, double t) {
  const auto upper = std::lower_bound(time_s.begin(), time_s.end(), t);
  if (upper == time_s.begin()) {
    return values.front();
  }
  if (upper == time_s.end()) {
    return values.back();
  }
  const std::size_t i = static_cast<std::size_t>(upper - time_s.begin());
  const double t0 = time_s[i - 1];
  const double t1 = time_s[i];
  const double share = t1 > t0 ? (t - t0) / (t1 - t0) : 0.0;
  return values[i - 1] + share * (values[i] - values[i - 1]);
}

// Solves the normal equations a x = b in place by Gaussian elimination with
// partial pivoting; false for a singular system.
bool Solve(std::vector<double>& a, std::vector<double>& b, int n) {
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int row = col + 1; row < n; ++row) {
      if (std::abs(a[row * n + col]) > std::abs(a[pivot * n + col])) {
        pivot = row;
      }
    }
    if (std::abs(a[pivot * n + col]) < 1e-300) {
      return false;
    }
    if (pivot != col) {
      for (int k = 0; k < n; ++k) {
        std::swap(a[col * n + k], a[pivot * n + k]);
      }
      std::swap(b[col], b[pivot]);
    }
    for (int row = col + 1; row < n; ++row) {
      const double factor = a[row * n + col] / a[col * n + col];
      for (int k = col; k < n; ++k) {
        a[row * n + k] -= factor * a[col * n + k];
      }
      b[row] -= factor * b[col];
    }
  }
  for (int row = n - 1; row >= 0; --row) {
    double sum = b[row];
    for (int k = row + 1; k < n; ++k) {
      sum -= a[row * n + k] * b[k];
    }
    b[row] = sum / a[row * n + row];
  }
  return true;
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
  const int samples = kSamplesPerCycle * cycles;
  const double middle_s = start_s + span_s / 2;
  const double omega = 2 * std::numbers::pi * frequency_Hz;

  std::vector<double> normal(kUnknowns * kUnknowns, 0.0);
  std::vector<double> right(kUnknowns, 0.0);
  std::vector<double> basis(kUnknowns);
  std::vector<double> y(samples);
  std::vector<double> t(samples);
  for (int i = 0; i < samples; ++i) {
    t[i] = start_s + span_s * (i + 0.5) / samples;
    y[i] = At(time_s, values, t[i]);
    const double x = (t[i] - middle_s) / span_s;
    basis[0] = 1;
    basis[1] = x;
    basis[2] = x * x - 1.0 / 12;  // about orthogonal to the constant over the window
    // Each harmonic from the one below it by the angle sum: one cosine and
    // one sine a sample.
    const double c1 = std::cos(omega * (t[i] - start_s));
    const double s1 = std::sin(omega * (t[i] - start_s));
    double ck = c1;
    double sk = s1;
    for (int k = 1; k <= kHarmonics; ++k) {
      basis[kDriftTerms + 2 * k - 2] = ck;
      basis[kDriftTerms + 2 * k - 1] = sk;
      const double next_c = ck * c1 - sk * s1;
      sk = sk * c1 + ck * s1;
      ck = next_c;
    }
    for (int r = 0; r < kUnknowns; ++r) {
      right[r] += basis[r] * y[i];
      for (int c = r; c < kUnknowns; ++c) {
        normal[r * kUnknowns + c] += basis[r] * basis[c];
      }
    }
  }
  for (int r = 1; r < kUnknowns; ++r) {
    for (int c = 0; c < r; ++c) {
      normal[r * kUnknowns + c] = normal[c * kUnknowns + r];
    }
  }
  if (!Solve(normal, right, kUnknowns)) {
    return fit;
  }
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
    const double x = (t[i] - middle_s) / span_s;
    const double excursion = y[i] - (right[0] + right[1] * x + right[2] * (x * x - 1.0 / 12));
    fit.peak_pos = std::max(fit.peak_pos, excursion);
    fit.peak_neg = std::max(fit.peak_neg, -excursion);
  }
  fit.ok = true;
  return fit;
}

}  // namespace vord::simulate
