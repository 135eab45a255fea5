#include "sound/junction_distortion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vord::sound {

namespace {

constexpr int kSamples = 128;  // points over one cycle
constexpr int kHighestHarmonic = 15;

}  // namespace

double JunctionCurrent(double v, double T) {
  // Solved for y = ln(1 + x): h(y) = y + T (e^y - 1) - v is increasing and
  // convex, with its root between 0 and v. Newton inside the bracket, with a
  // halving step whenever Newton would leave it.
  double lo = std::min(0.0, v);
  double hi = std::max(0.0, v);
  double y = v / (1.0 + T);
  for (int i = 0; i < 100; ++i) {
    const double ey = std::exp(y);
    const double h = y + T * (ey - 1.0) - v;
    if (h > 0) {
      hi = y;
    } else {
      lo = y;
    }
    double next = y - h / (1.0 + T * ey);
    if (!(next > lo && next < hi)) {
      next = 0.5 * (lo + hi);
    }
    if (std::abs(next - y) <= 1e-13 * (1.0 + std::abs(y))) {
      y = next;
      break;
    }
    y = next;
  }
  return std::expm1(y);
}

double JunctionThd(double u, double T) {
  // cos and sin of k theta at every sample, computed once.
  struct Basis {
    double cos[kSamples][kHighestHarmonic + 1];
    double sin[kSamples][kHighestHarmonic + 1];
    double drive[kSamples];
    int same_as[kSamples];  // an earlier sample of the very same drive, or -1
  };
  static const Basis basis = [] {
    Basis b{};
    for (int n = 0; n < kSamples; ++n) {
      const double theta = 2.0 * std::numbers::pi * n / kSamples;
      b.drive[n] = std::sin(theta);
      for (int k = 0; k <= kHighestHarmonic; ++k) {
        b.cos[n][k] = std::cos(k * theta);
        b.sin[n][k] = std::sin(k * theta);
      }
    }
    // sin(pi - theta) = sin(theta): the half cycles' samples pair up, and
    // where the two drives are the same number the junction is solved once.
    for (int n = 0; n < kSamples; ++n) {
      b.same_as[n] = -1;
      for (int m = 0; m < n; ++m) {
        if (b.drive[m] == b.drive[n]) {
          b.same_as[n] = m;
          break;
        }
      }
    }
    return b;
  }();
  double re[kHighestHarmonic + 1] = {};
  double im[kHighestHarmonic + 1] = {};
  double current[kSamples];
  for (int n = 0; n < kSamples; ++n) {
    const int same = basis.same_as[n];
    const double x = same >= 0 ? current[same] : JunctionCurrent(u * basis.drive[n], T);
    current[n] = x;
    for (int k = 1; k <= kHighestHarmonic; ++k) {
      re[k] += x * basis.cos[n][k];
      im[k] += x * basis.sin[n][k];
    }
  }
  double distortion = 0;
  for (int k = 2; k <= kHighestHarmonic; ++k) {
    distortion += re[k] * re[k] + im[k] * im[k];
  }
  return std::sqrt(distortion / (re[1] * re[1] + im[1] * im[1]));
}

CurrentPeaks JunctionPeaks(double u, double T) {
  return {JunctionCurrent(u, T), JunctionCurrent(-u, T)};
}

namespace {

double SolveDegeneration(double u, double thd_fraction, double max_swing) {
  // The swing bound: the rise reaches max_swing when ln(1 + s) + T s = u.
  const double for_swing = std::max(0.0, (u - std::log1p(max_swing)) / max_swing);
  if (JunctionThd(u, for_swing) <= thd_fraction) {
    return for_swing;
  }
  // THD falls as T grows; bisect on ln(1 + T).
  double lo = std::log1p(for_swing);
  double hi = lo + 1.0;
  while (JunctionThd(u, std::expm1(hi)) > thd_fraction && hi < 40.0) {
    hi += 1.0;
  }
  for (int i = 0; i < 50; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (JunctionThd(u, std::expm1(mid)) > thd_fraction) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return std::expm1(hi);
}

}  // namespace

double DegenerationFor(double u, double thd_fraction, double max_swing) {
  // The same request asks again for every part and every round, and a
  // request's rounds go back to earlier aims: keep the last answers.
  struct Answer {
    double u = -1, thd = -1, swing = -1, T = 0;
  };
  constexpr std::size_t kKept = 8;
  thread_local std::array<Answer, kKept> kept;
  thread_local std::size_t next = 0;
  for (const Answer& a : kept) {
    if (a.u == u && a.thd == thd_fraction && a.swing == max_swing) return a.T;
  }
  Answer& slot = kept[next];
  next = (next + 1) % kKept;
  slot = {u, thd_fraction, max_swing, SolveDegeneration(u, thd_fraction, max_swing)};
  return slot.T;
}

}  // namespace vord::sound
