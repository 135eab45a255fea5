#include "sound/model_spread.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "simulate/transistor_models.h"
#include "sound/junction_distortion.h"
#include "sound/part_catalogue.h"
#include "sound/stage_evaluation.h"

namespace vord::sound {

namespace {

constexpr double kKelvin = 273.15;
constexpr double kBoltzmannOverCharge = 8.617333262e-5;  // V/K

}  // namespace

GainRange GainRangeOf(const PartRating& rating, const TransistorModel& card) {
  GainRange range;
  if (rating.hFE_min > 0 && rating.hFE_max >= rating.hFE_min && rating.hFE_test_IC_amps > 0) {
    range.hFE_min = rating.hFE_min;
    range.hFE_max = rating.hFE_max;
    range.IC_test_amps = rating.hFE_test_IC_amps;
    range.VCE_test_volts = rating.hFE_test_VCE_volts > 0 ? rating.hFE_test_VCE_volts : 5;
    return range;
  }
  range.IC_test_amps = 1e-3;
  const double gain = CurrentGainAt(card, range.IC_test_amps, range.VCE_test_volts);
  range.hFE_min = gain / 2;
  range.hFE_max = gain * 2;
  return range;
}

// The gain rises with BF, short of it where the recombination current or
// high injection rules, so a few proportional steps find it.
double FittedBF(const TransistorModel& card, const GainRange& range, double hFE) {
  TransistorModel fitted = card;
  for (int i = 0; i < 8; ++i) {
    const double gain = CurrentGainAt(fitted, range.IC_test_amps, range.VCE_test_volts);
    if (!(gain > 0)) break;
    const double step = hFE / gain;
    fitted.BF = std::clamp(fitted.BF * step, 1.0, 1e5);
    if (std::abs(step - 1) < 1e-4) break;
  }
  return fitted.BF;
}

TransistorModel SpreadCard(const TransistorModel& card, const GainRange& range,
                           const SpreadCorner& corner) {
  // Kept by the card's values: the search asks for the same few again and
  // again.
  struct Kept {
    double IS = 0, BF = 0, ISE = 0, hFE = 0, IC = 0;
    bool high_is = false;
    double fitted_BF = 0;
  };
  thread_local std::array<Kept, 16> kept{};
  thread_local std::size_t next = 0;
  const double hFE = corner.high_gain ? range.hFE_max : range.hFE_min;
  TransistorModel varied = card;
  double BF = 0;
  for (const Kept& k : kept) {
    if (k.fitted_BF > 0 && k.IS == card.IS && k.BF == card.BF && k.ISE == card.ISE &&
        k.hFE == hFE && k.IC == range.IC_test_amps && k.high_is == corner.high_is) {
      BF = k.fitted_BF;
      break;
    }
  }
  varied.IS = corner.high_is ? card.IS * kSpreadIsFactor : card.IS / kSpreadIsFactor;
  if (BF == 0) {
    // The gain is fitted with the varied IS: at a given current it barely
    // moves, but the card's own recombination current weighs differently.
    BF = FittedBF(varied, range, hFE);
    kept[next] = {card.IS, card.BF, card.ISE, hFE, range.IC_test_amps, corner.high_is, BF};
    next = (next + 1) % kept.size();
  }
  varied.BF = BF;
  return varied;
}

TransistorModel AtTemperature(const TransistorModel& card, double temp_C) {
  const double T = temp_C + kKelvin;
  const double Tnom = kCardTemperatureC + kKelvin;
  const double vt = kBoltzmannOverCharge * T;
  const double ratlog = std::log(T / Tnom);
  const double factlog = (T / Tnom - 1) * card.EG / vt + card.XTI * ratlog;
  const double bfactor = std::exp(ratlog * card.XTB);
  TransistorModel hot = card;
  hot.IS = card.IS * std::exp(factlog);
  hot.BF = card.BF * bfactor;
  hot.ISE = card.ISE * std::exp(factlog / card.NE) / bfactor;
  hot.NF = card.NF * T / Tnom;
  hot.NE = card.NE * T / Tnom;
  return hot;
}

TransistorModel HottestModel(const PartContext& part) {
  const SpreadCorner hot{true, true, kSpreadHotC, ResistorCorner::kHighestCurrent};
  return AtTemperature(SpreadCard(*part.model, GainRangeOf(part.rating, *part.model), hot),
                       kSpreadHotC);
}

SpreadNeeds SpreadDegeneration(double u, const SoundRequest& request, const DesignRules& rules) {
  const double thd = rules.spread_thd_aim * request.thd_limit_percent / 100.0;
  const double Tnom = kCardTemperatureC + kKelvin;
  // The divider's two ends move the base voltage by about twice the
  // tolerance, RES its own share: the current and the degeneration fall by
  // them at the corner of least degeneration, and the part's own spread by
  // a little more.
  const double t = ToleranceFraction(request.tol);
  const double share = (1 - 2 * t) * (1 - t) * kSpreadCurrentShare;
  // Every part of a request asks the same.
  struct Asked {
    double u = -1, thd = 0, share = 0, swing = 0;
    SpreadNeeds needs;
  };
  thread_local Asked last;
  if (last.u == u && last.thd == thd && last.share == share &&
      last.swing == rules.max_current_swing) {
    return last.needs;
  }
  SpreadNeeds needs;
  for (const double temp_C : {kSpreadColdC, kSpreadHotC}) {
    // The thermal voltage's ratio to the card's: the drive over it falls as
    // it grows, and so does the degeneration a current gives.
    const double ratio = (temp_C + kKelvin) / Tnom;
    const double at_corner = DegenerationFor(u / ratio, thd, rules.max_current_swing);
    (temp_C == kSpreadColdC ? needs.T_cold : needs.T_hot) = at_corner;
    needs.T = std::max(needs.T, at_corner * ratio / share);
  }
  last = {u, thd, share, rules.max_current_swing, needs};
  return needs;
}

BiasNetwork SpreadNetwork(const BiasNetwork& network, ResistorCorner where, double t) {
  BiasNetwork n = network;
  switch (where) {
    case ResistorCorner::kNominal:
      break;
    case ResistorCorner::kHighestCurrent:
      return HighestCurrentCorner(network, t);
    case ResistorCorner::kLowestCurrent:
      return LowestCurrentCorner(network, t);
    case ResistorCorner::kLeastDegeneration:
      n.R1 *= 1 + t;
      n.R2 *= 1 - t;
      n.RES *= 1 - t;
      n.REb *= 1 + t;
      break;
  }
  return n;
}

std::string SpreadCornerText(const SpreadCorner& corner, const GainRange& range) {
  char text[64];
  std::snprintf(text, sizeof text, "IS %s, hFE %.3g, %.3g C", corner.high_is ? "x3" : "/3",
                corner.high_gain ? range.hFE_max : range.hFE_min, corner.temp_C);
  return text;
}

namespace {

// The figures at one corner, by the same equations as the stage's own.
SpreadPoint PointAt(const PartContext& part, const GainRange& range, const BiasNetwork& network,
                    const SoundRequest& request, const RequestNeeds& needs,
                    const DesignRules& rules, const SpreadCorner& corner, bool with_thd) {
  const double t = ToleranceFraction(request.tol);
  const TransistorModel model =
      AtTemperature(SpreadCard(*part.model, range, corner), corner.temp_C);
  const BiasNetwork n = SpreadNetwork(network, corner.resistors, t);
  SpreadPoint p;
  p.corner = corner;
  p.bias = SolveBias(model, 1.0, n, request.Vcc);
  if (!(p.bias.IC > 0) || !(p.bias.IB > 0)) {
    p.vce_min = -1;
    p.thd_fraction = 1;
    p.degeneration_share = 0;
    return p;
  }
  const double vt = model.NF * kThermalVoltage;
  const double u = needs.u * part.model->NF * kThermalVoltage / vt;
  const double beta = p.bias.IC / p.bias.IB;
  const double series = n.RES + model.RE + model.RB / (beta + 1);
  const double T = p.bias.IC * series / vt;
  const CurrentPeaks peaks = JunctionPeaks(u, T);
  // The load at its tolerance's end where the swing is judged, as the
  // stage's own corner of highest current takes it.
  const double RL =
      corner.resistors == ResistorCorner::kHighestCurrent ? request.RL * (1 + t) : request.RL;
  const double Rac = n.RC * RL / (n.RC + RL);
  p.vce_min =
      p.bias.VCE - p.bias.IC * peaks.rise * (1 + rules.swing_allowance) * (Rac + n.RES + model.RE);
  p.fall = peaks.fall;
  const double T_needed = corner.temp_C == kSpreadColdC ? needs.T_spread_cold : needs.T_spread_hot;
  p.degeneration_share = T_needed > 0 ? T / T_needed : 1e30;
  if (with_thd) p.thd_fraction = JunctionThd(u, T);
  const double re = vt / p.bias.IC;
  const double Rth = n.R1 * n.R2 / (n.R1 + n.R2);
  const double rout =
      OutputResistance(model, p.bias, beta, n.RES, request.Rs * Rth / (request.Rs + Rth));
  const double gain = beta / (beta + 1) * (Rac * rout / (Rac + rout)) / (re + series);
  const double Zbase = (beta + 1) * (re + n.RES + model.RE) + model.RB;
  p.Zin = Rth * Zbase / (Rth + Zbase);
  p.gain = request.Rs > 0 ? gain * p.Zin / (p.Zin + request.Rs) : gain;
  return p;
}

bool SameCorner(const SpreadCorner& a, const SpreadCorner& b) {
  return a.high_is == b.high_is && a.high_gain == b.high_gain && a.temp_C == b.temp_C &&
         a.resistors == b.resistors;
}

}  // namespace

SpreadFigures EvaluateSpread(const PartContext& part, const BiasNetwork& network,
                             const SoundRequest& request, const RequestNeeds& needs,
                             const DesignRules& rules, double nominal_gain, bool stop_early) {
  SpreadFigures f;
  f.evaluated = true;
  const GainRange range = GainRangeOf(part.rating, *part.model);
  auto at = [&](bool high, double temp_C, ResistorCorner resistors, bool with_thd = false) {
    return PointAt(part, range, network, request, needs, rules,
                   SpreadCorner{high, high, temp_C, resistors}, with_thd && !stop_early);
  };
  const double vce_least = rules.vce_floor_volts + rules.spread_vce_margin_volts;
  bool holds = true;
  auto keep = [&](bool ok) {
    holds = holds && ok;
    return holds || !stop_early;
  };

  f.hot = at(true, kSpreadHotC, ResistorCorner::kHighestCurrent);
  if (!keep(f.hot.vce_min >= vce_least)) return f;
  f.cold = at(false, kSpreadColdC, ResistorCorner::kLowestCurrent, true);
  if (!keep(f.cold.bias.VCE >= vce_least && f.cold.fall >= -(rules.max_current_swing + 0.1))) {
    return f;
  }
  // The most distortion: the least current, at either temperature, with the
  // resistors of the least degeneration (RES low and REb high leave less of
  // the emitter unbypassed than the corner of least current does, at about
  // the same current).
  f.distorted = f.cold;
  for (const double temp_C : {kSpreadColdC, kSpreadHotC}) {
    const SpreadPoint p = at(false, temp_C, ResistorCorner::kLeastDegeneration, true);
    if (p.degeneration_share < f.distorted.degeneration_share) f.distorted = p;
  }
  if (!keep(f.distorted.degeneration_share >= 0.999)) return f;
  // The gain and the input impedance at the nominal resistors, where the
  // request judges them (a search without a target or an input impedance
  // asked leaves them).
  const double aim = request.target_gain * rules.gain_correction;
  const bool gain_judged = rules.spread_gain && request.target_gain > 0 &&
                           std::abs(nominal_gain / aim - 1) <= kGainTolerance;
  const bool judged = gain_judged || request.Zin_least > 0;
  if (stop_early && !judged) {
    f.holds = holds;
    return f;
  }
  // Every combination: the input impedance is least with the least gain at
  // the most current (the least re), and the gain from a source follows it,
  // so IS and the gain's extremes are paired both ways.
  for (const bool high_is : {true, false}) {
    for (const bool high_gain : {true, false}) {
      for (const double temp_C : {kSpreadColdC, kSpreadHotC}) {
        const SpreadPoint p = PointAt(part, range, network, request, needs, rules,
                                      SpreadCorner{high_is, high_gain, temp_C}, false);
        if (f.strongest.gain == 0 || p.gain > f.strongest.gain) f.strongest = p;
        if (f.weakest.gain == 0 || p.gain < f.weakest.gain) f.weakest = p;
        if (f.narrowest.Zin == 0 || p.Zin < f.narrowest.Zin) f.narrowest = p;
      }
    }
  }
  if (gain_judged) {
    const double within = rules.spread_gain_share * kGainTolerance;
    if (!keep(std::abs(f.strongest.gain / aim - 1) <= within &&
              std::abs(f.weakest.gain / aim - 1) <= within)) {
      return f;
    }
  }
  keep(request.Zin_least <= 0 || f.narrowest.Zin >= request.Zin_least);
  f.holds = holds;
  return f;
}

std::vector<SpreadCorner> ChosenCorners(const SpreadFigures& figures) {
  std::vector<SpreadCorner> corners;
  if (!figures.evaluated) return corners;
  for (const SpreadPoint* p : {&figures.hot, &figures.cold, &figures.distorted, &figures.strongest,
                               &figures.weakest, &figures.narrowest}) {
    if (!(p->bias.IC > 0)) continue;
    const bool known = std::any_of(corners.begin(), corners.end(),
                                   [&](const SpreadCorner& c) { return SameCorner(c, p->corner); });
    if (!known) corners.push_back(p->corner);
  }
  // The band: the coupling and bypass poles move with re and the base's
  // impedance, which the equations do not follow to the hertz; every model
  // corner at nominal resistors shows it.
  for (const bool high_is : {true, false}) {
    for (const bool high_gain : {true, false}) {
      for (const double temp_C : {kSpreadColdC, kSpreadHotC}) {
        const SpreadCorner c{high_is, high_gain, temp_C, ResistorCorner::kNominal};
        const bool known = std::any_of(corners.begin(), corners.end(),
                                       [&](const SpreadCorner& k) { return SameCorner(k, c); });
        if (!known) corners.push_back(c);
      }
    }
  }
  return corners;
}

std::vector<int> ResistorSigns(const simulate::Amplifier& a, ResistorCorner where) {
  // R1, R2, RC, then RES and REB (or RE alone), as simulate::AtCorner
  // takes them.
  std::vector<int> signs;
  switch (where) {
    case ResistorCorner::kNominal:
      signs = {0, 0, 0, 0, 0};
      break;
    case ResistorCorner::kHighestCurrent:
      signs = {-1, 1, 1, -1, -1};
      break;
    case ResistorCorner::kLowestCurrent:
      signs = {1, -1, -1, 1, 1};
      break;
    case ResistorCorner::kLeastDegeneration:
      signs = {1, -1, 0, -1, 1};
      break;
  }
  if (!a.swamped()) signs.erase(signs.begin() + 3);
  // A follower's: R1, R2, RE.
  if (a.follower()) signs.erase(signs.begin() + 2);
  return signs;
}

std::vector<simulate::SpreadCase> SpreadCases(const PartContext& part,
                                              const std::vector<SpreadCorner>& corners,
                                              const simulate::Amplifier& a) {
  std::vector<simulate::SpreadCase> cases;
  const std::optional<std::string> card =
      simulate::ModelCard(part.part_name, simulate::ModelVariant::kTypical);
  if (!card) return cases;
  const GainRange range = GainRangeOf(part.rating, *part.model);
  for (const SpreadCorner& corner : corners) {
    const TransistorModel varied = SpreadCard(*part.model, range, corner);
    simulate::SpreadCase c;
    c.label = SpreadCornerText(corner, range);
    c.model_name = std::string(part.part_name) + "_SPREAD_" + (corner.high_is ? "H" : "L") +
                   (corner.high_gain ? "H" : "L");
    c.card = simulate::VariedCard(*card, c.model_name, {{"IS", varied.IS}, {"BF", varied.BF}});
    c.temp_C = corner.temp_C;
    c.signs = ResistorSigns(a, corner.resistors);
    cases.push_back(std::move(c));
  }
  return cases;
}

simulate::SpreadFrequencies SpreadFrequenciesOf(const SoundRequest& request,
                                                const DesignRules& rules,
                                                const simulate::Measurement& own) {
  simulate::SpreadFrequencies frequencies;
  frequencies.low_Hz = request.fLow;
  frequencies.top_Hz = BandTop(request, rules);
  frequencies.signal_Hz = frequencies.top_Hz;
  const simulate::FrequencyResponse& r = own.response;
  const auto best = std::max_element(r.gain.begin(), r.gain.end());
  frequencies.mid_Hz = best != r.gain.end()
                           ? r.frequency_Hz[static_cast<std::size_t>(best - r.gain.begin())]
                           : frequencies.signal_Hz;
  return frequencies;
}

simulate::SpreadCheck CheckSpread(simulate::Simulator& simulator, const simulate::Amplifier& a,
                                  const design::AmplifierView& view, const SoundRequest& request,
                                  const DesignRules& rules, const simulate::Measurement& own,
                                  const simulate::RequestLimits& limits) {
  SoundRequest named = request;
  named.part = view.transistor;
  const std::vector<PartContext> parts = PartsFor(PartCatalogue(), named);
  if (parts.empty()) return {};
  const BiasNetwork network{view.R1.value, view.R2.value, view.RC.value, view.RES.value,
                            view.RE.value};
  const RequestNeeds needs = NeedsOf(request, rules);
  const StageFigures own_figures = EvaluateStage(parts.front(), network, request, needs, rules);
  const SpreadFigures figures = EvaluateSpread(parts.front(), network, request, needs, rules,
                                               own_figures.effective_gain, false);
  const std::vector<simulate::SpreadCase> cases =
      SpreadCases(parts.front(), ChosenCorners(figures), a);
  const simulate::SpreadFrequencies frequencies = SpreadFrequenciesOf(request, rules, own);
  simulate::RequestLimits judged = limits;
  if (!rules.spread_gain) judged.target_gain = 0;
  return simulate::JudgeSpread(simulate::MeasureSpread(simulator, a, cases, frequencies), a,
                               judged);
}

bool TightenForSpread(DesignRules& rules, const simulate::SpreadCheck& check,
                      const SoundRequest& request, double predicted_gain) {
  if (!check.checked || check.verdict.ok || !check.measurement.status) return false;
  const std::vector<simulate::SpreadResult>& results = check.measurement.results;
  if (results.empty()) return false;
  bool changed = false;
  const double vce = results[check.lowest_vce].vce_min_V;
  if (vce < rules.vce_floor_volts) {
    rules.spread_vce_margin_volts += rules.vce_floor_volts - vce + 0.1;
    changed = true;
  }
  const double thd = results[check.highest_thd].thd_percent;
  if (thd > request.thd_limit_percent) {
    if (results[check.highest_thd].label.starts_with("IS x3")) {
      // At the most current, where VCE is least: the collector's capacitance
      // distorts, as the stage's own rounds find at high frequencies.
      rules.thd_aim = std::max(0.05, rules.thd_aim * 0.85 * request.thd_limit_percent / thd);
      rules.hf_headroom *= 1.5;
    } else {
      rules.spread_thd_aim =
          std::max(0.05, rules.spread_thd_aim * 0.9 * request.thd_limit_percent / thd);
    }
    changed = true;
  }
  if (request.target_gain > 0 && predicted_gain > 0) {
    const double high = results[check.highest_gain].gain;
    const double low = results[check.lowest_gain].gain;
    if (std::max(high / request.target_gain - 1, 1 - low / request.target_gain) > kGainTolerance) {
      // Aim the middle of the spread at the target, and where the spread is
      // wider than the predictions allowed for, narrow what they allow.
      rules.gain_correction = predicted_gain / std::sqrt(high * low);
      if (high / low > std::pow((1 + kGainTolerance) / (1 - kGainTolerance), 0.9)) {
        rules.spread_gain_share *= 0.85;
      }
      changed = true;
    }
  }
  for (const simulate::SpreadResult& r : results) {
    if (r.gain_low < r.gain / std::sqrt(2.0)) {
      rules.c1_c2_pole_share *= 0.7;
      rules.c3_pole_share *= 0.7;
      changed = true;
      break;
    }
    if (r.gain_top < r.gain / std::sqrt(2.0)) {
      rules.hf_headroom *= 1.5;
      changed = true;
      break;
    }
  }
  return changed;
}

}  // namespace vord::sound
