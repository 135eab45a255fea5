#include "sound/bias_point.h"

#include <algorithm>
#include <cmath>

namespace vord::sound {

namespace {

// The root of the increasing function `f` between lo and hi: Newton steps on
// a numerical slope, kept inside the bracket by halving.
template <typename F>
double IncreasingRoot(F f, double lo, double hi, double start) {
  double x = std::clamp(start, lo, hi);
  for (int i = 0; i < 60; ++i) {
    const double fx = f(x);
    if (fx > 0) {
      hi = x;
    } else {
      lo = x;
    }
    if (hi - lo < 1e-10) break;
    const double h = 1e-7;
    const double slope = (f(x + h) - fx) / h;
    double next = slope > 0 ? x - fx / slope : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::abs(next - x) < 1e-10) {
      x = next;
      break;
    }
    x = next;
  }
  return x;
}

}  // namespace

double JunctionVoltageFor(const TransistorModel& model, double IC, double vce) {
  const double start = model.NF * kThermalVoltage * std::log(IC / model.IS + 1.0);
  return IncreasingRoot(
      [&](double vbe) {
        return std::log(ForwardCurrents(model, vbe, vce).IC + 1e-300) - std::log(IC);
      },
      0.0, 1.5, start);
}

BiasPoint SolveBias(const TransistorModel& model, double base_current_factor,
                    const BiasNetwork& network, double Vcc) {
  const double Vth = Vcc * network.R2 / (network.R1 + network.R2);
  const double Rth = network.R1 * network.R2 / (network.R1 + network.R2);
  const double Re = network.RES + network.REb + model.RE;
  const double Rc = network.RC + model.RC;
  BiasPoint point;
  double vce = 0.5 * Vcc;
  const double vt = model.NF * kThermalVoltage;
  const double highest = std::min(1.5, Vth);
  // The start: the ideal junction at the current the loop allows with a
  // junction of 0.65 V, refined once; Newton then needs a few steps.
  double vbe = 0.6;
  {
    const double loop = Re + (Rth + model.RB) / (model.BF + 1);
    double v = 0.65;
    for (int k = 0; k < 2; ++k) {
      const double IE = (Vth - v) / loop;
      if (!(IE > 0) || !(loop > 0)) break;
      v = vt * std::log(IE / model.IS + 1.0);
    }
    if (v > 0 && v < highest) vbe = v;
  }
  // One step closer with the model's own currents at `v`: the junction
  // voltage that carries the current the loop allows at the gain found there.
  auto closer = [&](double v) {
    const JunctionCurrents c = ForwardCurrents(model, v, vce);
    const double ib = c.IB * base_current_factor;
    if (!(c.IC > 0) || !(ib > 0)) return v;
    const double beta = c.IC / ib;
    const double IC = (Vth - v) / (Re + (Rth + model.RB) / (beta + 1)) * beta / (beta + 1);
    if (!(IC > 0)) return v;
    const double next = v + vt * std::log(IC / c.IC);
    return next > 0 && next < highest ? next : v;
  };
  // The loop equation Vth = IB (Rth + RB) + vbe + IE Re rises with vbe;
  // solve it, then settle the Early effect with a second pass.
  for (int pass = 0; pass < 2; ++pass) {
    vbe = closer(vbe);
    vbe = IncreasingRoot(
        [&](double v) {
          const JunctionCurrents c = ForwardCurrents(model, v, vce);
          const double ib = c.IB * base_current_factor;
          return ib * (Rth + model.RB) + v + (c.IC + ib) * Re - Vth;
        },
        0.0, highest, vbe);
    const JunctionCurrents c = ForwardCurrents(model, vbe, vce);
    point.IC = c.IC;
    point.IB = c.IB * base_current_factor;
    const double IE = point.IC + point.IB;
    point.VE = IE * (network.RES + network.REb);
    point.VB = Vth - point.IB * Rth;
    point.VCE = Vcc - point.IC * Rc - IE * Re;
    vce = std::max(0.1, point.VCE);
  }
  return point;
}

}  // namespace vord::sound
