#include "sound/stage_chain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "simulate/chain_measurement.h"
#include "sound/analytic_design.h"
#include "sound/emitter_follower.h"
#include "sound/model_spread.h"
#include "sound/part_catalogue.h"
#include "sound/stock_values.h"
#include "values/table_choice.h"

namespace vord::sound {

namespace {

// The splits of a gain between two stages tried, as the first stage's
// share of the gain's logarithm: even first, then leaning either way.
constexpr double kSplits[] = {0.5, 0.4, 0.6, 0.3, 0.7};
// Where a stage falls short of its share of the gain, the split moves to
// this share of what that stage gives, at most this many times.
constexpr double kSplitRoom = 0.97;
constexpr int kSplitMoves = 2;
// The steps by which a chain asked for the most gain lowers its aim when
// the follower cannot carry the output of the gain found.
constexpr int kMostAims = 5;
constexpr double kAimStep = 0.7;
constexpr double kBandEdgeShare = 0.7;
// V: the least DC voltage across a coupling capacitor between two stages at
// any corner, so that an electrolytic keeps its polarity.
constexpr double kCouplingVolts = 0.3;

// The collector's DC voltage of a gain stage at its corners, lowest and
// highest, as predicted.
std::pair<double, double> CollectorRange(const StageFigures& f) {
  return {f.highest.VE + f.highest.VCE, f.lowest.VE + f.lowest.VCE};
}

// Whether the coupling capacitor from `collector` to a base whose DC
// voltage spans `base` keeps one polarity with kCouplingVolts to spare.
bool KeepsPolarity(std::pair<double, double> collector, std::pair<double, double> base) {
  return base.second < collector.first - kCouplingVolts ||
         base.first > collector.second + kCouplingVolts;
}

std::string Figure(double value, const char* unit = "") {
  char text[48];
  std::snprintf(text, sizeof text, *unit != 0 ? "%.3g %s" : "%.3g", value, unit);
  return text;
}

struct Stock {
  values::TableId resistor_table;
  StockValues resistors;
  StockValues capacitors;
};

// The rules of each stage, and the chain's aim.
struct ChainRules {
  DesignRules first;
  DesignRules second;  // the second gain stage
  DesignRules follower = FollowerRules({});
  double correction = 1;  // the simulated gain's error, taken out of the aim
  // The corrections simulated so far that came out below the target (the
  // largest of them) and above it (the smallest); 0 until one did.
  double correction_below = 0;
  double correction_above = 0;
  // The choice the first round made, kept by the rounds after it: the
  // split of the gain and share of THD of two gain stages (an index of
  // both), the follower's share of THD; -1 until made.
  int split = -1;
  int share = -1;
};

// A chain as designed, before simulation.
struct Plan {
  bool found = false;
  int choice = -1;  // the split and share, or the follower's share, chosen
  SoundReason reason = SoundReason::kGainOutOfReach;  // when not found
  std::string why;
  AnalyticDesign first;
  SoundRequest first_request;
  std::optional<AnalyticDesign> second_gain;
  SoundRequest second_request;
  std::optional<FollowerDesign> follower;
  FollowerAsk ask;
  double predicted_gain = 0;
  bool no_follower = false;  // no follower within its share of THD, whatever drives it
};

// The rules stage `k` of `stages` is designed by: a follower's, the first
// gain stage's, or the second's.
DesignRules& RulesOf(ChainRules& rules, const std::vector<SoundStage>& stages, std::size_t k) {
  if (k < stages.size() && stages[k].kind == simulate::StageKind::kEmitterFollower) {
    return rules.follower;
  }
  return k == 0 ? rules.first : rules.second;
}

Plan PlanGainChain(const SoundRequest& request, const std::vector<PartContext>& parts,
                   const ChainRules& rules, const Stock& stock);

bool Within(double gain, double target) {
  return target <= 0 || std::abs(gain / target - 1) <= kGainTolerance;
}

// The best common-emitter stage of any part for `request`: with a target,
// those within it first, the most room above it first; else the most gain.
std::optional<AnalyticDesign> BestGainStage(const std::vector<PartContext>& parts,
                                            const SoundRequest& request, const DesignRules& rules,
                                            const Stock& stock) {
  std::optional<AnalyticDesign> best;
  for (const PartContext& part : parts) {
    AnalyticDesign d = DesignWithPart(part, request, rules, stock.resistors, stock.capacitors);
    if (!d.found || d.figures.effective_gain < 1.0) continue;
    if (!best) {
      best = std::move(d);
      continue;
    }
    const double target = request.target_gain;
    bool better = false;
    if (target <= 0) {
      better = d.figures.effective_gain > best->figures.effective_gain;
    } else {
      const bool in = Within(d.figures.effective_gain, target);
      const bool best_in = Within(best->figures.effective_gain, target);
      better = in != best_in ? in
               : in          ? d.best_gain > best->best_gain
                             : std::abs(d.figures.effective_gain / target - 1) <
                          std::abs(best->figures.effective_gain / target - 1);
    }
    if (better) best = std::move(d);
  }
  return best;
}

// The follower of any part that loads the gain stage least.
std::optional<FollowerDesign> BestFollower(const std::vector<PartContext>& parts,
                                           const SoundRequest& request, const FollowerAsk& ask,
                                           const DesignRules& rules, const Stock& stock) {
  std::optional<FollowerDesign> best;
  for (const PartContext& part : parts) {
    FollowerDesign d = DesignFollower(part, request, ask, rules, stock.resistors, stock.capacitors);
    if (!d.found) continue;
    // The most input impedance for the gain stage before it, which keeps
    // that stage's gain; the least current between near equals.
    const bool better = !best || d.figures.Zin_min > 1.2 * best->figures.Zin_min ||
                        (d.figures.Zin_min > best->figures.Zin_min / 1.2 &&
                         d.figures.supply_current < best->figures.supply_current);
    if (better) best = std::move(d);
  }
  return best;
}

// Why no follower serves: the figures of the class A condition. At the
// output's negative peak the emitter still carries current, so the bias
// current is at least the load's peak current over the share of it the
// current may swing; the supply's power at that current is shared by the
// transistor and its emitter resistor, each within its limit.
std::string NoFollower(const SoundRequest& request, double out_peak,
                       const std::vector<PartContext>& parts, const DesignRules& rules) {
  double most_current = 0;
  double most_watts = 0;
  std::string_view hottest;
  for (const PartContext& part : parts) {
    most_current = std::max(most_current, rules.derating * part.rating.IC_max_amps);
    if (rules.derating * part.rating.P_max_watts > most_watts) {
      most_watts = rules.derating * part.rating.P_max_watts;
      hottest = part.part_name;
    }
  }
  const double load_peak = out_peak / request.RL;
  const std::string start = "no part makes an emitter follower for an output peak of " +
                            Figure(out_peak, "V") + " into " + Figure(request.RL, "ohm") +
                            ": the load's peak current is " + Figure(load_peak, "A");
  if (load_peak > most_current) {
    return start + ", more than any part carries within half its rated current (at most " +
           Figure(most_current, "A") + ")";
  }
  const double least_bias = load_peak / rules.max_current_swing;
  const double supply_watts = least_bias * request.Vcc;
  if (supply_watts > most_watts + rules.resistor_watts) {
    return start + ", class A needs a bias current of at least " + Figure(least_bias, "A") +
           " (the current swings at most " + Figure(100 * rules.max_current_swing, "%") +
           " of it), which draws " + Figure(supply_watts, "W") + " from the supply of " +
           Figure(request.Vcc, "V") + ": more than the " +
           Figure(most_watts + rules.resistor_watts, "W") +
           " the transistor and its emitter resistor may dissipate together (the " +
           std::string(hottest) + " " + Figure(most_watts, "W") +
           " within half its rating, the resistor " + Figure(rules.resistor_watts, "W") + ")";
  }
  return start + " and class A needs a bias current of at least " + Figure(least_bias, "A") + " (" +
         Figure(supply_watts, "W") + " from the supply of " + Figure(request.Vcc, "V") +
         "), yet no part and emitter resistor keep that at every tolerance corner with the "
         "minimum-gain model at the least current, VCE at least 1 V at the output's peak, the "
         "transistor within half its rated current and dissipation and the emitter resistor "
         "within " +
         Figure(rules.resistor_watts, "W") + " at the most";
}

design::StockedPart Resistor(double value, values::TableId table) {
  return {.value = value, .series = std::string(SeriesName(table, static_cast<float>(value)))};
}

design::StockedPart Capacitor(float value) {
  return {.value = value, .series = std::string(SeriesName(values::TableId::kCapacitors, value))};
}

design::AmplifierView FollowerView(const FollowerDesign& d, const SoundRequest& request, double Vin,
                                   values::TableId resistors) {
  design::AmplifierView v;
  v.polarity = request.pnp ? design::Polarity::kPnp : design::Polarity::kNpn;
  v.transistor = std::string(d.part.part_name);
  v.Vcc = request.Vcc;
  v.fLow = request.fLow;
  v.Vin = Vin;
  v.RL = request.RL;
  v.tol = request.tol == 5.0F || request.tol == 10.0F ? request.tol : 1.0F;
  v.design_case = design::DesignCase::kAsComputed;
  v.swamped = false;
  v.R1 = Resistor(d.stock.R1, resistors);
  v.R2 = Resistor(d.stock.R2, resistors);
  v.RE = Resistor(d.stock.REb, resistors);
  v.C1 = Capacitor(d.C1);
  v.C2 = Capacitor(d.C2);
  const FollowerFigures& f = d.figures;
  design::PredictedFigures& p = v.predicted;
  p.beta = f.beta_min;
  p.IC = p.ICQ = f.nominal.IC;
  p.VE = f.nominal.VE;
  p.VB = f.nominal.VB;
  p.VCEQ = f.nominal.VCE;
  p.R1calc = d.calc.R1;
  p.R2calc = d.calc.R2;
  p.Rth = d.stock.R1 * d.stock.R2 / (d.stock.R1 + d.stock.R2);
  p.REcalc = d.calc.REb;
  p.REbcalc = d.calc.REb;
  p.re = f.re;
  p.Zin = f.Zin_min;
  p.Zbase = f.Zin_min * p.Rth / std::max(p.Rth - f.Zin_min, 1e-9);
  p.Zout = f.Zout;
  p.AV = f.base_gain;
  p.Vout = f.base_gain * Vin;
  p.ib = Vin / p.Zbase;
  p.ic = p.ib * f.beta_min;
  p.fc = request.fLow;
  p.C1calc = d.C1calc;
  p.C2calc = d.C2calc;
  return v;
}

// The gain stage and the follower for `request`, aiming at `target` (the
// request's, or the chain's own aim for the most gain).
// With `gain_stages` 2, two gain stages before the follower, the gain split
// between them as a chain of two gain stages splits it.
Plan PlanFollowerChain(const SoundRequest& request, double target,
                       const std::vector<PartContext>& parts, const ChainRules& rules,
                       const Stock& stock, double first_share, int gain_stages) {
  Plan plan;
  const double out_peak = target * request.Vin * std::numbers::sqrt2;
  FollowerAsk ask;
  ask.out_peak_volts = out_peak;
  ask.thd_fraction = request.thd_limit_percent / 100 * (1 - first_share) * rules.follower.thd_aim;
  const std::string before = gain_stages > 1 ? "the gain stages'" : "the gain stage's";
  for (int pass = 0; pass < 4; ++pass) {
    std::optional<FollowerDesign> follower =
        BestFollower(parts, request, ask, rules.follower, stock);
    if (!follower && ask.avoid_high > ask.avoid_low) {
      plan.why = "no follower's base keeps clear of " + before + " collector voltage, " +
                 Figure(ask.avoid_low + kCouplingVolts, "V") + " to " +
                 Figure(ask.avoid_high - kCouplingVolts, "V") +
                 " over its corners, so that the coupling capacitor between them keeps one "
                 "polarity";
      return plan;
    }
    if (!follower) {
      plan.reason = SoundReason::kLoadTooLow;
      plan.no_follower = true;
      plan.why = NoFollower(request, out_peak, parts, rules.follower);
      return plan;
    }
    // The gain stage drives the follower's input impedance with the
    // small-signal current gain: high injection holds it below the
    // operating point's IC / IB. Its divider, not stiff, shows the current
    // gain in the input impedance: the least gain's would leave the chain's
    // gain tens of per cent above the target, more or less with each part.
    SoundRequest first = request;
    first.RL = follower->figures.Zin_signal;
    first.target_gain = target / follower->figures.base_gain;
    first.thd_limit_percent = request.thd_limit_percent * first_share;
    if (request.supply_current_limit > 0) {
      first.supply_current_limit = request.supply_current_limit - follower->figures.supply_current;
      if (first.supply_current_limit <= 0) {
        plan.reason = SoundReason::kSupplyCurrent;
        plan.why = "the follower alone draws " + Figure(follower->figures.supply_current, "A") +
                   ", above the limit of " + Figure(request.supply_current_limit, "A");
        return plan;
      }
    }
    // One gain stage, or two as a chain of two gain stages into the
    // follower's input impedance, of the parts for that load: the
    // medium-power ones only where it is low.
    const std::vector<PartContext> gain_parts = PartsFor(PartCatalogue(), first);
    Plan gains;
    if (gain_stages > 1) {
      gains = PlanGainChain(first, gain_parts, rules, stock);
      if (!gains.found) {
        plan.why = "no two gain stages give a gain of " + Figure(first.target_gain) +
                   " into the follower's input impedance of " + Figure(first.RL, "ohm") + ": " +
                   gains.why;
        return plan;
      }
    } else {
      DesignRules first_rules = rules.first;
      first_rules.gain_correction = rules.correction;
      std::optional<AnalyticDesign> stage = BestGainStage(gain_parts, first, first_rules, stock);
      if (!stage || !Within(stage->figures.effective_gain, first.target_gain * rules.correction)) {
        plan.why = "no gain stage gives a gain of " + Figure(first.target_gain) +
                   " into the follower's input impedance of " + Figure(first.RL, "ohm") +
                   (stage ? "; the nearest gives " + Figure(stage->figures.effective_gain)
                          : std::string());
        return plan;
      }
      gains.first = *stage;
      gains.first_request = first;
      gains.predicted_gain = stage->figures.effective_gain;
    }
    // The last gain stage's collector: the follower's base keeps clear of
    // it (C1 keeps its polarity), and its C1 and output impedance see the
    // stage's collector resistor. Until both hold, the follower again.
    const AnalyticDesign& last = gains.second_gain ? *gains.second_gain : gains.first;
    const auto [low, high] = CollectorRange(last.figures);
    const bool polarity =
        KeepsPolarity({low, high}, {follower->figures.lowest.VB, follower->figures.highest.VB});
    const bool settled = ask.source_ohm == last.stock.RC && polarity;
    ask.source_ohm = last.stock.RC;
    ask.avoid_low = low - kCouplingVolts;
    ask.avoid_high = high + kCouplingVolts;
    plan.first = gains.first;
    plan.first_request = gains.first_request;
    plan.second_gain = gains.second_gain;
    plan.second_request = gains.second_request;
    plan.follower = follower;
    plan.ask = ask;
    plan.predicted_gain = gains.predicted_gain * follower->figures.base_gain;
    // A collector resistor that moved a step leaves the follower as good.
    plan.found = polarity;
    if (settled) break;
  }
  if (!plan.found) {
    plan.why = "the follower's base and " + before + " collector, " +
               Figure(plan.ask.avoid_low + kCouplingVolts, "V") + " to " +
               Figure(plan.ask.avoid_high - kCouplingVolts, "V") +
               " over its corners, did not come apart within four designs of each, so that "
               "the coupling capacitor between them would change polarity";
  }
  return plan;
}

// Two gain stages for the target: each split of the gain tried, the one
// whose tighter stage has the most gain to spare kept. The second stage is
// designed first: its input is the larger, its limits the tighter; the
// first then drives the second's input impedance.
Plan PlanGainChain(const SoundRequest& request, const std::vector<PartContext>& parts,
                   const ChainRules& rules, const Stock& stock) {
  Plan best;
  double best_spare = 0;
  const double G = request.target_gain;
  std::string why;
  for (int k = 0; k < static_cast<int>(std::size(kSplits) * std::size(kGainChainFirstShares));
       ++k) {
    if (rules.split >= 0 && k != rules.split) continue;
    // A smaller share of THD for the first stage only when no split works
    // with the larger.
    if (best.found && k % std::size(kSplits) == 0) break;
    const double split = kSplits[k % std::size(kSplits)];
    const double share = kGainChainFirstShares[k / std::size(kSplits)];
    double g1 = std::pow(G, split);
    // The stage that falls short of its share says what it can give: the
    // split moves to what it gives, with room to spare, and the other stage
    // is asked for the rest.
    std::string failed;
    for (int move = 0; move <= kSplitMoves; ++move) {
      const double g2 = G / g1;
      const std::string split_text =
          Figure(g1) + " x " + Figure(g2) + " (THD " + Figure(100 * share, "%") + " first): ";
      SoundRequest second = request;
      second.Vin = request.Vin * g1;
      second.Rs = 0;
      second.Zin_least = 0;
      second.target_gain = g2;
      second.thd_limit_percent = request.thd_limit_percent * (1 - share);
      DesignRules second_rules = rules.second;
      // The simulated gain's error shared by both stages: the steps of two
      // stages' stocked values together come closer to the target.
      const double share_of_correction = std::sqrt(rules.correction);
      second_rules.gain_correction = share_of_correction;
      std::optional<AnalyticDesign> s2 = BestGainStage(parts, second, second_rules, stock);
      if (!s2 || !Within(s2->figures.effective_gain, g2 * share_of_correction)) {
        failed = split_text + "the second stage, at " + Figure(second.Vin, "V") +
                 " RMS in, gives at most " +
                 (s2 ? Figure(s2->best_gain) : std::string("no gain of 1"));
        const double most = s2 ? s2->best_gain / share_of_correction : 0;
        if (most >= 1 && most < g2 && G / (kSplitRoom * most) >= 1) {
          g1 = G / (kSplitRoom * most);
          continue;
        }
        break;
      }
      SoundRequest first = request;
      first.RL = s2->figures.Zin;
      first.load_capacitance = InputCapacitance(*s2->part.model, s2->figures);
      first.target_gain = g1;
      first.thd_limit_percent = request.thd_limit_percent * share;
      if (request.supply_current_limit > 0) {
        first.supply_current_limit = request.supply_current_limit - s2->figures.supply_current;
        if (first.supply_current_limit <= 0) {
          failed = split_text + "the second stage alone draws " +
                   Figure(s2->figures.supply_current, "A");
          break;
        }
      }
      DesignRules first_rules = rules.first;
      first_rules.gain_correction = share_of_correction;
      std::optional<AnalyticDesign> s1 = BestGainStage(parts, first, first_rules, stock);
      if (!s1 || !Within(s1->figures.effective_gain, g1 * share_of_correction)) {
        failed = split_text + "the first stage, into the second's " + Figure(first.RL, "ohm") +
                 ", gives at most " + (s1 ? Figure(s1->best_gain) : std::string("no gain of 1"));
        const double most = s1 ? s1->best_gain / share_of_correction : 0;
        if (most >= 1 && most < g1 && G / (kSplitRoom * most) >= 1) {
          g1 = kSplitRoom * most;
          continue;
        }
        break;
      }
      const std::pair<double, double> collector = CollectorRange(s1->figures);
      if (!KeepsPolarity(collector, {s2->figures.lowest.VB, s2->figures.highest.VB})) {
        failed = split_text + "the second stage's base, " + Figure(s2->figures.lowest.VB, "V") +
                 " to " + Figure(s2->figures.highest.VB, "V") + ", meets the first's collector, " +
                 Figure(collector.first, "V") + " to " + Figure(collector.second, "V") +
                 ": the coupling capacitor would change polarity";
        break;
      }
      failed.clear();
      const double spare = std::min(s1->best_gain / g1, s2->best_gain / g2);
      if (!best.found || spare > best_spare * 1.02) {
        best_spare = spare;
        best.found = true;
        best.first = *s1;
        best.first_request = first;
        best.second_gain = *s2;
        best.second_request = second;
        best.predicted_gain = s1->figures.effective_gain * s2->figures.effective_gain;
        best.choice = k;
      }
      break;
    }
    if (!failed.empty()) why += (why.empty() ? "" : "; ") + failed;
  }
  if (!best.found) {
    best.why = "no split of the gain of " + Figure(G) +
               " between two stages keeps every limit with an output of " +
               Figure(G * request.Vin, "V") + " RMS from the supply of " +
               Figure(request.Vcc, "V") + " and THD within " +
               Figure(request.thd_limit_percent, "%") + "; first x second stage, " + why;
  }
  return best;
}

std::vector<SoundStage> StagesOf(const Plan& plan, const SoundRequest& request,
                                 values::TableId resistors) {
  std::vector<SoundStage> stages;
  SoundStage first;
  first.kind = simulate::StageKind::kCommonEmitter;
  first.view = ViewOfStage(plan.first, plan.first_request, resistors);
  // The next stage's C1 couples it: no C2 of its own.
  first.view.C2 = {};
  stages.push_back(first);
  double between = plan.first.figures.effective_gain * request.Vin;
  if (plan.second_gain) {
    SoundStage second;
    second.kind = simulate::StageKind::kCommonEmitter;
    second.view = ViewOfStage(*plan.second_gain, plan.second_request, resistors);
    if (plan.follower) second.view.C2 = {};
    stages.push_back(second);
    between *= plan.second_gain->figures.effective_gain;
  }
  if (plan.follower) {
    SoundStage last;
    last.kind = simulate::StageKind::kEmitterFollower;
    last.view = FollowerView(*plan.follower, request, between, resistors);
    stages.push_back(last);
  }
  return stages;
}

// Whether the chain's figures agree with its predictions: each stage's
// current within 20 %, the chain's gain within 25 %.
simulate::Verdict AgreesWithPredictions(const simulate::ChainMeasurement& m,
                                        const std::vector<SoundStage>& stages,
                                        double predicted_gain) {
  simulate::Verdict verdict;
  for (std::size_t k = 0; k < stages.size() && k < m.stages.size(); ++k) {
    const double predicted = stages[k].view.predicted.ICQ;
    const double simulated = m.stages[k].op.ICQ;
    if (predicted > 0 && std::abs(simulated / predicted - 1) > 0.2) {
      verdict.reasons.push_back("the current of stage " + std::to_string(k + 1) + " is " +
                                Figure(simulated * 1e3, "mA") + " against the " +
                                Figure(predicted * 1e3, "mA") + " predicted (band 20 %)");
    }
  }
  const double gain = m.whole.response.midband_gain;
  if (predicted_gain > 0 && std::abs(gain / predicted_gain - 1) > 0.25) {
    verdict.reasons.push_back("the chain's gain is " + Figure(gain) + " against the " +
                              Figure(predicted_gain) + " predicted (band 25 %)");
  }
  verdict.ok = verdict.reasons.empty();
  return verdict;
}

// Tightens the rules where the simulation found the chain short.
// Takes the simulated gain's error out of the next aim. A chain whose
// stages change with the aim (another part, another current) changes its
// prediction's error too, and the corrections may go to and fro between a
// design below the target and one above it: once corrections either side
// are known, the next lies between them.
void CorrectGain(ChainRules& rules, double gain, double target) {
  if (!(target > 0 && gain > 0) || std::abs(gain / target - 1) <= 0.4 * kGainTolerance) return;
  const double c = rules.correction;
  if (gain < target) {
    rules.correction_below = std::max(rules.correction_below, c);
  } else {
    rules.correction_above = rules.correction_above > 0 ? std::min(rules.correction_above, c) : c;
  }
  double next = c * target / gain;
  const double below = rules.correction_below;
  const double above = rules.correction_above;
  if (below > 0 && above > 0 &&
      (next <= std::min(below, above) || next >= std::max(below, above))) {
    next = std::sqrt(below * above);
  }
  rules.correction = next;
}

void Tighten(ChainRules& rules, const simulate::ChainMeasurement& m,
             const std::vector<SoundStage>& stages, const SoundRequest& request, double target) {
  const simulate::Measurement& whole = m.whole;
  CorrectGain(rules, whole.response.midband_gain, target);
  const double thd = whole.waveform.thd_percent;
  if (thd > request.thd_limit_percent) {
    // The stage that distorts most takes most of the cut. A stage's own
    // THD is that of its output node, the stages before it included: the
    // stage whose node adds the most over the one before it distorts most.
    const double cut = 0.85 * request.thd_limit_percent / thd;
    std::size_t worst = 0;
    double most = -1;
    for (std::size_t k = 0; k < m.stages.size() && k < stages.size(); ++k) {
      const double added = m.stages[k].thd_percent - (k == 0 ? 0.0 : m.stages[k - 1].thd_percent);
      if (added > most) {
        most = added;
        worst = k;
      }
    }
    if (m.stages.empty()) {
      rules.first.thd_aim = std::max(0.05, rules.first.thd_aim * cut);
    }
    for (std::size_t k = 0; k < m.stages.size() && k < stages.size(); ++k) {
      DesignRules& r = RulesOf(rules, stages, k);
      r.thd_aim = std::max(0.05, r.thd_aim * (k == worst ? cut : std::sqrt(cut)));
    }
  }
  for (std::size_t k = 0; k < m.stages.size() && k < stages.size(); ++k) {
    const double vce =
        std::min(m.stages[k].corner_summary.vce_min_V, m.stages[k].vce_min_nominal_V);
    DesignRules& r = RulesOf(rules, stages, k);
    if (vce < r.vce_floor_volts) r.vce_margin_volts += r.vce_floor_volts - vce + 0.2;
  }
  DesignRules* every[] = {&rules.first, &rules.second, &rules.follower};
  const double band_top = BandTop(request, rules.first);
  const double f_high = whole.response.fHigh3dB_Hz;
  if (f_high > 0 && f_high < band_top) {
    for (DesignRules* r : every) r->hf_headroom *= 2;
  }
  const double f3 = whole.response.fLow3dB_Hz;
  if (f3 > request.fLow || simulate::GainAt(whole.response, request.fLow) < 1.0) {
    const double shrink = f3 > request.fLow ? 0.8 * request.fLow / f3 : 0.5;
    for (DesignRules* r : every) {
      r->c1_c2_pole_share *= shrink;
      r->c3_pole_share *= shrink;
    }
  }
}

// The request one stage of a chain answers across its part's spread: driven
// as in the chain (after the first, by the stage before's collector
// resistor, with the EMF behind it that gives the stage its own input), into
// what follows it, within its share of the THD limit; the chain's gain is
// the chain's to judge.
SoundRequest StageRequest(const std::vector<SoundStage>& stages, std::size_t k,
                          const SoundRequest& request, double thd_percent, double Rs) {
  const design::AmplifierView& v = stages[k].view;
  SoundRequest own = request;
  own.part = v.transistor;
  own.RL = v.RL;
  own.Rs = Rs;
  own.Vin = v.Vin;
  if (k > 0 && v.predicted.Zin > 0) own.Vin = v.Vin * (v.predicted.Zin + Rs) / v.predicted.Zin;
  own.target_gain = 0;
  own.thd_limit_percent = thd_percent;
  if (k > 0) own.Zin_least = 0;
  own.supply_current_limit = 0;
  return own;
}

// A follower's spread at its two corners of current: the most (VCE at the
// output's peak) and the least (the load's current near cut-off).
simulate::SpreadCheck FollowerSpread(simulate::Simulator& simulator, const simulate::Amplifier& a,
                                     const SoundRequest& own, const DesignRules& rules,
                                     const simulate::Measurement& whole,
                                     const simulate::RequestLimits& limits) {
  const std::vector<PartContext> parts = PartsFor(PartCatalogue(), own);
  if (parts.empty()) return {};
  const std::vector<SpreadCorner> corners = {{.high_is = true,
                                              .high_gain = true,
                                              .temp_C = kSpreadHotC,
                                              .resistors = ResistorCorner::kHighestCurrent},
                                             {.high_is = false,
                                              .high_gain = false,
                                              .temp_C = kSpreadColdC,
                                              .resistors = ResistorCorner::kLowestCurrent}};
  const simulate::SpreadFrequencies frequencies = SpreadFrequenciesOf(own, rules, whole);
  return simulate::JudgeSpread(
      simulate::MeasureSpread(simulator, a, SpreadCases(parts.front(), corners, a), frequencies), a,
      limits);
}

// The whole chain simulated at once at the corners chosen for its stages,
// each stage's card, temperature and resistors moved as its own corner
// says (the first of each stage's corners together, then the second...),
// from the source's EMF to the load, and judged by the chain's request.
// Unchecked when a stage was not simulated across its spread.
simulate::SpreadCheck WholeChainSpread(simulate::Simulator& simulator,
                                       const std::vector<SoundStage>& stages,
                                       const std::vector<simulate::Amplifier>& chain,
                                       const SoundRequest& request,
                                       const simulate::Measurement& whole,
                                       const DesignRules& rules) {
  std::vector<std::vector<simulate::SpreadCase>> cases;
  for (std::size_t k = 0; k < stages.size() && k < chain.size(); ++k) {
    const simulate::SpreadCheck& c = stages[k].spread;
    if (!c.checked || c.measurement.cases.empty()) return {};
    cases.push_back(c.measurement.cases);
  }
  if (cases.size() != chain.size()) return {};
  const simulate::SpreadFrequencies frequencies = SpreadFrequenciesOf(request, rules, whole);
  // The target's tolerance is the chain's own with its stages' own cards:
  // across the spread each gain stage's search holds its own gain (the
  // pairs of corners here are the stages' worst, not one corner of every
  // part).
  simulate::RequestLimits limits = LimitsOf(request);
  limits.target_gain = 0;
  return simulate::JudgeSpread(
      simulate::MeasureChainSpread(simulator, chain, simulate::PairedChainCases(cases),
                                   frequencies),
      chain.front(), limits);
}

// Each stage of `stages` simulated across its part's spread, as the stage
// of one is (the stages are AC-coupled, so each one's DC corners are its
// own), its check kept with it. The chain's THD is judged by its stages'
// worst together: harmonics of two stages add at most, so the stage that
// distorts more is held to what the other's worst leaves of the limit. The
// reasons name the stage; `asked` gets each stage's request as judged.
// Where every stage holds on its own, the whole chain is simulated at their
// corners too (one run more, into `chain_check`): its THD is the chain's
// own, which stands in for the stages' worst added together, and whatever
// it finds short is a reason.
simulate::Verdict CheckChainSpread(simulate::Simulator& simulator, std::vector<SoundStage>& stages,
                                   const std::vector<simulate::Amplifier>& chain,
                                   const SoundRequest& request, const simulate::Measurement& whole,
                                   const std::vector<const DesignRules*>& rules,
                                   std::vector<SoundRequest>* asked = nullptr,
                                   simulate::SpreadCheck* chain_check = nullptr) {
  simulate::Verdict verdict;
  std::vector<SoundRequest> owns;
  const std::size_t count = std::min(stages.size(), chain.size());
  for (std::size_t k = 0; k < count; ++k) {
    simulate::Amplifier a = chain[k];
    const double Rs = k == 0 ? request.Rs : (chain[k - 1].follower() ? 0.0 : chain[k - 1].RC);
    const SoundRequest own = StageRequest(stages, k, request, request.thd_limit_percent, Rs);
    a.Rs = Rs;
    a.Vin = own.Vin;
    // The next stage's C1 couples a stage's output to what follows it.
    if (k + 1 < chain.size()) a.C2 = chain[k + 1].C1;
    // A stage's gain from its EMF is no request's: behind the collector
    // resistor of the stage before, a gain stage may give less than 1.
    simulate::RequestLimits limits = LimitsOf(own);
    limits.least_gain = 0;
    const DesignRules& r = *rules[std::min(k, rules.size() - 1)];
    if (a.follower()) {
      stages[k].spread = FollowerSpread(simulator, a, own, r, whole, limits);
    } else {
      stages[k].spread = CheckSpread(simulator, a, stages[k].view, own, r, whole, limits);
    }
    owns.push_back(own);
  }
  // The stages' worst THD together against the limit.
  auto worst = [&](std::size_t k) {
    const simulate::SpreadCheck& c = stages[k].spread;
    return c.checked && !c.measurement.results.empty()
               ? c.measurement.results[c.highest_thd].thd_percent
               : 0.0;
  };
  bool chain_thd_holds = false;
  if (chain_check != nullptr) {
    *chain_check = {};
    bool stages_hold = count >= 2;
    for (std::size_t k = 0; k < count; ++k) {
      stages_hold = stages_hold && stages[k].spread.checked && stages[k].spread.verdict.ok;
    }
    if (stages_hold) {
      *chain_check = WholeChainSpread(simulator, stages, chain, request, whole, *rules[0]);
      const std::vector<simulate::SpreadResult>& results = chain_check->measurement.results;
      chain_thd_holds = chain_check->checked && chain_check->measurement.status &&
                        !results.empty() &&
                        results[chain_check->highest_thd].thd_percent <= request.thd_limit_percent;
      if (chain_check->checked) {
        for (const std::string& reason : chain_check->verdict.reasons) {
          verdict.reasons.push_back(reason);
        }
      }
    }
  }
  double together = 0;
  std::size_t most = 0;
  for (std::size_t j = 0; j < count; ++j) {
    together += worst(j);
    if (worst(j) > worst(most)) most = j;
  }
  if (count >= 2 && !chain_thd_holds && together > request.thd_limit_percent) {
    const double others = together - worst(most);
    const double left = request.thd_limit_percent - others;
    simulate::SpreadCheck& c = stages[most].spread;
    if (worst(most) <= request.thd_limit_percent) {
      c.verdict.reasons.push_back(
          "THD at the largest input is " + Figure(worst(most)) + " % at " +
          c.measurement.results[c.highest_thd].label + ", above the " + Figure(left) + " % " +
          (count == 2 ? "the other stage's worst of " : "the other stages' worst together of ") +
          Figure(others) + " % leaves of the limit of " + Figure(request.thd_limit_percent) + " %");
    }
    c.verdict.ok = false;
    owns[most].thd_limit_percent = std::max(left, 0.05 * request.thd_limit_percent);
  }
  for (std::size_t k = 0; k < count; ++k) {
    const simulate::SpreadCheck& check = stages[k].spread;
    if (!check.checked || check.verdict.ok) continue;
    for (const std::string& reason : check.verdict.reasons) {
      verdict.reasons.push_back("stage " + std::to_string(k + 1) + ": " + reason);
    }
  }
  if (asked != nullptr) *asked = owns;
  verdict.ok = verdict.reasons.empty();
  return verdict;
}

// Tightens the rules of each stage whose spread fell short: a gain stage's
// as one stage's are, a follower's margins of VCE and THD.
void TightenChainForSpread(ChainRules& rules, const std::vector<SoundStage>& stages,
                           const std::vector<SoundRequest>& asked,
                           const simulate::SpreadCheck& chain_check, double thd_limit_percent) {
  // The whole chain short where its stages alone held: the stage whose VCE
  // fell lowest takes the margin, a band lost at a corner lowers every
  // stage's capacitor poles, and THD above the limit cuts the aim of the
  // stage whose own spread distorts most, the others' by its root.
  const std::vector<simulate::SpreadResult>& chain = chain_check.measurement.results;
  if (chain_check.checked && !chain_check.verdict.ok && !chain.empty()) {
    const double thd = chain[chain_check.highest_thd].thd_percent;
    if (thd > thd_limit_percent) {
      const double cut = 0.85 * thd_limit_percent / thd;
      std::size_t worst = 0;
      double most = -1;
      for (std::size_t k = 0; k < stages.size(); ++k) {
        const simulate::SpreadCheck& c = stages[k].spread;
        const double own = c.checked && !c.measurement.results.empty()
                               ? c.measurement.results[c.highest_thd].thd_percent
                               : 0.0;
        if (own > most) {
          most = own;
          worst = k;
        }
      }
      for (std::size_t k = 0; k < stages.size(); ++k) {
        DesignRules& r = RulesOf(rules, stages, k);
        r.thd_aim = std::max(0.05, r.thd_aim * (k == worst ? cut : std::sqrt(cut)));
      }
    }
    const simulate::SpreadResult& lowest = chain[chain_check.lowest_vce];
    if (lowest.vce_stage < stages.size()) {
      DesignRules& r = RulesOf(rules, stages, lowest.vce_stage);
      if (lowest.vce_min_V < r.vce_floor_volts) {
        r.vce_margin_volts += r.vce_floor_volts - lowest.vce_min_V + 0.1;
      }
    }
    for (const simulate::SpreadResult& c : chain) {
      if (c.gain_low < c.gain / std::sqrt(2.0)) {
        for (DesignRules* r : {&rules.first, &rules.second, &rules.follower}) {
          r->c1_c2_pole_share *= 0.7;
          r->c3_pole_share *= 0.7;
        }
        break;
      }
    }
  }
  for (std::size_t k = 0; k < stages.size() && k < asked.size(); ++k) {
    const simulate::SpreadCheck& check = stages[k].spread;
    if (!check.checked || check.verdict.ok || check.measurement.results.empty()) continue;
    DesignRules& r = RulesOf(rules, stages, k);
    if (stages[k].kind == simulate::StageKind::kCommonEmitter) {
      TightenForSpread(r, check, asked[k], 0);
      continue;
    }
    const double vce = check.measurement.results[check.lowest_vce].vce_min_V;
    if (vce < r.vce_floor_volts) r.vce_margin_volts += r.vce_floor_volts - vce + 0.1;
    const double thd = check.measurement.results[check.highest_thd].thd_percent;
    if (thd > asked[k].thd_limit_percent) {
      r.thd_aim = std::max(0.05, r.thd_aim * 0.85 * asked[k].thd_limit_percent / thd);
    }
  }
}

// "two stages", "three stages": the chain of `count`.
std::string StagesText(std::size_t count) {
  return count == 3 ? "three stages" : "two stages";
}

std::string Joined(const std::vector<std::string>& reasons) {
  std::string text;
  for (const std::string& reason : reasons) text += (text.empty() ? "" : "; ") + reason;
  return text;
}

}  // namespace

std::optional<ChainKind> SecondStageFor(const SoundRequest& request, const SoundOutcome& one) {
  if (one.met) return std::nullopt;
  switch (one.reason) {
    case SoundReason::kLoadTooLow:
      return ChainKind::kFollower;
    case SoundReason::kGainOutOfReach:
      if (request.RL < kFollowerLoadOhm) return ChainKind::kFollower;
      return request.target_gain > 0 ? std::optional(ChainKind::kSecondGain) : std::nullopt;
    case SoundReason::kNotConfirmed:
      return request.RL < kFollowerLoadOhm ? std::optional(ChainKind::kFollower) : std::nullopt;
    default:
      return std::nullopt;
  }
}

std::vector<Circuit> CircuitsOf(const std::vector<SoundStage>& stages) {
  std::vector<Circuit> circuits;
  for (const SoundStage& stage : stages) {
    const design::AmplifierView& v = stage.view;
    circuits.push_back({.kind = stage.kind,
                        .part = v.transistor,
                        .R1 = v.R1.value,
                        .R2 = v.R2.value,
                        .RC = v.RC.value,
                        .RE = v.RE.value,
                        .RES = v.RES.value,
                        .C1 = v.C1.value,
                        .C2 = v.C2.value,
                        .C3 = v.C3.value});
  }
  return circuits;
}

std::vector<simulate::Amplifier> ChainOf(const std::vector<SoundStage>& stages, double Rs) {
  std::vector<simulate::Amplifier> chain;
  for (std::size_t k = 0; k < stages.size(); ++k) {
    simulate::Amplifier a = simulate::AmplifierFromView(stages[k].view);
    a.kind = stages[k].kind;
    if (a.follower()) {
      a.RC = 0;
      a.RES = 0;
      a.C3 = 0;
    }
    a.Rs = k == 0 ? Rs : 0;
    chain.push_back(a);
  }
  return chain;
}

SoundOutcome DesignChain(const SoundRequest& request, ChainKind kind, values::TableShelf& shelf,
                         simulate::Simulator* simulator) {
  SoundOutcome outcome;
  outcome.request = request;
  outcome.design.polarity = request.pnp ? design::Polarity::kPnp : design::Polarity::kNpn;
  const values::TableId resistor_table = values::ResistorTableFor(request.tol);
  const Stock stock{resistor_table, StockValues(shelf, resistor_table),
                    StockValues(shelf, values::TableId::kCapacitors)};
  const std::vector<PartContext> parts = PartsFor(PartCatalogue(), request);
  if (parts.empty() || stock.resistors.empty() || stock.capacitors.empty()) {
    outcome.reason = SoundReason::kSimulationFailed;
    outcome.reason_text = "no part or no standard-value table for a second stage";
    return outcome;
  }
  ChainRules rules;
  if (kind == ChainKind::kFollower) {
    // A gain stage before a follower keeps its target with its own card:
    // into the follower's input impedance, whose current gain the spread
    // moves too, the chain's gain is not judged across the spread.
    rules.first.spread_gain = false;
    rules.second.spread_gain = false;
  }
  // The most gain: the chain's own aim, from the gain stage's most into a
  // follower for a modest output, lowered while the follower cannot carry it.
  double aim = request.target_gain;
  int aims_left = kMostAims;
  if (aim <= 0 && kind == ChainKind::kFollower) {
    FollowerAsk ask;
    ask.out_peak_volts = request.Vin * std::numbers::sqrt2;
    std::optional<FollowerDesign> follower =
        BestFollower(parts, request, ask, rules.follower, stock);
    if (!follower) {
      outcome.reason = SoundReason::kLoadTooLow;
      outcome.reason_text = NoFollower(request, ask.out_peak_volts, parts, rules.follower);
      return outcome;
    }
    SoundRequest first = request;
    first.RL = follower->figures.Zin_signal;
    first.thd_limit_percent = request.thd_limit_percent * kFollowerChainFirstShares[0];
    std::optional<AnalyticDesign> most =
        BestGainStage(PartsFor(PartCatalogue(), first), first, rules.first, stock);
    if (!most) {
      outcome.reason = SoundReason::kSupplyTooLow;
      outcome.reason_text = "no gain stage drives even the follower's input impedance of " +
                            Figure(first.RL, "ohm") + " with a gain of 1";
      return outcome;
    }
    aim = std::max(
        1.0, most->figures.effective_gain * follower->figures.base_gain * rules.first.gain_share);
  }
  // The follower's share of the THD limit: the least of those tried it can
  // be designed with.
  // One gain stage before it at every share first, then two: the fewest
  // stages that do it. The choice is the share and the count together. A
  // follower that cannot be made with a share of THD cannot with less.
  // Asked for the most gain, the chain's aim is what one gain stage gives
  // into a follower: two are tried for a target only.
  auto follower_chain = [&](double at) {
    constexpr int kShares = static_cast<int>(std::size(kFollowerChainFirstShares));
    const int plans = request.target_gain > 0 ? 2 * kShares : kShares;
    Plan first_try;
    std::string two_text;
    double no_follower_within = -1;  // the largest follower's share that had none
    for (int k = 0; k < plans; ++k) {
      if (rules.share >= 0 && k != rules.share) continue;
      const double share = kFollowerChainFirstShares[k % kShares];
      if (1 - share <= no_follower_within) continue;
      Plan tried = PlanFollowerChain(request, at, parts, rules, stock, share, 1 + k / kShares);
      tried.choice = k;
      if (tried.found) return tried;
      if (tried.no_follower) no_follower_within = std::max(no_follower_within, 1 - share);
      if (first_try.why.empty()) {
        first_try = std::move(tried);
      } else if (k >= kShares && two_text.empty()) {
        two_text = tried.why;
      }
    }
    if (!two_text.empty() && first_try.reason != SoundReason::kLoadTooLow) {
      first_try.why += "; with two gain stages before it, " + two_text;
    }
    return first_try;
  };
  Plan plan;
  for (int round = 0; round < kMostSimulations; ++round) {
    Plan next = kind == ChainKind::kFollower ? follower_chain(aim)
                                             : PlanGainChain(request, parts, rules, stock);
    if (!next.found && (rules.split >= 0 || rules.share >= 0)) {
      // The choice kept fails with the rules tightened: every one again.
      rules.split = rules.share = -1;
      next = kind == ChainKind::kFollower ? follower_chain(aim)
                                          : PlanGainChain(request, parts, rules, stock);
    }
    while (!next.found && request.target_gain <= 0 && kind == ChainKind::kFollower &&
           --aims_left > 0 && aim * kAimStep >= 1.0) {
      aim *= kAimStep;
      next = follower_chain(aim);
    }
    if (!next.found) {
      if (outcome.stages.empty()) {
        outcome.reason = next.reason;
        outcome.reason_text = next.why;
        return outcome;
      }
      break;  // the last simulated chain stands, with what it found short
    }
    plan = next;
    (kind == ChainKind::kFollower ? rules.share : rules.split) = plan.choice;
    outcome.stages = StagesOf(plan, request, resistor_table);
    outcome.design = outcome.stages.front().view;
    outcome.spread = {};  // the whole chain's, once this one is checked
    if (simulator == nullptr) return outcome;
    const std::vector<simulate::Amplifier> chain = ChainOf(outcome.stages, request.Rs);
    simulate::MeasureOptions options;
    options.vin_for_1pct_thd = false;
    options.signal_frequency_Hz = BandTop(request, rules.first);
    outcome.chain_measurement = simulate::MeasureChain(*simulator, chain, options);
    ++outcome.simulations;
    outcome.simulated = true;
    outcome.measurement = outcome.chain_measurement.whole;
    const simulate::Measurement& m = outcome.measurement;
    outcome.meets_request =
        simulate::MeetsChainRequest(outcome.chain_measurement, chain, LimitsOf(request));
    const double band_top = BandTop(request, rules.first);
    if (m.status.ok() && m.response.fHigh3dB_Hz > 0 && m.response.fHigh3dB_Hz < band_top) {
      outcome.meets_request.ok = false;
      outcome.meets_request.reasons.push_back(
          "the upper -3 dB point is " + Figure(m.response.fHigh3dB_Hz, "Hz") +
          ", below the band's top of " + Figure(band_top, "Hz"));
    }
    const double top_gain = 0.5 * (m.waveform.out_peak_pos_V + m.waveform.out_peak_neg_V) /
                            (request.Vin * std::numbers::sqrt2);
    if (m.status.ok() && top_gain < kBandEdgeShare * m.response.midband_gain) {
      outcome.meets_request.ok = false;
      outcome.meets_request.reasons.push_back("at " + Figure(m.waveform.frequency_Hz, "Hz") +
                                              " the gain is " + Figure(top_gain) + " against " +
                                              Figure(m.response.midband_gain) + " at mid-band");
    }
    outcome.agrees_with_panel =
        AgreesWithPredictions(outcome.chain_measurement, outcome.stages, plan.predicted_gain);
    if (!m.status) {
      outcome.reason = SoundReason::kSimulationFailed;
      outcome.reason_text = "the simulator could not run the chain: " + m.status.error();
      return outcome;
    }
    if (outcome.meets_request.ok && rules.first.model_spread) {
      // Met with the stages' own cards: each part's spread must meet it too.
      std::vector<const DesignRules*> judged;
      for (std::size_t k = 0; k < outcome.stages.size(); ++k) {
        judged.push_back(&RulesOf(rules, outcome.stages, k));
      }
      std::vector<SoundRequest> asked;
      const simulate::Verdict spread = CheckChainSpread(*simulator, outcome.stages, chain, request,
                                                        m, judged, &asked, &outcome.spread);
      if (!spread.ok) {
        outcome.meets_request.ok = false;
        for (const std::string& reason : spread.reasons) {
          outcome.meets_request.reasons.push_back(reason);
        }
        TightenChainForSpread(rules, outcome.stages, asked, outcome.spread,
                              request.thd_limit_percent);
        // The stages designed again move the gain too: its error, within
        // the tolerance but off its middle, is taken out of the aim as well.
        CorrectGain(rules, m.response.midband_gain, aim);
        continue;
      }
    }
    if (outcome.meets_request.ok) {
      outcome.met = true;
      outcome.reason = SoundReason::kNone;
      outcome.reason_text.clear();
      return outcome;
    }
    Tighten(rules, outcome.chain_measurement, outcome.stages, request, aim);
  }
  const simulate::Measurement& m = outcome.measurement;
  const std::string found = Joined(outcome.meets_request.reasons);
  if (request.target_gain > 0 && !Within(m.response.midband_gain, request.target_gain)) {
    outcome.reason = SoundReason::kGainOutOfReach;
    outcome.reason_text = "the " + StagesText(outcome.stages.size()) +
                          " came no closer to the target gain of " + Figure(request.target_gain) +
                          " than " + Figure(m.response.midband_gain) + ": " + found;
  } else {
    outcome.reason = SoundReason::kNotConfirmed;
    outcome.reason_text = "the simulation did not confirm the " +
                          StagesText(outcome.stages.size()) + " after " +
                          std::to_string(outcome.simulations) + " rounds: " + found;
  }
  return outcome;
}

}  // namespace vord::sound

