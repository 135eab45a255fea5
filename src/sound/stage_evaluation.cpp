#include "sound/stage_evaluation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sound/junction_distortion.h"

namespace vord::sound {

double ToleranceFraction(float tol) {
  if (tol == 5.0F) return 0.05;
  if (tol == 10.0F) return 0.10;
  return 0.01;
}

namespace {

BiasNetwork Corner(const BiasNetwork& network, double t, double sign) {
  BiasNetwork corner = network;
  corner.R1 *= 1 - sign * t;
  corner.R2 *= 1 + sign * t;
  corner.RES *= 1 - sign * t;
  corner.REb *= 1 - sign * t;
  corner.RC *= 1 + sign * t;
  return corner;
}

}  // namespace

BiasNetwork HighestCurrentCorner(const BiasNetwork& network, double t) {
  return Corner(network, t, 1);
}

BiasNetwork LowestCurrentCorner(const BiasNetwork& network, double t) {
  return Corner(network, t, -1);
}

double InputCapacitance(const TransistorModel& model, const StageFigures& figures) {
  // The cards' collector junctions grade with about these: the capacitance
  // falls to about half at 5 V of reverse bias.
  constexpr double kJunctionPotential = 0.75;  // V
  constexpr double kGrading = 0.4;
  const BiasPoint& at = figures.nominal;
  const double reverse = std::max(0.0, at.VE + at.VCE - at.VB);
  const double cjc = model.CJC / std::pow(1 + reverse / kJunctionPotential, kGrading);
  const double gm = at.IC / (model.NF * kThermalVoltage);
  return cjc * (1 + figures.gain) + (model.CJE + gm * model.TF) / (1 + figures.T);
}

double OutputResistance(const TransistorModel& model, const BiasPoint& at, double beta, double RES,
                        double base_source) {
  if (!(model.VAF > 0)) return 1e30;
  const double ro = (model.VAF + at.VCE) / at.IC;
  const double gm = at.IC / (model.NF * kThermalVoltage);
  const double emitter = RES + model.RE;
  const double base = beta / gm + model.RB + base_source;
  return ro + (1 + gm * ro) * emitter * base / (emitter + base);
}

RequestNeeds NeedsOf(const SoundRequest& request, const DesignRules& rules) {
  RequestNeeds needs;
  needs.peak_drive_volts = request.Vin * std::numbers::sqrt2;
  needs.u = needs.peak_drive_volts / kThermalVoltage;
  // Every part of a request, and each of its searches, asks the same.
  struct Asked {
    double u = -1, thd = 0, swing = 0, T = 0;
  };
  thread_local Asked last;
  const double thd = rules.thd_aim * request.thd_limit_percent / 100.0;
  if (last.u != needs.u || last.thd != thd || last.swing != rules.max_current_swing) {
    last = {needs.u, thd, rules.max_current_swing,
            DegenerationFor(needs.u, thd, rules.max_current_swing)};
  }
  needs.T = last.T;
  needs.band_top_hz = BandTop(request, rules);
  if (rules.model_spread) {
    // Enough at the part's spread too, where the current and VT move.
    const SpreadNeeds spread = SpreadDegeneration(needs.u, request, rules);
    needs.T = std::max(needs.T, spread.T);
    needs.T_spread_cold = spread.T_cold;
    needs.T_spread_hot = spread.T_hot;
  }
  return needs;
}

namespace {

// The figures and the limits; with `stop_early`, the evaluation ends at the
// first limit broken (the figures then incomplete, `feasible` false). The
// limits are checked in the order their operating points are solved: the
// nominal point's first, then the highest corner's, then the lowest's.
StageFigures Evaluate(const PartContext& part, const BiasNetwork& network,
                      const SoundRequest& request, const RequestNeeds& needs,
                      const DesignRules& rules, bool stop_early) {
  const TransistorModel& model = *part.model;
  const double t = ToleranceFraction(request.tol);
  StageFigures f;
  f.nominal = SolveBias(model, 1.0, network, request.Vcc);
  if (!(f.nominal.IC > 0) || !(f.nominal.VCE > 0)) return f;
  f.beta = f.nominal.IC / f.nominal.IB;
  const double vt = model.NF * kThermalVoltage;
  f.re = vt / f.nominal.IC;
  const double series = network.RES + model.RE + model.RB / (f.beta + 1);
  f.T = f.nominal.IC * series / vt;
  // Most points a search tries fall short of the degeneration: no more to
  // work out for them.
  if (stop_early && !(f.T >= needs.T * 0.999)) return f;
  // The least gain: the table's, or the minimum-gain model's at this current
  // when high injection takes it lower.
  f.beta_min = std::min(
      {f.beta, part.table_beta, CurrentGainAt(*part.min_model, f.nominal.IC, f.nominal.VCE)});
  const double beta_min = f.beta_min;

  const BiasNetwork high = HighestCurrentCorner(network, t);
  const BiasNetwork low = LowestCurrentCorner(network, t);
  if (!stop_early) {
    f.highest = SolveBias(model, 1.0, high, request.Vcc);
    f.lowest = SolveBias(*part.min_model, 1.0, low, request.Vcc);
    if (!(f.highest.IC > 0) || !(f.lowest.IC > 0)) return f;
  }

  const double Rac = network.RC * request.RL / (network.RC + request.RL);
  const double Rth = network.R1 * network.R2 / (network.R1 + network.R2);
  // The gain sees the collector's own output resistance too (Early effect),
  // which the unbypassed emitter raises.
  const double source = request.Rs * Rth / (request.Rs + Rth);
  const double rout = OutputResistance(model, f.nominal, f.beta, network.RES, source);
  const double Rac_out = Rac * rout / (Rac + rout);
  f.gain = f.beta / (f.beta + 1) * Rac_out / (f.re + series);
  const double Zbase = (f.beta + 1) * (f.re + network.RES + model.RE) + model.RB;
  const double Zbase_min = (beta_min + 1) * (f.re + network.RES + model.RE) + model.RB;
  f.Zin = Rth * Zbase / (Rth + Zbase);
  f.Zin_min = Rth * Zbase_min / (Rth + Zbase_min);
  f.effective_gain = request.Rs > 0 ? f.gain * f.Zin / (f.Zin + request.Rs) : f.gain;
  const double looking_in = f.re + network.RES + model.RE + model.RB / (f.beta + 1);
  f.c3_resistance = network.REb * looking_in / (network.REb + looking_in);

  // The limits at the nominal point.
  const double divider_current = f.nominal.VB / network.R2;
  const double base_current_min = f.nominal.IC / beta_min;
  const double two_pi = 2 * std::numbers::pi;
  const double f_needed = rules.hf_headroom * needs.band_top_hz;
  const double collector_pole =
      1.0 / (two_pi * Rac * (model.CJC + request.load_capacitance + 1e-12));
  // The Miller capacitance works against the base resistance and the
  // source beside the divider.
  const double miller_pole =
      1.0 / (two_pi * (model.RB + source + 1.0) * model.CJC * (1 + f.gain) + 1e-30);
  const bool nominal_ok =
      f.T >= needs.T * 0.999 &&
      divider_current >= rules.divider_stiffness * base_current_min * 0.999 &&
      TransitionFrequencyAt(model, f.nominal.IC) >= f_needed * rules.ft_relief &&
      collector_pole >= f_needed && miller_pole >= f_needed && f.nominal.VE > 0 &&
      f.Zin_min >= request.Zin_least;
  if (stop_early) {
    if (!nominal_ok) return f;
    f.highest = SolveBias(model, 1.0, high, request.Vcc);
    if (!(f.highest.IC > 0)) return f;
  }

  // Swing at the highest corner: the junction equation gives the current's
  // rise; the collector falls by it across RC || RL and the emitter rises
  // across RES.
  const double beta_high = f.highest.IC / f.highest.IB;
  const double series_high = high.RES + model.RE + model.RB / (beta_high + 1);
  const double T_high = f.highest.IC * series_high / vt;
  const double rise = JunctionPeaks(needs.u, T_high).rise * (1 + rules.swing_allowance);
  const double RL_high = request.RL * (1 + t);
  const double Rac_high = high.RC * RL_high / (high.RC + RL_high);
  f.vce_min = f.highest.VCE - f.highest.IC * rise * (Rac_high + high.RES + model.RE);
  f.supply_current = f.highest.IC + (request.Vcc - f.highest.VB) / high.R1;
  const bool highest_ok =
      f.vce_min >= rules.vce_floor_volts + rules.vce_margin_volts &&
      f.highest.IC <= rules.derating * part.rating.IC_max_amps &&
      f.highest.IC * f.highest.VCE <= rules.derating * part.rating.P_max_watts &&
      f.highest.IC * f.highest.IC * high.RC <= rules.resistor_watts &&
      f.highest.IC * f.highest.IC * (high.RES + high.REb) <= rules.resistor_watts &&
      (request.supply_current_limit <= 0 || f.supply_current <= request.supply_current_limit);
  if (stop_early) {
    if (!highest_ok) return f;
    f.lowest = SolveBias(*part.min_model, 1.0, low, request.Vcc);
    if (!(f.lowest.IC > 0)) return f;
  }
  const double fall =
      JunctionPeaks(
          needs.u,
          f.lowest.IC * (low.RES + model.RE + model.RB / (f.lowest.IC / f.lowest.IB + 1)) / vt)
          .fall;
  const bool lowest_ok = f.lowest.VCE >= rules.vce_floor_volts + rules.vce_margin_volts &&
                         fall >= -(rules.max_current_swing + 0.1);
  f.feasible = nominal_ok && highest_ok && lowest_ok;
  if (f.feasible && rules.model_spread) {
    f.spread = EvaluateSpread(part, network, request, needs, rules, f.effective_gain, stop_early);
    f.feasible = f.spread.holds;
  }
  return f;
}

}  // namespace

StageFigures EvaluateStage(const PartContext& part, const BiasNetwork& network,
                           const SoundRequest& request, const RequestNeeds& needs,
                           const DesignRules& rules) {
  return Evaluate(part, network, request, needs, rules, false);
}

StageFigures EvaluateStageOrReject(const PartContext& part, const BiasNetwork& network,
                                   const SoundRequest& request, const RequestNeeds& needs,
                                   const DesignRules& rules) {
  return Evaluate(part, network, request, needs, rules, true);
}

}  // namespace vord::sound
