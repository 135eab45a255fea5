#include "sound/emitter_follower.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "sound/junction_distortion.h"

namespace vord::sound {

namespace {

constexpr int kCurrentSteps = 24;
constexpr int kEmitterSteps = 16;
constexpr double kLowestEmitter = 0.2;  // V
// A follower's collector swings not at all: its emitter may sit higher
// than a gain stage's, the swing and VCE's floor above it.
constexpr double kHighestEmitterShare = 0.9;
constexpr double kSmallestResistor = 1.0;  // ohm

double Parallel(double a, double b) {
  return a > 0 && b > 0 ? a * b / (a + b) : 0;
}

// The network for emitter current `IE` and emitter voltage `VE`: the
// emitter resistor, the divider stiff at the minimum gain.
bool NetworkFor(const PartContext& part, double IE, double VE, const SoundRequest& request,
                const DesignRules& rules, BiasNetwork& network) {
  const TransistorModel& model = *part.model;
  const double vce_guess = std::max(1.0, request.Vcc - VE);
  const double beta = CurrentGainAt(model, IE, vce_guess);
  const double IC = IE * beta / (beta + 1);
  const double IB = IE - IC;
  network = BiasNetwork{};
  network.REb = VE / IE;
  if (network.REb < kSmallestResistor) return false;
  const double VB = VE + IE * model.RE + JunctionVoltageFor(model, IC, vce_guess) + IB * model.RB;
  if (VB >= request.Vcc - 0.5) return false;
  const double beta_min =
      std::min({beta, part.table_beta, CurrentGainAt(*part.min_model, IC, vce_guess)});
  const double divider = 1.05 * rules.divider_stiffness * IC / beta_min;
  network.R2 = VB / divider;
  network.R1 = (request.Vcc - VB) / (divider + IB);
  return true;
}

// A smaller number for a follower that keeps its limits with less to
// spare: the least of its margins, each over its limit.
double Spare(const FollowerFigures& f, const SoundRequest& request, const DesignRules& rules) {
  const double vce = (f.vce_min - rules.vce_floor_volts - rules.vce_margin_volts) / request.Vcc;
  const double fall = (rules.max_current_swing + f.current_fall) / rules.max_current_swing;
  return std::min(vce, fall);
}

}  // namespace

DesignRules FollowerRules(DesignRules rules) {
  rules.divider_stiffness = kFollowerDividerStiffness;
  rules.resistor_watts = kFollowerResistorWatts;
  return rules;
}

FollowerFigures EvaluateFollower(const PartContext& part, const BiasNetwork& network,
                                 const SoundRequest& request, const FollowerAsk& ask,
                                 const DesignRules& rules) {
  const TransistorModel& model = *part.model;
  const double t = ToleranceFraction(request.tol);
  BiasNetwork n = network;
  n.RC = 0;
  n.RES = 0;
  FollowerFigures f;
  f.nominal = SolveBias(model, 1.0, n, request.Vcc);
  if (!(f.nominal.IC > 0) || !(f.nominal.VCE > 0)) return f;
  f.beta = f.nominal.IC / f.nominal.IB;
  const double vt = model.NF * kThermalVoltage;
  f.re = vt / f.nominal.IC;
  f.beta_min = std::min(
      {f.beta, part.table_beta, CurrentGainAt(*part.min_model, f.nominal.IC, f.nominal.VCE)});
  const BiasNetwork high = HighestCurrentCorner(n, t);
  const BiasNetwork low = LowestCurrentCorner(n, t);
  f.highest = SolveBias(model, 1.0, high, request.Vcc);
  f.lowest = SolveBias(*part.min_model, 1.0, low, request.Vcc);
  if (!(f.highest.IC > 0) || !(f.lowest.IC > 0)) return f;

  const double RL = request.RL;
  const double Rac = Parallel(n.REb, RL);
  const double Rth = Parallel(n.R1, n.R2);
  const double source = ask.source_ohm > 0 ? Parallel(ask.source_ohm, Rth) : 0;
  const double inside = model.RE + model.RB / (f.beta + 1);
  f.base_gain = Rac / (Rac + f.re + inside);
  f.gain = f.base_gain;
  const double Zbase = (f.beta + 1) * (f.re + model.RE + Rac) + model.RB;
  const double Zbase_min = (f.beta_min + 1) * (f.re + model.RE + Rac) + model.RB;
  f.Zin = Parallel(Rth, Zbase);
  f.Zin_min = Parallel(Rth, Zbase_min);
  // The slope of IC over IB about the operating point, from the gain at a
  // current a little either side.
  constexpr double kStep = 0.02;
  const double IC_up = f.nominal.IC * (1 + kStep);
  const double IC_down = f.nominal.IC * (1 - kStep);
  const double IB_up = IC_up / CurrentGainAt(model, IC_up, f.nominal.VCE);
  const double IB_down = IC_down / CurrentGainAt(model, IC_down, f.nominal.VCE);
  const double hfe =
      IB_up > IB_down ? std::min(f.beta, (IC_up - IC_down) / (IB_up - IB_down)) : f.beta;
  f.Zin_signal = Parallel(Rth, (hfe + 1) * (f.re + model.RE + Rac) + model.RB);
  const double Zback = f.re + model.RE + (model.RB + source) / (f.beta + 1);
  f.Zout = Parallel(Zback, n.REb);

  // The signal at the base, over VT; the junction's equation with the
  // emitter's AC load as the degeneration at each point.
  const double u = ask.out_peak_volts / std::max(f.base_gain, 1e-6) / vt;
  auto degeneration = [&](const BiasPoint& point, const BiasNetwork& corner) {
    const double beta = point.IC / point.IB;
    return point.IC * (Parallel(corner.REb, RL) + model.RE + model.RB / (beta + 1)) / vt;
  };
  const double T = degeneration(f.nominal, n);
  f.thd = u > 0 ? JunctionThd(u, T) : 0;
  const double T_high = degeneration(f.highest, high);
  const double rise = u > 0 ? JunctionPeaks(u, T_high).rise * (1 + rules.swing_allowance) : 0;
  const double emitter_rise = f.highest.IC * rise * Parallel(high.REb, RL);
  f.vce_min = f.highest.VCE - emitter_rise;
  const double T_low = degeneration(f.lowest, low);
  f.current_fall = u > 0 ? JunctionPeaks(u, T_low).fall * (1 + rules.swing_allowance) : 0;
  f.supply_current = f.highest.IC + (request.Vcc - f.highest.VB) / high.R1;

  const double IE_high = f.highest.IC + f.highest.IB;
  const double divider_current = f.nominal.VB / n.R2;
  const double f_needed = rules.hf_headroom * BandTop(request, rules);
  f.feasible = f.vce_min >= rules.vce_floor_volts + rules.vce_margin_volts &&
               f.lowest.VCE >= rules.vce_floor_volts + rules.vce_margin_volts &&
               f.current_fall >= -rules.max_current_swing &&
               f.highest.IC <= rules.derating * part.rating.IC_max_amps &&
               f.highest.IC * f.highest.VCE <= rules.derating * part.rating.P_max_watts &&
               IE_high * IE_high * high.REb <= rules.resistor_watts &&
               divider_current >= rules.divider_stiffness * f.nominal.IC / f.beta_min * 0.999 &&
               TransitionFrequencyAt(model, f.nominal.IC) >= f_needed &&
               (ask.thd_fraction <= 0 || f.thd <= ask.thd_fraction) &&
               (ask.avoid_high <= ask.avoid_low || f.highest.VB < ask.avoid_low ||
                f.lowest.VB > ask.avoid_high);
  return f;
}

void ChooseFollowerCapacitors(FollowerDesign& design, const SoundRequest& request,
                              const FollowerAsk& ask, const DesignRules& rules,
                              const StockValues& capacitors) {
  const double two_pi = 2 * std::numbers::pi;
  const double f12 = rules.c1_c2_pole_share * request.fLow;
  design.C1calc = 1.0 / (two_pi * f12 * (ask.source_ohm + design.figures.Zin_min));
  design.C2calc = 1.0 / (two_pi * f12 * (design.figures.Zout + request.RL));
  design.C1 = capacitors.AtOrAbove(design.C1calc);
  design.C2 = capacitors.AtOrAbove(design.C2calc);
}

FollowerDesign DesignFollower(const PartContext& part, const SoundRequest& request,
                              const FollowerAsk& ask, const DesignRules& rules,
                              const StockValues& resistors, const StockValues& capacitors) {
  FollowerDesign design;
  design.part = part;
  const double IE_high = rules.derating * part.rating.IC_max_amps;
  // No follower of less current than the load's peak current carries it.
  const double IE_low = std::max(1e-5, ask.out_peak_volts / request.RL);
  if (IE_low >= IE_high) return design;
  const double VE_high = kHighestEmitterShare * request.Vcc;
  int tries = 0;
  for (int i = 0; i < kCurrentSteps && tries < 3; ++i) {
    const double IE = IE_low * std::pow(IE_high / IE_low, i / double(kCurrentSteps - 1));
    // The emitter voltages at this current that keep every limit: the one
    // with the most to spare.
    double best_spare = -1e300;
    BiasNetwork chosen;
    FollowerFigures chosen_figures;
    for (int j = 0; j < kEmitterSteps; ++j) {
      const double VE = kLowestEmitter + (VE_high - kLowestEmitter) * j / (kEmitterSteps - 1);
      BiasNetwork network;
      if (!NetworkFor(part, IE, VE, request, rules, network)) continue;
      const FollowerFigures f = EvaluateFollower(part, network, request, ask, rules);
      if (!f.feasible) continue;
      // The most input impedance (the gain stage's load), the most to
      // spare between equals.
      const double spare = f.Zin_min * (1 + 0.01 * Spare(f, request, rules));
      if (spare > best_spare) {
        best_spare = spare;
        chosen = network;
        chosen_figures = f;
      }
    }
    if (best_spare <= -1e299) continue;
    ++tries;
    // Rounded: of the stocked neighbours, the follower of least current
    // that keeps every limit.
    design.calc = chosen;
    bool found = false;
    double least = 1e300;
    for (const float r1 : {resistors.AtOrBelow(chosen.R1), resistors.Above(chosen.R1)}) {
      for (const float r2 : {resistors.AtOrBelow(chosen.R2), resistors.Above(chosen.R2)}) {
        for (const float re : {resistors.AtOrBelow(chosen.REb), resistors.Above(chosen.REb)}) {
          const BiasNetwork stock{r1, r2, 0, 0, re};
          const FollowerFigures f = EvaluateFollower(part, stock, request, ask, rules);
          if (f.feasible && f.supply_current < least) {
            least = f.supply_current;
            design.stock = stock;
            design.figures = f;
            found = true;
          }
        }
      }
    }
    if (found) {
      design.found = true;
      ChooseFollowerCapacitors(design, request, ask, rules, capacitors);
      return design;
    }
    design.figures = chosen_figures;
  }
  return design;
}

}  // namespace vord::sound
