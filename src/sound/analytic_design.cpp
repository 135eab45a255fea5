#include "sound/analytic_design.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "sound/bisection.h"
#include "sound/junction_distortion.h"
#include "sound/model_spread.h"

namespace vord::sound {

namespace {

constexpr int kCurrentSteps = 18;
constexpr int kEmitterSteps = 13;
constexpr double kLowestCurrent = 50e-6;  // A, the grid's first current
constexpr double kLeastCurrent = 2e-6;    // A, the first for a high input impedance
constexpr double kLowestEmitter = 0.2;    // V
constexpr double kHighestEmitterShare = 0.75;
constexpr double kSmallestResistor = 1.0;  // ohm, the tables' first value

// The network for collector current IC and emitter voltage VE, RC still open:
// the emitter split for the degeneration the request needs, the divider
// stiff at the minimum gain.
// `gain_most` is the most gain the input impedance asked for leaves (its
// Miller capacitance at the band's top), or 0 for no bound.
bool NetworkFor(const PartContext& part, double IC, double VE, const SoundRequest& request,
                const RequestNeeds& needs, const DesignRules& rules, BiasNetwork& network,
                double& gain_most) {
  gain_most = 0;
  const TransistorModel& model = *part.model;
  const double vce_guess = std::max(1.0, 0.5 * (request.Vcc - VE));
  const CurrentGains gains = CurrentGainsAt(model, *part.min_model, IC, vce_guess);
  const double beta = gains.model;
  const double IB = IC / beta;
  const double IE = IC + IB;
  const double vt = model.NF * kThermalVoltage;
  const double series_needed = needs.T * vt / IC;
  // The emitter all bypassed where the part's own resistances give the
  // degeneration (a small input at a high current), else at least the
  // tables' first value unbypassed.
  const double unbypassed = series_needed - model.RE - model.RB / (beta + 1);
  network.RES = unbypassed <= 0 ? 0.0 : std::max(kSmallestResistor, unbypassed);
  const double RE_total = VE / IE;
  const double VB = VE + IE * model.RE + JunctionVoltageFor(model, IC, vce_guess) + IB * model.RB;
  if (VB >= request.Vcc - 0.5) return false;
  const double beta_min = std::min({beta, part.table_beta, gains.other});
  // 5 % over the stiffness, so that the check at the solved operating point
  // (its own VCE and current) still passes.
  const double divider = 1.05 * rules.divider_stiffness * IC / beta_min;
  network.R2 = VB / divider;
  network.R1 = (request.Vcc - VB) / (divider + IB);
  if (request.Zin_least > 0) {
    // The input impedance asked for, at the least gain: the divider in
    // parallel with the base, whose impedance the unbypassed resistor
    // raises (less gain, more input impedance), and across both the input
    // capacitance at the band's top: the collector's, multiplied by the
    // gain (Miller), and the emitter junction's and the diffusion
    // capacitance, bootstrapped by the emitter's degeneration, at twice the
    // lowest frequency (the input impedance is read where the gain is
    // most, near the band's bottom for a stage of little gain). The
    // resistance is held some above the impedance asked for, as far as
    // the collector's capacitance at a gain of 3 needs, and the gain then
    // bounded by what capacitance is left; 3 % over for the solved
    // operating point.
    const double z = 1.03 * request.Zin_least;
    const double w = 2 * std::numbers::pi * std::min(2 * request.fLow, needs.band_top_hz);
    // The collector junction's capacitance at its reverse bias (the usual
    // grading, 0.75 V and 0.33, the cards leaving it out).
    const double vcb = std::max(0.0, vce_guess - 0.65);
    const double cjc = model.CJC / std::pow(1 + vcb / 0.75, 0.33);
    const double room = std::min(2.0, 1 + 4 * w * z * cjc);
    const double wanted = z * room;
    const double Rth = network.R1 * network.R2 / (network.R1 + network.R2);
    if (Rth <= wanted) return false;
    const double base = wanted * Rth / (Rth - wanted);
    const double for_zin = (base - model.RB) / (beta_min + 1) - vt / IC - model.RE;
    if (for_zin > network.RES) network.RES = std::max(kSmallestResistor, for_zin);
    const double emitter = vt / IC + network.RES + model.RE;
    const double Rin =
        Rth * ((beta_min + 1) * emitter + model.RB) / (Rth + (beta_min + 1) * emitter + model.RB);
    const double bootstrapped = (model.CJE + model.TF * IC / vt) * (vt / IC) / emitter;
    const double C_most = std::sqrt(std::max(0.0, 1 / (z * z) - 1 / (Rin * Rin))) / w;
    gain_most = std::max(1e-9, (C_most - bootstrapped) / (cjc + 1e-15) - 1);
  }
  network.REb = RE_total - network.RES;
  return network.REb >= kSmallestResistor;
}

// The largest RC whose limits hold at the corner of highest current, from
// that corner's operating point (the Early effect left to the check).
// `model` is the part's card at that corner (the typical one, or the
// spread's hottest), `vce_least` the VCE it must keep.
double LargestCollector(const PartContext& part, const TransistorModel& model, double vce_least,
                        const BiasNetwork& network, const BiasPoint& high,
                        const SoundRequest& request, const RequestNeeds& needs,
                        const DesignRules& rules) {
  const double t = ToleranceFraction(request.tol);
  const double vt = model.NF * kThermalVoltage;
  const double u = needs.u * part.model->NF / model.NF;
  const double beta_high = high.IC / high.IB;
  const double T_high =
      high.IC * (network.RES * (1 - t) + model.RE + model.RB / (beta_high + 1)) / vt;
  const double rise = JunctionPeaks(u, T_high).rise * (1 + rules.swing_allowance);
  const double IE = high.IC + high.IB;
  const double Re = (network.RES + network.REb) * (1 - t) + model.RE;
  const double RL = request.RL * (1 + t);
  const double f_needed = rules.hf_headroom * needs.band_top_hz;
  const double two_pi = 2 * std::numbers::pi;
  const double Rth = network.R1 * network.R2 / (network.R1 + network.R2);
  const double source = model.RB + request.Rs * Rth / (request.Rs + Rth) + 1.0;
  auto holds = [&](double RC) {
    const double RCh = RC * (1 + t);
    const double Rac = RCh * RL / (RCh + RL);
    const double vce = request.Vcc - high.IC * (RCh + model.RC) - IE * Re;
    const double vce_min = vce - high.IC * rise * (Rac + network.RES * (1 - t) + model.RE);
    const double gain = Rac / (vt / high.IC + network.RES + model.RE);
    return vce_min >= vce_least && high.IC * high.IC * RCh <= rules.resistor_watts &&
           1.0 / (two_pi * Rac * (model.CJC + request.load_capacitance + 1e-12)) >= f_needed &&
           1.0 / (two_pi * source * model.CJC * (1 + gain) + 1e-30) >= f_needed;
  };
  if (!holds(kSmallestResistor)) return 0;
  // Where the limits give way, from each limit solved for RC: the bisection
  // then tests only the few resistors nearest to it (and ends where it ends
  // testing them all).
  const double swing = high.IC * (1 + rise);
  const double room = request.Vcc - high.IC * model.RC - IE * Re -
                      high.IC * rise * (network.RES * (1 - t) + model.RE) -
                      (rules.vce_floor_volts + rules.vce_margin_volts);
  // room = IC RCh + IC rise Rac, with Rac = RCh RL / (RCh + RL).
  const double b = room - swing * RL;
  const double d = std::sqrt(b * b + 4 * high.IC * room * RL);
  double largest_RCh = b >= 0 ? (b + d) / (2 * high.IC) : 2 * room * RL / (d - b);
  largest_RCh = std::min(largest_RCh, rules.resistor_watts / (high.IC * high.IC));
  if (f_needed > 0) {
    // The poles bound Rac, and with it RCh.
    const double Rac_for_collector =
        1.0 / (two_pi * f_needed * (model.CJC + request.load_capacitance + 1e-12));
    const double gain_for_miller = 1.0 / (f_needed * two_pi * source * model.CJC) - 1;
    const double Rac_for_miller = gain_for_miller * (vt / high.IC + network.RES + model.RE);
    const double Rac_most = std::min(Rac_for_collector, Rac_for_miller);
    if (Rac_most < RL) largest_RCh = std::min(largest_RCh, Rac_most * RL / (RL - Rac_most));
  }
  const double boundary = largest_RCh / (1 + t);
  constexpr double kNear = 1e-9;
  return Bisect(
             kSmallestResistor, request.Vcc / high.IC, 40,
             [](double lo, double hi) { return std::sqrt(lo * hi); }, holds, boundary * (1 - kNear),
             boundary * (1 + kNear))
      .first;
}

struct GridPoint {
  bool ok = false;
  double IC = 0;
  double VE = 0;
  double gain = 0;
  BiasNetwork network;
  StageFigures figures;
};

GridPoint TryPoint(const PartContext& part, double IC, double VE, const SoundRequest& request,
                   const RequestNeeds& needs, const DesignRules& rules, double gain_to_beat) {
  GridPoint point;
  point.IC = IC;
  point.VE = VE;
  BiasNetwork network;
  double gain_most = 0;
  if (!NetworkFor(part, IC, VE, request, needs, rules, network, gain_most)) return point;
  const double t = ToleranceFraction(request.tol);
  BiasNetwork high = HighestCurrentCorner(network, t);
  high.RC = 0.5 * (request.Vcc - VE) / IC;
  const BiasPoint high_point = SolveBias(*part.model, 1.0, high, request.Vcc);
  if (!(high_point.IC > 0)) return point;
  network.RC = LargestCollector(part, *part.model, rules.vce_floor_volts + rules.vce_margin_volts,
                                network, high_point, request, needs, rules);
  if (rules.model_spread && network.RC >= kSmallestResistor) {
    // The part's spread carries more current still at its hottest corner.
    const TransistorModel hot = HottestModel(part);
    const BiasPoint hot_point = SolveBias(hot, 1.0, high, request.Vcc);
    if (!(hot_point.IC > 0)) return point;
    network.RC =
        std::min(network.RC,
                 LargestCollector(part, hot, rules.vce_floor_volts + rules.spread_vce_margin_volts,
                                  network, hot_point, request, needs, rules));
  }
  if (gain_most > 0) {
    // The gain the input capacitance leaves bounds RC || RL.
    const double Rac_most =
        gain_most * (part.model->NF * kThermalVoltage / IC + network.RES + part.model->RE);
    if (Rac_most < request.RL) {
      network.RC = std::min(network.RC, Rac_most * request.RL / (request.RL - Rac_most));
    }
  }
  if (network.RC < kSmallestResistor) return point;
  const double Rac = network.RC * request.RL / (network.RC + request.RL);
  const double estimate =
      Rac / (part.model->NF * kThermalVoltage / IC + network.RES + part.model->RE);
  if (estimate < gain_to_beat) return point;
  // Confirm with the full check; the Early effect may take a few percent.
  for (int shrink = 0; shrink < 4; ++shrink) {
    point.figures = EvaluateStageOrReject(part, network, request, needs, rules);
    if (point.figures.feasible) break;
    network.RC *= 0.97;
  }
  point.network = network;
  point.gain = point.figures.effective_gain;
  point.ok = point.figures.feasible;
  return point;
}

// Lowers a feasible point's gain to `target` while the operating point
// stays: first by moving emitter resistance from the bypassed part to the
// unbypassed one (more degeneration, less distortion), then, where the
// emitter has no more to give, by a smaller collector resistor. False when
// the lowered point breaks a limit.
bool TrimToTarget(const PartContext& part, GridPoint& point, const SoundRequest& request,
                  const RequestNeeds& needs, const DesignRules& rules, double target,
                  bool centre = true) {
  BiasNetwork network = point.network;
  StageFigures f = point.figures;
  const double total = network.RES + network.REb;
  for (int i = 0; i < 8 && f.effective_gain > target * 1.0005; ++i) {
    const double others = f.re + part.model->RE + part.model->RB / (f.beta + 1);
    const double series = (others + network.RES) * f.effective_gain / target;
    network.RES = std::clamp(series - others, kSmallestResistor, total - kSmallestResistor);
    network.REb = total - network.RES;
    f = EvaluateStage(part, network, request, needs, rules);
  }
  for (int i = 0; i < 8 && f.effective_gain > target * 1.0005; ++i) {
    const double Rac = network.RC * request.RL / (network.RC + request.RL);
    const double wanted = Rac * target / f.effective_gain;
    network.RC = 1.0 / (1.0 / wanted - 1.0 / request.RL);
    if (!(network.RC >= kSmallestResistor)) return false;
    f = EvaluateStage(part, network, request, needs, rules);
  }
  // Held across the part's spread, the gain's middle between the spread's
  // extremes goes to the target, not the gain with the part's own card:
  // trimmed again from the point for the gain that puts it there.
  const SpreadFigures& spread = f.spread;
  if (centre && rules.spread_gain && spread.strongest.gain > 0 && spread.weakest.gain > 0) {
    const double middle = std::sqrt(spread.strongest.gain * spread.weakest.gain);
    const double own = target * f.effective_gain / middle;
    GridPoint centred = point;
    if (std::abs(own / f.effective_gain - 1) > 1e-3 && own < point.gain &&
        TrimToTarget(part, centred, request, needs, rules, own, false)) {
      point = centred;
      return true;
    }
  }
  if (!f.feasible) return false;
  point.network = network;
  point.figures = f;
  point.gain = f.effective_gain;
  return true;
}

// The stocked values around a computed value: `below` of them at or below
// it, `above` above it.
std::vector<float> Neighbours(const StockValues& stock, double value, int below, int above) {
  std::vector<float> values;
  const float at_or_below = stock.AtOrBelow(value);
  for (int k = below - 1; k >= 0; --k) values.push_back(stock.Step(at_or_below, -k));
  const float over = stock.Above(value);
  for (int k = 0; k < above; ++k) values.push_back(stock.Step(over, k));
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

// How good a rounded network is: the most gain, or with a target the
// nearest to it.
double Score(const StageFigures& figures, double target) {
  if (target <= 0) return figures.effective_gain;
  // Across the spread where its gain is judged there: the middle of its
  // extremes.
  const SpreadFigures& spread = figures.spread;
  const double gain = spread.strongest.gain > 0 && spread.weakest.gain > 0
                          ? std::sqrt(spread.strongest.gain * spread.weakest.gain)
                          : figures.effective_gain;
  return -std::abs(gain / target - 1);
}

bool RoundNetwork(AnalyticDesign& design, const SoundRequest& request, const RequestNeeds& needs,
                  const DesignRules& rules, const StockValues& resistors, double target) {
  const BiasNetwork& calc = design.calc;
  // With a target the gain's two resistors get more neighbours: the
  // series' steps are coarse, their ratio finer.
  const int wide = target > 0 ? 2 : 1;
  const std::vector<float> r1 = Neighbours(resistors, calc.R1, 1, 1);
  const std::vector<float> r2 = Neighbours(resistors, calc.R2, 1, 1);
  const std::vector<float> rc = Neighbours(resistors, calc.RC, 1 + wide, wide);
  // An emitter all bypassed stays so, or takes the least stocked value.
  const std::vector<float> res = calc.RES > 0 ? Neighbours(resistors, calc.RES, wide, wide)
                                              : std::vector<float>{0.0F, resistors.first()};
  const std::vector<float> reb = Neighbours(resistors, calc.REb, 1, 1);
  bool found = false;
  double best = -1e300;
  for (const float a : r1) {
    for (const float b : r2) {
      for (const float c : rc) {
        for (const float d : res) {
          for (const float e : reb) {
            const BiasNetwork stock{a, b, c, d, e};
            const StageFigures figures =
                EvaluateStageOrReject(design.part, stock, request, needs, rules);
            if (figures.feasible && Score(figures, target) > best) {
              best = Score(figures, target);
              design.stock = stock;
              design.figures = figures;
              found = true;
            }
          }
        }
      }
    }
  }
  return found;
}

}  // namespace

void ChooseCapacitors(AnalyticDesign& design, const SoundRequest& request, const DesignRules& rules,
                      const StockValues& capacitors) {
  const double two_pi = 2 * std::numbers::pi;
  const double f12 = rules.c1_c2_pole_share * request.fLow;
  const double f3 = rules.c3_pole_share * request.fLow;
  design.C1calc = 1.0 / (two_pi * f12 * design.figures.Zin_min);
  design.C2calc = 1.0 / (two_pi * f12 * (design.stock.RC + request.RL));
  design.C3calc = 1.0 / (two_pi * f3 * design.figures.c3_resistance);
  design.C1 = capacitors.AtOrAbove(design.C1calc);
  design.C2 = capacitors.AtOrAbove(design.C2calc);
  design.C3 = capacitors.AtOrAbove(design.C3calc);
}

AnalyticDesign DesignWithPart(const PartContext& part, const SoundRequest& request,
                              const DesignRules& rules, const StockValues& resistors,
                              const StockValues& capacitors) {
  AnalyticDesign design;
  design.part = part;
  const RequestNeeds needs = NeedsOf(request, rules);
  const double IC_high = rules.derating * part.rating.IC_max_amps;
  const double VE_high = kHighestEmitterShare * request.Vcc;

  // The input impedance the rounds hold the design to (at least the one
  // asked for). With a target it is judged once the gain is lowered to it,
  // which raises the impedance with the degeneration.
  SoundRequest held = request;
  held.Zin_least = request.Zin_least * std::max(1.0, rules.zin_aim);
  SoundRequest search = held;
  if (request.target_gain > 0) search.Zin_least = 0;

  // Coarse grid: the best emitter voltage at each current (with a target,
  // every point that keeps the limits, in order of current). An input
  // impedance asked for without a target may need less current than the
  // grid's first (megohm dividers): the grid then starts lower, at the same
  // steps.
  std::vector<double> currents;
  const double step = std::pow(IC_high / kLowestCurrent, 1.0 / (kCurrentSteps - 1));
  if (search.Zin_least > 0) {
    for (double IC = kLowestCurrent / step; IC >= kLeastCurrent; IC /= step) {
      currents.insert(currents.begin(), IC);
    }
  }
  for (int i = 0; i < kCurrentSteps; ++i) {
    currents.push_back(kLowestCurrent *
                       std::pow(IC_high / kLowestCurrent, i / double(kCurrentSteps - 1)));
  }
  const std::size_t current_count = currents.size();
  const double aiming_at = request.target_gain * rules.gain_correction;
  std::vector<GridPoint> every;
  std::vector<GridPoint> best_at(current_count);
  double best_gain = 0;
  for (std::size_t i = 0; i < current_count; ++i) {
    const double IC = currents[i];
    for (int j = 0; j < kEmitterSteps; ++j) {
      const double VE = kLowestEmitter + (VE_high - kLowestEmitter) * j / (kEmitterSteps - 1);
      const GridPoint point =
          TryPoint(part, IC, VE, search, needs, rules, aiming_at > 0 ? 0 : best_at[i].gain);
      if (point.ok && aiming_at > 0) every.push_back(point);
      if (point.ok && point.gain > best_at[i].gain) best_at[i] = point;
    }
    best_gain = std::max(best_gain, best_at[i].gain);
  }
  if (best_gain <= 0) return design;

  design.best_gain = best_gain;
  // A target just beyond the most gain, within the tolerance, is aimed at
  // from the most gain: the rounding then takes the values nearest to it.
  const double wanted_gain = aiming_at;
  const double target = wanted_gain > best_gain && best_gain >= wanted_gain * (1 - kGainTolerance)
                            ? best_gain
                            : wanted_gain;
  const bool aiming = target > 0 && best_gain >= target;
  if (aiming) {
    // The lowest current whose point reaches the target with room to spare
    // (the share of the best gain), then those that reach it at all, each
    // lowered to the target and rounded: the first that keeps every limit.
    std::vector<GridPoint> order;
    for (const bool room : {true, false}) {
      for (const GridPoint& point : every) {
        const bool has_room = point.gain * rules.gain_share >= target;
        if (point.gain >= target && has_room == room) order.push_back(point);
      }
    }
    constexpr std::size_t kMostTries = 48;
    for (std::size_t i = 0; i < order.size() && i < kMostTries; ++i) {
      GridPoint point = order[i];
      if (!TrimToTarget(part, point, held, needs, rules, target)) continue;
      design.calc = point.network;
      design.figures = point.figures;
      design.found = RoundNetwork(design, held, needs, rules, resistors, wanted_gain);
      if (design.found) {
        ChooseCapacitors(design, request, rules, capacitors);
        return design;
      }
    }
  }
  // The lowest current within the share of the best gain (with a target:
  // whose best reaches the target over that share, else at all), then a
  // finer look at the emitter voltage around it.
  GridPoint chosen;
  const double wanted = aiming ? target / rules.gain_share : rules.gain_share * best_gain;
  for (const GridPoint& point : best_at) {
    if (point.ok && point.gain >= wanted) {
      chosen = point;
      break;
    }
  }
  if (!chosen.ok) {
    for (const GridPoint& point : best_at) {
      if (point.ok && point.gain >= target) {
        chosen = point;
        break;
      }
    }
  }
  const double VE_step = (VE_high - kLowestEmitter) / (kEmitterSteps - 1);
  for (int k = -4; k <= 4; ++k) {
    const double VE = chosen.VE + VE_step * k / 4.0;
    if (k == 0 || VE < kLowestEmitter) continue;
    const GridPoint point = TryPoint(part, chosen.IC, VE, search, needs, rules, chosen.gain);
    if (point.ok && point.gain > chosen.gain) chosen = point;
  }

  // Round the chosen point; should its stocked neighbours all break a limit,
  // the other currents' best points in order of gain. With a target each is
  // first lowered to it.
  std::vector<GridPoint> order{chosen};
  std::sort(best_at.begin(), best_at.end(),
            [](const GridPoint& a, const GridPoint& b) { return a.gain > b.gain; });
  for (const GridPoint& point : best_at) {
    if (point.ok) order.push_back(point);
  }
  for (GridPoint& point : order) {
    if (aiming && point.gain > target && !TrimToTarget(part, point, held, needs, rules, target)) {
      continue;
    }
    design.calc = point.network;
    design.figures = point.figures;
    design.found = RoundNetwork(design, held, needs, rules, resistors, aiming ? target : 0);
    if (design.found) {
      ChooseCapacitors(design, request, rules, capacitors);
      break;
    }
  }
  if (!design.found) {
    design.calc = chosen.network;
    design.figures = chosen.figures;
  }
  return design;
}

}  // namespace vord::sound
