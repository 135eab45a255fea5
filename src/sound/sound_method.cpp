#include "sound/sound_method.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "simulate/amplifier.h"
#include "sound/analytic_design.h"
#include "sound/model_spread.h"
#include "sound/part_catalogue.h"
#include "sound/stage_chain.h"
#include "sound/stock_values.h"
#include "values/table_choice.h"

namespace vord::sound {

namespace {

constexpr double kBandEdgeShare = 0.7;  // gain at the band's top against mid-band (-3 dB)
constexpr double kUnloaded = 1e12;
// Above this share of the transition frequency the collector capacitance's
// distortion is the part's, not the design's.
constexpr double kDistortingShare = 30;  // ohm, the load of the unloaded check
constexpr int kInputHalvings = 12;       // halvings of the search for the largest input that fits

struct Stock {
  values::TableId resistor_table;
  StockValues resistors;
  StockValues capacitors;
};

std::string Figure(double value, const char* unit) {
  char text[48];
  std::snprintf(text, sizeof text, *unit != 0 ? "%.3g %s" : "%.3g", value, unit);
  return text;
}

// The gain the transient shows at the band's top, from its two peaks.
double TopGain(const simulate::Measurement& m, const SoundRequest& request) {
  return 0.5 * (m.waveform.out_peak_pos_V + m.waveform.out_peak_neg_V) /
         (request.Vin * std::numbers::sqrt2);
}

// The highest transition frequency any of the parts reaches within its
// derated current.
double FastestTransition(const std::vector<PartContext>& parts, const DesignRules& rules) {
  double fastest = 0;
  for (const PartContext& part : parts) {
    fastest = std::max(
        fastest, TransitionFrequencyAt(*part.model, rules.derating * part.rating.IC_max_amps));
  }
  return fastest;
}

// The found designs of every part, most gain first.
std::vector<AnalyticDesign> DesignsFor(const std::vector<PartContext>& parts,
                                       const SoundRequest& request, const DesignRules& rules,
                                       const Stock& stock) {
  std::vector<AnalyticDesign> found;
  for (const PartContext& part : parts) {
    AnalyticDesign design = DesignWithPart(part, request, rules, stock.resistors, stock.capacitors);
    if (design.found) found.push_back(std::move(design));
  }
  const double target = request.target_gain;
  if (target <= 0) {
    std::sort(found.begin(), found.end(), [](const AnalyticDesign& a, const AnalyticDesign& b) {
      return a.figures.effective_gain > b.figures.effective_gain;
    });
    return found;
  }
  // With a target: those within its tolerance first, the most room above it
  // first (the most to spare for the simulation's differences); then the
  // nearest.
  auto within = [&](const AnalyticDesign& d) {
    return std::abs(d.figures.effective_gain / target - 1) <= kGainTolerance;
  };
  std::stable_sort(found.begin(), found.end(),
                   [&](const AnalyticDesign& a, const AnalyticDesign& b) {
                     if (within(a) != within(b)) return within(a);
                     if (within(a)) return a.best_gain > b.best_gain;
                     return std::abs(a.figures.effective_gain / target - 1) <
                            std::abs(b.figures.effective_gain / target - 1);
                   });
  return found;
}

// Whether two designs are built alike: the part and every stocked value.
bool SameDesign(const AnalyticDesign& a, const AnalyticDesign& b) {
  return a.part.part_name == b.part.part_name && a.stock.R1 == b.stock.R1 &&
         a.stock.R2 == b.stock.R2 && a.stock.RC == b.stock.RC && a.stock.RES == b.stock.RES &&
         a.stock.REb == b.stock.REb && a.C1 == b.C1 && a.C2 == b.C2 && a.C3 == b.C3;
}

bool HasAmplifier(const std::vector<AnalyticDesign>& designs) {
  return !designs.empty() && designs.front().figures.effective_gain >= 1.0;
}

bool WithinTarget(double gain, const SoundRequest& request) {
  return request.target_gain <= 0 || std::abs(gain / request.target_gain - 1) <= kGainTolerance;
}

design::StockedPart Resistor(double value, values::TableId table) {
  return {.value = value, .series = std::string(SeriesName(table, static_cast<float>(value)))};
}

design::StockedPart Capacitor(float value) {
  return {.value = value, .series = std::string(SeriesName(values::TableId::kCapacitors, value))};
}

// The design as built, typed: always swamped, its emitter split into RES
// and the bypassed REb.
design::AmplifierView ViewOf(const AnalyticDesign& d, const SoundRequest& request,
                             values::TableId resistors) {
  design::AmplifierView v;
  v.polarity = request.pnp ? design::Polarity::kPnp : design::Polarity::kNpn;
  v.transistor = std::string(d.part.part_name);
  v.Vcc = request.Vcc;
  v.fLow = request.fLow;
  v.Vin = request.Vin;
  v.RL = request.RL;
  v.tol = request.tol == 5.0F || request.tol == 10.0F ? request.tol : 1.0F;
  // Swamped, or, where the part's own resistances give the degeneration,
  // the emitter all bypassed.
  v.swamped = d.stock.RES > 0;
  v.design_case = v.swamped ? design::DesignCase::kSwamped : design::DesignCase::kAsComputed;
  v.R1 = Resistor(d.stock.R1, resistors);
  v.R2 = Resistor(d.stock.R2, resistors);
  v.RC = Resistor(d.stock.RC, resistors);
  v.RE = Resistor(d.stock.REb, resistors);
  if (v.swamped) v.RES = Resistor(d.stock.RES, resistors);
  v.C1 = Capacitor(d.C1);
  v.C2 = Capacitor(d.C2);
  v.C3 = Capacitor(d.C3);
  const StageFigures& f = d.figures;
  design::PredictedFigures& p = v.predicted;
  p.beta = f.beta_min;
  p.IC = f.nominal.IC;
  p.ICQ = f.nominal.IC;
  p.VE = f.nominal.VE;
  p.VB = f.nominal.VB;
  p.VCEQ = f.nominal.VCE;
  p.R1calc = d.calc.R1;
  p.R2calc = d.calc.R2;
  p.Rth = d.stock.R1 * d.stock.R2 / (d.stock.R1 + d.stock.R2);
  p.RCcalc = d.calc.RC;
  p.REcalc = d.calc.RES + d.calc.REb;
  p.REScalc = d.calc.RES;
  p.REbcalc = d.calc.REb;
  p.Zout = d.stock.RC * request.RL / (d.stock.RC + request.RL);
  p.ICQrC = p.ICQ * p.Zout;
  p.re = f.re;
  // Input figures at the least gain, what the part guarantees.
  p.Zbase = (f.beta_min + 1) * (f.re + d.stock.RES + d.part.model->RE) + d.part.model->RB;
  p.Zin = f.Zin_min;
  // The gain from the source's EMF to the load (the stage's own with an
  // ideal source).
  p.AV = f.effective_gain;
  p.Vout = f.effective_gain * request.Vin;
  p.ib = request.Vin / p.Zbase;
  p.ic = p.ib * f.beta_min;
  p.fc = request.fLow;
  p.RCRL = d.stock.RC + request.RL;
  p.RthBeta = f.c3_resistance;
  p.C1calc = d.C1calc;
  p.C2calc = d.C2calc;
  p.C3calc = d.C3calc;
  return v;
}

// Why no design with a gain of at least 1 exists, and the nearest design
// that can be built.
struct Shortfall {
  SoundReason reason = SoundReason::kNone;
  std::string text;
  std::optional<AnalyticDesign> nearest;
  double designed_input = 0;  // V RMS the nearest design takes
  double fastest_hz = 0;      // the highest transition frequency of the parts
};

}  // namespace

double LeastCurrentForUnityGain(const SoundRequest& request, const DesignRules& rules) {
  const RequestNeeds needs = NeedsOf(request, rules);
  return kThermalVoltage * (1 + needs.T) / request.RL;
}

namespace {

// The limits the request adds, as words after the method's own.
std::string OtherLimits(const SoundRequest& request) {
  std::string text;
  if (request.Zin_least > 0) {
    text += ", an input impedance of at least " + Figure(request.Zin_least, "ohm");
  }
  if (request.supply_current_limit > 0) {
    text += ", at most " + Figure(request.supply_current_limit, "A") + " from the supply";
  }
  return text;
}

// Why the part the request names cannot serve it.
std::string PartUnfit(const SoundRequest& request) {
  const std::vector<CataloguePart>& catalogue = PartCatalogue();
  const CataloguePart* part = FindPart(catalogue, request.part);
  if (part == nullptr) {
    std::string names;
    for (const CataloguePart& p : catalogue) {
      names += (names.empty() ? "" : ", ") + std::string(p.part_name);
    }
    return "no part " + request.part + " in the catalogue; it holds " + names;
  }
  if (part->pnp != request.pnp) {
    return "the " + std::string(part->part_name) + " is " + (part->pnp ? "a PNP" : "an NPN") +
           " part; the request is for " + (request.pnp ? "PNP" : "NPN");
  }
  return "the " + std::string(part->part_name) + " is rated for a VCEO of " +
         Figure(part->rating.VCEO_volts, "V") + ", below the supply of " + Figure(request.Vcc, "V");
}

Shortfall ExplainShortfall(const std::vector<PartContext>& parts, const SoundRequest& request,
                           const DesignRules& rules, const Stock& stock,
                           const std::vector<AnalyticDesign>& found) {
  Shortfall shortfall;
  if (request.Zin_least > 0 || request.supply_current_limit > 0) {
    // A limit the request adds may be what no design keeps.
    SoundRequest relaxed = request;
    relaxed.Zin_least = 0;
    relaxed.supply_current_limit = 0;
    const std::vector<AnalyticDesign> free = DesignsFor(parts, relaxed, rules, stock);
    if (HasAmplifier(free)) {
      SoundRequest zin_only = request;
      zin_only.supply_current_limit = 0;
      const bool zin_holds =
          request.Zin_least <= 0 || HasAmplifier(DesignsFor(parts, zin_only, rules, stock));
      const AnalyticDesign& near = free.front();
      if (!zin_holds) {
        shortfall.reason = SoundReason::kInputImpedance;
        shortfall.text = "no design gives an input impedance of at least " +
                         Figure(request.Zin_least, "ohm") +
                         " at the minimum-gain model within the other limits; the nearest "
                         "design, without that limit, gives " +
                         Figure(near.figures.Zin_min, "ohm") + " with a gain of " +
                         Figure(near.figures.effective_gain, "");
      } else {
        shortfall.reason = SoundReason::kSupplyCurrent;
        shortfall.text = "no design draws at most " + Figure(request.supply_current_limit, "A") +
                         " from the supply at its corner of highest current within the other "
                         "limits; the nearest design, without that limit, draws " +
                         Figure(near.figures.supply_current, "A") + " with a gain of " +
                         Figure(near.figures.effective_gain, "");
      }
      shortfall.nearest = near;
      shortfall.designed_input = request.Vin;
      return shortfall;
    }
  }
  const double band_top = BandTop(request, rules);
  DesignRules any_speed = rules;
  any_speed.hf_headroom = 0;
  const std::vector<AnalyticDesign> slow = DesignsFor(parts, request, any_speed, stock);
  if (HasAmplifier(slow)) {
    const double fastest = FastestTransition(parts, rules);
    shortfall.fastest_hz = fastest;
    shortfall.reason = SoundReason::kTooFast;
    shortfall.text = "no part of the catalogue is fast enough for that frequency: the band up to " +
                     Figure(band_top, "Hz") + " needs a transition frequency of at least " +
                     Figure(rules.hf_headroom * band_top, "Hz") +
                     " and short collector and Miller time constants; the fastest part reaches " +
                     Figure(fastest, "Hz");
    shortfall.nearest = slow.front();
    shortfall.designed_input = request.Vin;
    return shortfall;
  }
  SoundRequest unloaded = request;
  unloaded.RL = kUnloaded;
  const bool unloaded_amplifies = HasAmplifier(DesignsFor(parts, unloaded, any_speed, stock));
  const double peak = request.Vin * std::numbers::sqrt2;
  if (unloaded_amplifies) {
    shortfall.reason = SoundReason::kLoadTooLow;
    shortfall.text = "the load is too low for that input: a gain of 1 into " +
                     Figure(request.RL, "ohm") + " needs a collector current of at least " +
                     Figure(LeastCurrentForUnityGain(request, rules), "A") +
                     " (VT (1 + T) / RL, with the degeneration T the THD limit needs), and no "
                     "part carries that with VCE at least 1 V at every corner within half its "
                     "rated current and dissipation";
  } else {
    shortfall.reason = SoundReason::kSupplyTooLow;
    shortfall.text = "the supply cannot give that swing: an output peak of " + Figure(peak, "V") +
                     " at a gain of 1 does not fit " + Figure(request.Vcc, "V") +
                     " with VCE at least 1 V at every tolerance corner and the current swing "
                     "within 80 % of IC";
  }
  const std::vector<AnalyticDesign>& within = !found.empty() ? found : slow;
  if (!within.empty()) {
    shortfall.nearest = within.front();
    shortfall.designed_input = request.Vin;
    shortfall.text += "; the nearest design has a gain of only " +
                      Figure(within.front().figures.effective_gain, "");
    return shortfall;
  }
  // No design takes the whole input: the largest input some design takes,
  // with a gain of 1 or more when any does. Halve until one is found, then
  // bisect between the two last inputs.
  auto designs_at = [&](double Vin, bool amplifier) {
    SoundRequest smaller = request;
    smaller.Vin = Vin;
    std::vector<AnalyticDesign> designs = DesignsFor(parts, smaller, any_speed, stock);
    if (amplifier && !HasAmplifier(designs)) designs.clear();
    return designs;
  };
  for (const bool amplifier : {true, false}) {
    double hi = request.Vin;
    double lo = 0;
    for (int i = 0; i < kInputHalvings && lo == 0; ++i) {
      hi /= 2;
      std::vector<AnalyticDesign> designs = designs_at(hi, amplifier);
      if (!designs.empty()) {
        lo = hi;
        hi *= 2;
        shortfall.nearest = designs.front();
        shortfall.designed_input = lo;
      }
    }
    for (int i = 0; i < 4 && lo > 0; ++i) {
      const double mid = std::sqrt(lo * hi);
      std::vector<AnalyticDesign> designs = designs_at(mid, amplifier);
      if (!designs.empty()) {
        lo = mid;
        shortfall.nearest = designs.front();
        shortfall.designed_input = mid;
      } else {
        hi = mid;
      }
    }
    if (shortfall.nearest) break;
  }
  if (shortfall.nearest) {
    shortfall.text += "; the nearest design takes at most " +
                      Figure(shortfall.designed_input, "V") + " RMS, with a gain of " +
                      Figure(shortfall.nearest->figures.effective_gain, "");
  }
  return shortfall;
}

struct SimulationVerdicts {
  simulate::Measurement measurement;
  simulate::Verdict agrees;
  simulate::Verdict meets;
  bool met = false;
  simulate::SpreadCheck spread;
};

// What a round measures: every figure but the search for the largest input
// under 1 % THD, the sine at the band's top.
simulate::MeasureOptions RoundOptions(const SoundRequest& request, const DesignRules& rules) {
  simulate::MeasureOptions options;
  options.vin_for_1pct_thd = false;
  options.signal_frequency_Hz = BandTop(request, rules);
  return options;
}

SimulationVerdicts Simulate(simulate::Simulator& simulator, const design::AmplifierView& design,
                            const SoundRequest& request, const DesignRules& rules) {
  SimulationVerdicts v;
  simulate::Amplifier amplifier = simulate::AmplifierFromView(design);
  amplifier.Rs = request.Rs;
  v.measurement = simulate::MeasureAmplifier(simulator, amplifier, RoundOptions(request, rules));
  const simulate::RequestLimits limits = LimitsOf(request);
  v.meets = simulate::MeetsRequest(v.measurement, amplifier, limits);
  v.agrees =
      simulate::AgreesWithPanel(v.measurement, simulate::PanelFiguresFromView(design), amplifier);
  // A gain below 1 at and above the lowest frequency is the verdict's own.
  const double gain = v.measurement.response.midband_gain;
  const double f_high = v.measurement.response.fHigh3dB_Hz;
  const double band_top = BandTop(request, rules);
  if (v.measurement.status.ok() && f_high > 0 && f_high < band_top) {
    v.meets.ok = false;
    v.meets.reasons.push_back("the upper -3 dB point is " + Figure(f_high, "Hz") +
                              ", below the band's top of " + Figure(band_top, "Hz"));
  }
  // The gain the transient shows at the band's top, from its two peaks.
  const simulate::Waveform& w = v.measurement.waveform;
  const double top_gain = TopGain(v.measurement, request);
  if (v.measurement.status.ok() && w.amplitude_V > 0 &&
      (top_gain < 1.0 || top_gain < kBandEdgeShare * gain)) {
    v.meets.ok = false;
    v.meets.reasons.push_back("at " + Figure(w.frequency_Hz, "Hz") + " the gain is " +
                              Figure(top_gain, "") + " against " + Figure(gain, "") +
                              " at mid-band");
  }
  v.met = v.measurement.status.ok() && v.meets.ok;
  if (v.met && rules.model_spread) {
    // Met with its own card: the part's spread must meet it too.
    v.spread = CheckSpread(simulator, amplifier, design, request, rules, v.measurement, limits);
    if (v.spread.checked && !v.spread.verdict.ok) {
      v.met = false;
      v.meets.ok = false;
      for (const std::string& reason : v.spread.verdict.reasons) v.meets.reasons.push_back(reason);
    }
  }
  return v;
}

// Tightens the rules where the simulation found the design short. Returns
// whether only the capacitors need to change.
bool Tighten(DesignRules& rules, const simulate::Measurement& m, const SoundRequest& request,
             double predicted_gain, double reach) {
  bool resistors = false;
  const double gain = m.response.midband_gain;
  if (request.target_gain > 0 && gain > 0 && predicted_gain > 0 &&
      std::abs(gain / request.target_gain - 1) > 0.4 * kGainTolerance) {
    // The prediction's error, taken out of the next design's aim (the
    // rounding's own distance from the aim left out of it). The aim stays
    // within the most gain the part gives: beyond it the search falls back
    // to a design of less gain, whose smaller error brings the aim back, and
    // the rounds would go to and fro between the two.
    rules.gain_correction =
        std::min(predicted_gain / gain, std::max(1.0, reach / request.target_gain));
    resistors = true;
  }
  const double thd = m.waveform.thd_percent;
  if (thd > request.thd_limit_percent) {
    // More degeneration for the junction, and at high frequencies a lower
    // collector load for the non-linear collector capacitance.
    rules.thd_aim = std::max(0.05, rules.thd_aim * 0.85 * request.thd_limit_percent / thd);
    rules.hf_headroom *= 1.5;
    resistors = true;
  }
  const double vce = std::min(m.corner_summary.vce_min_V, m.waveform.vce_min_V);
  if (vce < rules.vce_floor_volts) {
    rules.vce_margin_volts += rules.vce_floor_volts - vce + 0.2;
    resistors = true;
  }
  const double f_high = m.response.fHigh3dB_Hz;
  const double top_gain = TopGain(m, request);
  if (m.response.midband_gain < 1.0 || (f_high > 0 && f_high < BandTop(request, rules)) ||
      top_gain < std::max(1.0, kBandEdgeShare * m.response.midband_gain)) {
    rules.hf_headroom *= 2;
    resistors = true;
  }
  // A gain below 1 at the lowest frequency with more at mid-band: where the
  // response peaks above that frequency, the coupling and bypass poles take
  // what gain there is above 1 and move further below it (a stage with
  // little gain to spare is given more); where it peaks below, the stage is
  // too slow.
  const double low_gain = simulate::GainAt(m.response, request.fLow);
  if (low_gain < 1.0 && m.response.midband_gain >= 1.0) {
    const auto peak = std::max_element(m.response.gain.begin(), m.response.gain.end());
    const bool peaks_below =
        peak != m.response.gain.end() &&
        m.response.frequency_Hz[static_cast<std::size_t>(peak - m.response.gain.begin())] <
            request.fLow;
    if (peaks_below || m.response.midband_gain < 1.1) {
      rules.hf_headroom *= 2;
      resistors = true;
    }
    if (!peaks_below) {
      const double shrink = 0.5 * low_gain / m.response.midband_gain;
      rules.c1_c2_pole_share *= shrink;
      rules.c3_pole_share *= shrink;
    }
  }
  const double f3 = m.response.fLow3dB_Hz;
  if (f3 > request.fLow) {
    const double shrink = 0.8 * request.fLow / f3;
    rules.c1_c2_pole_share *= shrink;
    rules.c3_pole_share *= shrink;
  }
  return !resistors;
}

// Where the simulation reads less input impedance than asked for, with the
// part's own minimum-gain card or at a corner of its spread, the next
// design holds more, at the cost of gain. Returns whether the rules changed.
bool TightenForInputImpedance(DesignRules& rules, const simulate::Measurement& m,
                              const simulate::SpreadCheck& spread, const SoundRequest& request) {
  if (request.Zin_least <= 0) return false;
  double least = m.Zin_min_gain_ohm > 0 ? m.Zin_min_gain_ohm : request.Zin_least;
  if (spread.checked && spread.measurement.status) {
    for (const simulate::SpreadResult& r : spread.measurement.results) {
      if (r.Zin_ohm > 0) least = std::min(least, r.Zin_ohm);
    }
  }
  if (least >= request.Zin_least) return false;
  rules.zin_aim = std::max(1.0, rules.zin_aim) * 1.1 * request.Zin_least / least;
  return true;
}

// Where a corner of the part's spread keeps a gain of 1 at mid-band but not
// at the lowest frequency, the coupling and bypass poles move further below
// it (a stage of little gain has little to lose there). Returns whether the
// rules changed.
bool TightenForSpreadLowEnd(DesignRules& rules, const simulate::SpreadCheck& spread) {
  if (!spread.checked || spread.verdict.ok || !spread.measurement.status) return false;
  for (const simulate::SpreadResult& r : spread.measurement.results) {
    if (r.gain >= 1.0 && r.gain_low < 1.0) {
      const double shrink = 0.5 * r.gain_low / r.gain;
      rules.c1_c2_pole_share *= shrink;
      rules.c3_pole_share *= shrink;
      return true;
    }
  }
  return false;
}

}  // namespace

simulate::RequestLimits LimitsOf(const SoundRequest& request) {
  simulate::RequestLimits limits;
  limits.thd_percent = request.thd_limit_percent;
  limits.target_gain = request.target_gain;
  limits.gain_tolerance = kGainTolerance;
  limits.Zin_least_ohm = request.Zin_least;
  limits.fHigh_Hz = request.fHigh;
  limits.supply_current_A = request.supply_current_limit;
  limits.part = request.part;
  return limits;
}

std::string_view ReasonKey(SoundReason reason) {
  switch (reason) {
    case SoundReason::kGainOutOfReach:
      return "gain";
    case SoundReason::kInputImpedance:
      return "zin";
    case SoundReason::kSupplyCurrent:
      return "current";
    case SoundReason::kPartUnfit:
      return "part";
    case SoundReason::kCircuitShort:
      return "check";
    case SoundReason::kNone:
      return "";
    case SoundReason::kSupplyTooLow:
      return "supply";
    case SoundReason::kLoadTooLow:
      return "load";
    case SoundReason::kTooFast:
      return "frequency";
    case SoundReason::kNotConfirmed:
      return "unconfirmed";
    case SoundReason::kSimulationFailed:
      return "simulation";
    case SoundReason::kThdTooLow:
      return "thd";
  }
  return "";
}

simulate::Measurement MeasureFinalDesign(const SoundOutcome& outcome,
                                         simulate::Simulator& simulator) {
  SoundRequest designed = outcome.request;
  designed.Vin = outcome.design.Vin;
  simulate::Amplifier amplifier = simulate::AmplifierFromView(outcome.design);
  amplifier.Rs = designed.Rs;
  return simulate::MeasureAmplifier(simulator, amplifier, RoundOptions(designed, DesignRules{}));
}

SoundOutcome ProveFinalDesign(const SoundOutcome& outcome, values::TableShelf& shelf,
                              simulate::Simulator& simulator) {
  SoundRequest designed = outcome.request;
  designed.Vin = outcome.design.Vin;
  if (outcome.stages.empty()) {
    const SimulationVerdicts v = Simulate(simulator, outcome.design, designed, DesignRules{});
    SoundOutcome proof = outcome;
    proof.met = v.met;
    proof.measurement = v.measurement;
    proof.meets_request = v.meets;
    proof.spread = v.spread;
    return proof;
  }
  return CheckStages(outcome.request, CircuitsOf(outcome.stages), shelf, &simulator);
}

SoundRequest RequestFromParameters(const design::DesignParameters& parameters,
                                   double thd_limit_percent) {
  SoundRequest request;
  request.pnp = parameters.polarity == design::Polarity::kPnp;
  request.Vcc = parameters.Vcc;
  request.fLow = parameters.fLow;
  request.Vin = parameters.Vin;
  request.RL = parameters.RL;
  request.tol = static_cast<float>(parameters.tol);
  request.thd_limit_percent = thd_limit_percent;
  return request;
}

design::AmplifierView ViewOfStage(const AnalyticDesign& design, const SoundRequest& request,
                                  values::TableId resistors) {
  return ViewOf(design, request, resistors);
}

namespace {

// The design of one stage, or the reason one stage cannot serve.
SoundOutcome DesignOneStageByRules(const SoundRequest& request, values::TableShelf& shelf,
                                   simulate::Simulator* simulator) {
  if (request.thd_limit_percent < kLeastThdLimitPercent) {
    // Designed for the least limit the method can confirm, and never met.
    SoundRequest least = request;
    least.thd_limit_percent = kLeastThdLimitPercent;
    SoundOutcome outcome = DesignSound(least, shelf, simulator);
    const std::string designed =
        outcome.met ? std::string("it meets that in simulation") : outcome.reason_text;
    outcome.request = request;
    outcome.met = false;
    outcome.reason = SoundReason::kThdTooLow;
    outcome.reason_text = "the THD limit of " + Figure(request.thd_limit_percent, "%") +
                          " is below the least the simulation can confirm, " +
                          Figure(kLeastThdLimitPercent, "%") + "; the design is for " +
                          Figure(kLeastThdLimitPercent, "%") + ": " + designed;
    if (outcome.simulated) {
      outcome.meets_request.ok = false;
      outcome.meets_request.reasons.insert(outcome.meets_request.reasons.begin(),
                                           outcome.reason_text);
    }
    return outcome;
  }
  SoundOutcome outcome;
  outcome.request = request;
  const values::TableId resistor_table = values::ResistorTableFor(request.tol);
  const Stock stock{resistor_table, StockValues(shelf, resistor_table),
                    StockValues(shelf, values::TableId::kCapacitors)};
  const std::vector<PartContext> parts = PartsFor(PartCatalogue(), request);
  outcome.design.polarity = request.pnp ? design::Polarity::kPnp : design::Polarity::kNpn;
  if (parts.empty() && !request.part.empty()) {
    outcome.reason = SoundReason::kPartUnfit;
    outcome.reason_text = PartUnfit(request);
    return outcome;
  }
  if (parts.empty() || stock.resistors.empty() || stock.capacitors.empty()) {
    outcome.reason = SoundReason::kSimulationFailed;
    outcome.reason_text = parts.empty() ? "no transistor model is rated for that supply"
                                        : "a standard-value table is missing or empty";
    return outcome;
  }

  DesignRules rules;
  std::vector<AnalyticDesign> designs = DesignsFor(parts, request, rules, stock);
  // A request the analysis already shows out of reach ends with its
  // nearest design, simulated once.
  auto settle = [&](const AnalyticDesign& nearest, SoundReason reason, std::string text) {
    outcome.design = ViewOf(nearest, request, resistor_table);
    outcome.reason = reason;
    outcome.reason_text = std::move(text);
    if (simulator == nullptr) return;
    const SimulationVerdicts v = Simulate(*simulator, outcome.design, request, rules);
    outcome.simulated = true;
    outcome.simulations = 1;
    outcome.measurement = v.measurement;
    outcome.agrees_with_panel = v.agrees;
    outcome.meets_request = v.meets;
    outcome.spread = v.spread;
    if (v.met) {
      outcome.met = true;
      outcome.reason = SoundReason::kNone;
      outcome.reason_text.clear();
    }
  };
  if (request.target_gain > 0 && HasAmplifier(designs) &&
      !WithinTarget(designs.front().figures.effective_gain, request)) {
    double reach = 0;
    for (const AnalyticDesign& d : designs) reach = std::max(reach, d.best_gain);
    SoundRequest relaxed = request;
    relaxed.Zin_least = 0;
    relaxed.supply_current_limit = 0;
    const std::vector<AnalyticDesign> free =
        request.Zin_least > 0 || request.supply_current_limit > 0
            ? DesignsFor(parts, relaxed, rules, stock)
            : std::vector<AnalyticDesign>{};
    const bool free_reaches =
        HasAmplifier(free) && WithinTarget(free.front().figures.effective_gain, request);
    if (reach < request.target_gain * (1 - kGainTolerance) && !free_reaches) {
      // No design reaches the target: the one of most gain is the nearest.
      SoundRequest most = request;
      most.target_gain = 0;
      std::vector<AnalyticDesign> strongest = DesignsFor(parts, most, rules, stock);
      if (!HasAmplifier(strongest) && most.Zin_least > 0) {
        // The most gain with that input impedance is held down by its
        // Miller capacitance: the nearest design is the one without it.
        most.Zin_least = 0;
        strongest = DesignsFor(parts, most, rules, stock);
      }
      if (!HasAmplifier(strongest)) return outcome;
      settle(strongest.front(), SoundReason::kGainOutOfReach,
             "no design reaches a gain of " + Figure(request.target_gain, "") + " within " +
                 Figure(100 * kGainTolerance, "%") + ": from a source of " +
                 Figure(request.Rs, "ohm") + " into " + Figure(request.RL, "ohm") + " at " +
                 Figure(request.Vin, "V") + " RMS with THD within " +
                 Figure(request.thd_limit_percent, "%") + " and VCE at least 1 V at every corner" +
                 OtherLimits(request) + ", the most any part gives is " + Figure(reach, "") +
                 "; the nearest design has a gain of " +
                 Figure(strongest.front().figures.effective_gain, ""));
      return outcome;
    }
    if (free_reaches) {
      // The gain is there, but not with the input impedance or the supply
      // current asked for.
      const AnalyticDesign& near = designs.front();
      SoundRequest zin_only = relaxed;
      zin_only.Zin_least = request.Zin_least;
      const std::vector<AnalyticDesign> with_zin =
          request.Zin_least > 0 ? DesignsFor(parts, zin_only, rules, stock) : free;
      const bool zin_holds =
          HasAmplifier(with_zin) && WithinTarget(with_zin.front().figures.effective_gain, request);
      const std::string nearest = "; the nearest design that keeps it has a gain of " +
                                  Figure(near.figures.effective_gain, "") + " with " +
                                  Figure(near.figures.Zin_min, "ohm") + " in and " +
                                  Figure(near.figures.supply_current, "A") + " drawn";
      if (!zin_holds) {
        settle(near, SoundReason::kInputImpedance,
               "no design gives a gain of " + Figure(request.target_gain, "") +
                   " with an input impedance of at least " + Figure(request.Zin_least, "ohm") +
                   " at the minimum-gain model: more gain needs more collector current, and with "
                   "it a lower divider (at least 10 times the base current) and base "
                   "impedance" +
                   nearest);
      } else {
        settle(near, SoundReason::kSupplyCurrent,
               "no design gives a gain of " + Figure(request.target_gain, "") +
                   " drawing at most " + Figure(request.supply_current_limit, "A") +
                   " from the supply at its corner of highest current" + nearest);
      }
      return outcome;
    }
  }
  if (!HasAmplifier(designs) && request.target_gain > 0 && rules.spread_gain) {
    // Designs that give the target with their own card, none of which holds
    // it across the part's spread: the gain is what no one stage gives.
    DesignRules own_card = rules;
    own_card.spread_gain = false;
    const std::vector<AnalyticDesign> unheld = DesignsFor(parts, request, own_card, stock);
    if (HasAmplifier(unheld)) {
      const AnalyticDesign& near = unheld.front();
      const SpreadFigures spread =
          EvaluateStage(near.part, near.stock, request, NeedsOf(request, rules), rules).spread;
      settle(unheld.front(), SoundReason::kGainOutOfReach,
             "no design holds a gain of " + Figure(request.target_gain, "") + " within " +
                 Figure(100 * kGainTolerance, "%") +
                 " across the part's spread (IS x3 and /3, the datasheet's gain range, 0 to "
                 "50 C): from a source of " +
                 Figure(request.Rs, "ohm") + " into " + Figure(request.RL, "ohm") + " at " +
                 Figure(request.Vin, "V") + " RMS the nearest, " +
                 Figure(unheld.front().figures.effective_gain, "") + " with its own card, gives " +
                 Figure(spread.weakest.gain, "") + " to " + Figure(spread.strongest.gain, "") +
                 " there");
      return outcome;
    }
  }
  if (!HasAmplifier(designs)) {
    const Shortfall shortfall = ExplainShortfall(parts, request, rules, stock, designs);
    outcome.reason = shortfall.reason;
    outcome.reason_text = shortfall.text;
    if (shortfall.nearest) {
      SoundRequest designed = request;
      designed.Vin = shortfall.designed_input;
      outcome.design = ViewOf(*shortfall.nearest, designed, resistor_table);
      if (simulator != nullptr) {
        SimulationVerdicts v = Simulate(*simulator, outcome.design, designed, rules);
        const double band_top = BandTop(request, rules);
        if (shortfall.reason == SoundReason::kTooFast && band_top > shortfall.fastest_hz) {
          // Beyond the transition frequency the transistor's current gain is
          // below 1: what gain the ideal source shows there is feed-through.
          v.meets.ok = false;
          v.meets.reasons.push_back("the band's top of " + Figure(band_top, "Hz") +
                                    " lies beyond the part's transition frequency; the gain "
                                    "seen there is the input fed through, not amplified");
        }
        outcome.simulated = true;
        outcome.simulations = 1;
        outcome.measurement = v.measurement;
        outcome.agrees_with_panel = v.agrees;
        outcome.meets_request = v.meets;
        outcome.spread = v.spread;
        if (v.meets.ok && shortfall.designed_input == request.Vin &&
            shortfall.nearest->figures.effective_gain >= 1.0) {
          // The rules for high frequencies were stricter than the circuit
          // needed: the simulation proves the design.
          outcome.met = true;
          outcome.reason = SoundReason::kNone;
          outcome.reason_text.clear();
        }
      }
    }
    return outcome;
  }

  // The most gain first; each simulation that falls short tightens the rules
  // for that part and designs it again, within the rounds allowed.
  AnalyticDesign current = designs.front();
  std::size_t next_part = 1;
  // The round nearest the target among those that missed only the gain:
  // the outcome shows it when no round meets the request.
  struct NearestRound {
    design::AmplifierView design;
    SimulationVerdicts verdicts;
    double error = 0;
  };
  std::optional<NearestRound> nearest;
  while (true) {
    outcome.design = ViewOf(current, request, resistor_table);
    if (simulator == nullptr) return outcome;
    const SimulationVerdicts v = Simulate(*simulator, outcome.design, request, rules);
    ++outcome.simulations;
    outcome.simulated = true;
    outcome.measurement = v.measurement;
    outcome.agrees_with_panel = v.agrees;
    outcome.meets_request = v.meets;
    outcome.spread = v.spread;
    if (v.met) {
      outcome.met = true;
      return outcome;
    }
    if (!v.measurement.status) {
      outcome.reason = SoundReason::kSimulationFailed;
      outcome.reason_text = "the simulator could not run the design: ";
      outcome.reason_text += v.measurement.status.error();
      return outcome;
    }
    const double gain_error =
        std::abs(v.measurement.response.midband_gain / std::max(request.target_gain, 1e-30) - 1);
    if (request.target_gain > 0 && v.meets.reasons.size() == 1 &&
        !WithinTarget(v.measurement.response.midband_gain, request) &&
        (!nearest || gain_error < nearest->error)) {
      nearest = NearestRound{outcome.design, v, gain_error};
    }
    if (outcome.simulations >= kMostSimulations) break;
    bool capacitors_only =
        Tighten(rules, v.measurement, request, current.figures.effective_gain, current.best_gain);
    // Where the gain is judged across the spread, the search put the middle
    // of the spread's extremes at its aim: that is the prediction the
    // spread's simulated middle corrects.
    const SpreadFigures& predicted = current.figures.spread;
    const double predicted_gain =
        rules.spread_gain && predicted.strongest.gain > 0 && predicted.weakest.gain > 0
            ? std::sqrt(predicted.strongest.gain * predicted.weakest.gain)
            : current.figures.effective_gain;
    if (TightenForSpread(rules, v.spread, request, predicted_gain)) {
      capacitors_only = false;
    }
    if (TightenForInputImpedance(rules, v.measurement, v.spread, request)) capacitors_only = false;
    TightenForSpreadLowEnd(rules, v.spread);
    if (capacitors_only) {
      ChooseCapacitors(current, request, rules, stock.capacitors);
      continue;
    }
    AnalyticDesign again =
        DesignWithPart(current.part, request, rules, stock.resistors, stock.capacitors);
    // The same design again would simulate as before: the rules are
    // tightened on the same simulation once more, as its round would have
    // done; still the same, the next part.
    for (int i = 0;
         i < 2 && again.found && SameDesign(again, current) &&
         !Tighten(rules, v.measurement, request, current.figures.effective_gain, current.best_gain);
         ++i) {
      again = DesignWithPart(current.part, request, rules, stock.resistors, stock.capacitors);
    }
    if (again.found && again.figures.effective_gain >= 1.0 && !SameDesign(again, current)) {
      current = again;
    } else if (next_part < designs.size()) {
      current = designs[next_part++];
      rules = DesignRules{};
    } else {
      break;
    }
  }
  if (nearest && outcome.meets_request.reasons.size() >= 1 &&
      (outcome.meets_request.reasons.size() > 1 ||
       std::abs(outcome.measurement.response.midband_gain / request.target_gain - 1) >
           nearest->error)) {
    outcome.design = nearest->design;
    outcome.measurement = nearest->verdicts.measurement;
    outcome.agrees_with_panel = nearest->verdicts.agrees;
    outcome.meets_request = nearest->verdicts.meets;
  }
  // What the simulation found short, in plain words.
  std::string found;
  for (const std::string& reason : outcome.meets_request.reasons) {
    found += (found.empty() ? "" : "; ") + reason;
  }
  const simulate::Measurement& m = outcome.measurement;
  const double band_top = BandTop(request, rules);
  const double fastest = FastestTransition(parts, rules);
  const double top_gain = TopGain(m, request);
  const double f_high = m.response.fHigh3dB_Hz;
  // A gain below 1 at the lowest frequency where the response peaks below
  // it is the band's shortfall too.
  const double low_gain = simulate::GainAt(m.response, request.fLow);
  const auto peak = std::max_element(m.response.gain.begin(), m.response.gain.end());
  const bool peaks_below =
      peak != m.response.gain.end() &&
      m.response.frequency_Hz[static_cast<std::size_t>(peak - m.response.gain.begin())] <
          request.fLow;
  const bool band_short = (f_high > 0 && f_high < band_top) ||
                          top_gain < kBandEdgeShare * m.response.midband_gain ||
                          (low_gain < 1.0 && peaks_below);
  if (m.status.ok() && m.response.midband_gain >= 1.0 &&
      !WithinTarget(m.response.midband_gain, request)) {
    outcome.reason = SoundReason::kGainOutOfReach;
    outcome.reason_text =
        "the design came no closer to the target gain of " + Figure(request.target_gain, "") +
        " than " + Figure(m.response.midband_gain, "") + " (" +
        Figure(100 * (m.response.midband_gain / request.target_gain - 1), "%") +
        ") with the standard values of the series within the other limits: " + found;
  } else if (m.response.midband_gain < 1.0 || ((top_gain < 1.0 || low_gain < 1.0) && !band_short)) {
    // Simulated, the best design the rules allow does not reach a gain of 1.
    SoundRequest unloaded = request;
    unloaded.RL = kUnloaded;
    DesignRules any_speed = rules;
    any_speed.hf_headroom = 0;
    if (HasAmplifier(DesignsFor(parts, unloaded, any_speed, stock))) {
      outcome.reason = SoundReason::kLoadTooLow;
      outcome.reason_text = "the load is too low for that input: a gain of 1 into " +
                            Figure(request.RL, "ohm") + " needs a collector current of at least " +
                            Figure(LeastCurrentForUnityGain(request, rules), "A") +
                            ", and the best design within half the parts' ratings, simulated, "
                            "falls short: " +
                            found;
    } else {
      outcome.reason = SoundReason::kSupplyTooLow;
      outcome.reason_text =
          "the supply cannot give that swing with a gain of 1; the best "
          "design, simulated, falls short: " +
          found;
    }
  } else if (band_short) {
    outcome.reason = SoundReason::kTooFast;
    outcome.reason_text =
        "no part of the catalogue is fast enough for that frequency: the best "
        "design, simulated, does not keep its gain up to the band's top of " +
        Figure(band_top, "Hz") + ": " + found;
  } else if (m.waveform.thd_percent > request.thd_limit_percent &&
             band_top * kDistortingShare > fastest) {
    outcome.reason = SoundReason::kTooFast;
    outcome.reason_text =
        "no part of the catalogue is fast enough for that frequency at that input: "
        "above a thirtieth of the fastest part's transition frequency (" +
        Figure(fastest, "Hz") +
        ") the collector's capacitance distorts, and "
        "the best design, simulated, falls short: " +
        found;
  } else {
    outcome.reason = SoundReason::kNotConfirmed;
    outcome.reason_text = "the simulation did not confirm the design after " +
                          std::to_string(outcome.simulations) +
                          (outcome.simulations == 1 ? " round: " : " rounds: ") + found;
  }
  return outcome;
}

// The band's rules relaxed, for a request refused at a band's top of a
// megahertz or more: the transition frequency at a share of the headroom
// (the current gain's roll-off at the band's top left to the simulation),
// the poles at the usual headroom and then at less, each step's best design
// simulated, the first that meets the request taken. Unmet, the outcome
// keeps its reason and says what the relaxed design found.
void RelaxForBand(SoundOutcome& outcome, const SoundRequest& request, values::TableShelf& shelf,
                  simulate::Simulator& simulator) {
  const values::TableId resistor_table = values::ResistorTableFor(request.tol);
  const Stock stock{resistor_table, StockValues(shelf, resistor_table),
                    StockValues(shelf, values::TableId::kCapacitors)};
  // A part whose card does not model its transition frequency has its
  // datasheet's stand in for it, held to the full headroom: its simulated
  // roll-off is the card's, not the part's.
  std::vector<PartContext> parts;
  for (const PartContext& part : PartsFor(PartCatalogue(), request)) {
    const CataloguePart* listed = FindPart(PartCatalogue(), part.part_name);
    if (listed != nullptr && listed->rated_transition_hz <= 0) parts.push_back(part);
  }
  if (parts.empty() || stock.resistors.empty() || stock.capacitors.empty()) return;
  struct Step {
    double ft_relief, hf_headroom;
  };
  constexpr Step kSteps[] = {{0.5, 3}, {0.33, 3}, {0.5, 2}, {0.33, 1.5}, {0.5, 1}, {0.3, 0.7}};
  constexpr int kMostTries = 6;
  std::optional<AnalyticDesign> last;
  std::string found;
  int tries = 0;
  for (const Step& step : kSteps) {
    if (tries >= kMostTries) break;
    DesignRules rules;
    rules.ft_relief = step.ft_relief;
    rules.hf_headroom = step.hf_headroom;
    std::vector<AnalyticDesign> designs = DesignsFor(parts, request, rules, stock);
    if (!HasAmplifier(designs) || (last && SameDesign(*last, designs.front()))) continue;
    // A step whose rules leave no part the target gain is not simulated:
    // a looser step may.
    double reach = 0;
    for (const AnalyticDesign& d : designs) reach = std::max(reach, d.best_gain);
    if (request.target_gain > 0 && reach < request.target_gain * (1 - kGainTolerance)) continue;
    last = designs.front();
    design::AmplifierView view = ViewOf(*last, request, resistor_table);
    SimulationVerdicts v = Simulate(simulator, view, request, rules);
    ++tries;
    ++outcome.simulations;
    // Short on the distortion (the collector's capacitance as much as the
    // junction at these frequencies), on a target gain or on the input
    // impedance: again with the aim moved by what the simulation found, as
    // a round would, twice at the most.
    for (int again = 0; again < 2 && !v.met && tries < kMostTries && v.measurement.status.ok();
         ++again) {
      const double thd = v.measurement.waveform.thd_percent;
      const double gain = v.measurement.response.midband_gain;
      bool moved = false;
      if (thd > request.thd_limit_percent) {
        rules.thd_aim = std::max(0.05, rules.thd_aim * 0.85 * request.thd_limit_percent / thd);
        moved = true;
      }
      if (request.target_gain > 0 && gain > 0 && !WithinTarget(gain, request)) {
        rules.gain_correction *= last->figures.effective_gain / gain;
        moved = true;
      }
      if (TightenForInputImpedance(rules, v.measurement, v.spread, request)) moved = true;
      if (!moved) break;
      designs = DesignsFor(parts, request, rules, stock);
      if (!HasAmplifier(designs) || SameDesign(*last, designs.front())) break;
      last = designs.front();
      view = ViewOf(*last, request, resistor_table);
      v = Simulate(simulator, view, request, rules);
      ++tries;
      ++outcome.simulations;
    }
    if (v.met) {
      outcome.design = view;
      outcome.met = true;
      outcome.reason = SoundReason::kNone;
      outcome.reason_text.clear();
      outcome.simulated = true;
      outcome.measurement = v.measurement;
      outcome.agrees_with_panel = v.agrees;
      outcome.meets_request = v.meets;
      outcome.spread = v.spread;
      return;
    }
    found = Figure(step.ft_relief * step.hf_headroom, "") + " times the band's top: ";
    for (std::size_t i = 0; i < v.meets.reasons.size(); ++i) {
      found += (i > 0 ? "; " : "") + v.meets.reasons[i];
    }
  }
  if (!found.empty()) {
    outcome.reason_text += "; with the transition frequency down to " + found;
  }
}

// One stage by the method's rules, and where they refuse it for its
// frequency, its load or its supply (the collector and Miller poles, held
// at the junction's capacitance without bias, bound RC and with it the
// gain), or, at a band's top of a megahertz or more, unconfirmed or short
// of a target gain, by the band's rules relaxed.
SoundOutcome DesignOneStage(const SoundRequest& request, values::TableShelf& shelf,
                            simulate::Simulator* simulator) {
  SoundOutcome outcome = DesignOneStageByRules(request, shelf, simulator);
  constexpr double kRelaxedBandHz = 1e6;
  const bool high_band = BandTop(request, DesignRules{}) >= kRelaxedBandHz;
  const bool band_refusal = outcome.reason == SoundReason::kTooFast ||
                            outcome.reason == SoundReason::kLoadTooLow ||
                            outcome.reason == SoundReason::kSupplyTooLow ||
                            (high_band && (outcome.reason == SoundReason::kNotConfirmed ||
                                           outcome.reason == SoundReason::kGainOutOfReach));
  if (!outcome.met && simulator != nullptr && band_refusal) {
    RelaxForBand(outcome, request, shelf, *simulator);
  }
  return outcome;
}

}  // namespace

SoundOutcome DesignSound(const SoundRequest& request, values::TableShelf& shelf,
                         simulate::Simulator* simulator) {
  SoundOutcome one = DesignOneStage(request, shelf, simulator);
  if (one.met && simulator != nullptr && request.RL < kFollowerLoadOhm &&
      one.measurement.status.ok() && one.design.R1.value > 0) {
    // One stage into a low load may burn amperes: a follower after a gain
    // stage that draws less than kBurningShare of its current serves instead.
    const double drawn =
        one.measurement.op.ICQ + (request.Vcc - one.measurement.op.VB) / one.design.R1.value;
    // Asked for the most gain, the two stages must give it as one stage's
    // search does: within its share of the most.
    SoundOutcome two = DesignChain(request, ChainKind::kFollower, shelf, simulator);
    const bool as_much = request.target_gain > 0 ||
                         two.measurement.response.midband_gain >=
                             DesignRules{}.gain_share * one.measurement.response.midband_gain;
    if (two.met && as_much && two.chain_measurement.supply_current_A < kBurningShare * drawn) {
      return two;
    }
    return one;
  }
  const std::optional<ChainKind> kind = SecondStageFor(request, one);
  if (!kind) return one;
  SoundOutcome two = DesignChain(request, *kind, shelf, simulator);
  if (two.met || (simulator == nullptr && !two.stages.empty())) return two;
  // Neither serves: the one stage's reason and the two stages' both stated,
  // and the nearer of the two designs kept: the two stages' when one stage
  // had no gain of 1 to give or came further from the target.
  const std::string tried = *kind == ChainKind::kFollower
                                ? "; with an emitter follower after the gain stage, "
                                : "; with a second gain stage, ";
  bool nearer_two = two.simulated && two.measurement.status.ok();
  if (nearer_two && one.simulated && one.measurement.status.ok()) {
    const double g1 = one.measurement.response.midband_gain;
    const double g2 = two.measurement.response.midband_gain;
    if (request.target_gain > 0) {
      nearer_two = std::abs(std::log(g2 / request.target_gain)) <
                   std::abs(std::log(g1 / request.target_gain));
    } else {
      nearer_two = g1 < 1.0 && g2 > g1;
    }
  }
  const std::string text = one.reason_text + tried + two.reason_text;
  SoundOutcome& nearest = nearer_two ? two : one;
  nearest.reason = nearer_two ? two.reason : one.reason;
  nearest.reason_text = text;
  if (nearest.simulated) {
    nearest.meets_request.ok = false;
    if (nearer_two)
      nearest.meets_request.reasons.insert(nearest.meets_request.reasons.begin(), text);
  }
  return nearest;
}

SoundOutcome CheckCircuit(const SoundRequest& request, const Circuit& circuit,
                          values::TableShelf& shelf, simulate::Simulator* simulator) {
  SoundOutcome outcome;
  outcome.request = request;
  outcome.design.polarity = request.pnp ? design::Polarity::kPnp : design::Polarity::kNpn;
  SoundRequest named = request;
  named.part = circuit.part;
  const std::vector<PartContext> parts = PartsFor(PartCatalogue(), named);
  if (parts.empty()) {
    outcome.reason = SoundReason::kPartUnfit;
    outcome.reason_text = PartUnfit(named);
    return outcome;
  }
  const values::TableId resistor_table = values::ResistorTableFor(request.tol);
  AnalyticDesign d;
  d.part = parts.front();
  d.stock = BiasNetwork{circuit.R1, circuit.R2, circuit.RC, circuit.RES, circuit.RE};
  d.calc = d.stock;
  const DesignRules rules;
  d.figures = EvaluateStage(d.part, d.stock, request, NeedsOf(request, rules), rules);
  d.found = d.figures.feasible;
  d.C1calc = circuit.C1;
  d.C2calc = circuit.C2;
  d.C3calc = circuit.C3;
  d.C1 = static_cast<float>(circuit.C1);
  d.C2 = static_cast<float>(circuit.C2);
  d.C3 = static_cast<float>(circuit.C3);
  outcome.design = ViewOf(d, request, resistor_table);
  if (circuit.RES <= 0) {
    outcome.design.swamped = false;
    outcome.design.design_case = design::DesignCase::kAsComputed;
    outcome.design.RES = {};
  }
  (void)shelf;
  if (simulator == nullptr) return outcome;
  const SimulationVerdicts v = Simulate(*simulator, outcome.design, request, rules);
  outcome.simulated = true;
  outcome.simulations = 1;
  outcome.measurement = v.measurement;
  outcome.agrees_with_panel = v.agrees;
  outcome.meets_request = v.meets;
  outcome.spread = v.spread;
  outcome.met = v.met;
  if (!v.measurement.status) {
    outcome.reason = SoundReason::kSimulationFailed;
    outcome.reason_text =
        "the simulator could not run the circuit: " + v.measurement.status.error();
  } else if (!v.met) {
    std::string found;
    for (const std::string& reason : v.meets.reasons) {
      found += (found.empty() ? "" : "; ") + reason;
    }
    outcome.reason = SoundReason::kCircuitShort;
    outcome.reason_text = "the circuit does not meet the request: " + found;
  }
  return outcome;
}

}  // namespace vord::sound