namespace vord::sound {

SoundOutcome CheckStages(const SoundRequest& request, const std::vector<Circuit>& circuits,
                         values::TableShelf& shelf, simulate::Simulator* simulator) {
  if (circuits.size() == 1) return CheckCircuit(request, circuits.front(), shelf, simulator);
  SoundOutcome outcome;
  outcome.request = request;
  outcome.design.polarity = request.pnp ? design::Polarity::kPnp : design::Polarity::kNpn;
  const values::TableId resistor_table = values::ResistorTableFor(request.tol);
  const DesignRules rules;
  // Last to first: each stage's load is the next one's input impedance.
  std::vector<SoundStage> stages(circuits.size());
  std::vector<PartContext> parts(circuits.size());
  for (std::size_t k = 0; k < circuits.size(); ++k) {
    SoundRequest named = request;
    named.part = circuits[k].part;
    const std::vector<PartContext> found = PartsFor(PartCatalogue(), named);
    if (found.empty()) {
      outcome.reason = SoundReason::kPartUnfit;
      outcome.reason_text = "stage " + std::to_string(k + 1) + ": no part " + circuits[k].part +
                            " of the request's polarity rated for the supply in the catalogue";
      return outcome;
    }
    parts[k] = found.front();
  }
  double load = request.RL;
  std::vector<double> loads(circuits.size());
  std::vector<AnalyticDesign> gains(circuits.size());
  std::vector<FollowerDesign> followers(circuits.size());
  for (std::size_t i = circuits.size(); i-- > 0;) {
    const Circuit& c = circuits[i];
    SoundRequest own = request;
    own.RL = load;
    loads[i] = load;
    if (i > 0) own.Rs = 0;
    if (c.kind == simulate::StageKind::kEmitterFollower) {
      FollowerDesign& d = followers[i];
      d.part = parts[i];
      d.stock = d.calc = BiasNetwork{c.R1, c.R2, 0, 0, c.RE};
      FollowerAsk ask;
      ask.source_ohm = i > 0 ? circuits[i - 1].RC : request.Rs;
      d.figures = EvaluateFollower(d.part, d.stock, own, ask, FollowerRules(rules));
      d.found = d.figures.feasible;
      d.C1 = static_cast<float>(c.C1);
      d.C2 = static_cast<float>(c.C2);
      d.C1calc = c.C1;
      d.C2calc = c.C2;
      load = d.figures.Zin;
    } else {
      AnalyticDesign& d = gains[i];
      d.part = parts[i];
      d.stock = d.calc = BiasNetwork{c.R1, c.R2, c.RC, c.RES, c.RE};
      d.figures = EvaluateStage(d.part, d.stock, own, NeedsOf(own, rules), rules);
      d.found = d.figures.feasible;
      d.C1 = static_cast<float>(c.C1);
      d.C2 = static_cast<float>(c.C2);
      d.C3 = static_cast<float>(c.C3);
      d.C1calc = c.C1;
      d.C2calc = c.C2;
      d.C3calc = c.C3;
      load = d.figures.Zin;
    }
  }
  // First to last: each stage's input is the one before's output.
  double input = request.Vin;
  double predicted_gain = 1;
  for (std::size_t k = 0; k < circuits.size(); ++k) {
    SoundRequest own = request;
    own.RL = loads[k];
    own.Vin = input;
    if (k > 0) own.Rs = 0;
    stages[k].kind = circuits[k].kind;
    double gain = 0;
    if (circuits[k].kind == simulate::StageKind::kEmitterFollower) {
      stages[k].view = FollowerView(followers[k], own, input, resistor_table);
      gain = followers[k].figures.base_gain;
    } else {
      stages[k].view = ViewOfStage(gains[k], own, resistor_table);
      if (circuits[k].RES <= 0) {
        stages[k].view.swamped = false;
        stages[k].view.design_case = design::DesignCase::kAsComputed;
        stages[k].view.RES = {};
      }
      gain = gains[k].figures.effective_gain;
    }
    predicted_gain *= gain;
    input *= gain;
  }
  // The values as given, whatever the tables stock; only the last stage
  // has a C2.
  for (std::size_t k = 0; k < circuits.size(); ++k) {
    design::AmplifierView& v = stages[k].view;
    const Circuit& c = circuits[k];
    v.R1.value = c.R1;
    v.R2.value = c.R2;
    v.RE.value = c.RE;
    v.C1.value = c.C1;
    v.C2 =
        k + 1 == circuits.size() ? design::StockedPart{c.C2, v.C2.series} : design::StockedPart{};
    if (c.kind == simulate::StageKind::kCommonEmitter) {
      v.RC.value = c.RC;
      v.C3.value = c.C3;
      if (c.RES > 0) v.RES.value = c.RES;
    }
  }
  outcome.stages = stages;
  outcome.design = stages.front().view;
  if (simulator == nullptr) return outcome;
  const std::vector<simulate::Amplifier> chain = ChainOf(stages, request.Rs);
  simulate::MeasureOptions options;
  options.vin_for_1pct_thd = false;
  options.signal_frequency_Hz = BandTop(request, rules);
  outcome.chain_measurement = simulate::MeasureChain(*simulator, chain, options);
  outcome.measurement = outcome.chain_measurement.whole;
  outcome.simulated = true;
  outcome.simulations = 1;
  outcome.meets_request =
      simulate::MeetsChainRequest(outcome.chain_measurement, chain, LimitsOf(request));
  outcome.agrees_with_panel =
      AgreesWithPredictions(outcome.chain_measurement, stages, predicted_gain);
  if (outcome.measurement.status.ok() && outcome.meets_request.ok && rules.model_spread) {
    const DesignRules follower_rules = FollowerRules(rules);
    std::vector<const DesignRules*> judged;
    for (const SoundStage& stage : outcome.stages) {
      judged.push_back(stage.kind == simulate::StageKind::kEmitterFollower ? &follower_rules
                                                                           : &rules);
    }
    const simulate::Verdict spread =
        CheckChainSpread(*simulator, outcome.stages, chain, request, outcome.measurement, judged,
                         nullptr, &outcome.spread);
    if (!spread.ok) {
      outcome.meets_request.ok = false;
      for (const std::string& reason : spread.reasons) {
        outcome.meets_request.reasons.push_back(reason);
      }
    }
  }
  outcome.met = outcome.measurement.status.ok() && outcome.meets_request.ok;
  if (!outcome.measurement.status) {
    outcome.reason = SoundReason::kSimulationFailed;
    outcome.reason_text =
        "the simulator could not run the circuit: " + outcome.measurement.status.error();
  } else if (!outcome.met) {
    outcome.reason = SoundReason::kCircuitShort;
    outcome.reason_text =
        "the circuit does not meet the request: " + Joined(outcome.meets_request.reasons);
  }
  return outcome;
}

}  // namespace vord::sound
