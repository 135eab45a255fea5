#include "refusal_search.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "simulate/measurement.h"
#include "sound/part_catalogue.h"
#include "sound/sound_method.h"
#include "sound/stock_values.h"
#include "values/table_choice.h"

namespace vord::goals {

namespace {

using simulate::TransistorModel;

constexpr double kVT = 0.025852;  // V, kT/q at 27 C
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kResistorWatts = 1.0;
constexpr double kDerating = 0.5;
constexpr double kLeastStiffness = 10;

// The forward-active collector and base currents of a Gummel-Poon card at
// the internal junction voltage `v` (high injection by IKF, low-current
// recombination by ISE; the Early effect left to the simulation).
struct Currents {
  double IC = 0, IB = 0;
};
Currents At(const TransistorModel& m, double v) {
  const double forward = m.IS * std::exp(v / (m.NF * kVT));
  const double qb = m.IKF > 0 ? 0.5 * (1 + std::sqrt(1 + 4 * forward / m.IKF)) : 1.0;
  return {forward / qb, forward / m.BF + m.ISE * std::exp(v / (m.NE * kVT))};
}

// The junction voltage that carries collector current `IC`.
double JunctionFor(const TransistorModel& m, double IC) {
  double lo = 0;
  double hi = 1.5;
  for (int i = 0; i < 50; ++i) {
    const double mid = 0.5 * (lo + hi);
    (At(m, mid).IC < IC ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

struct Bias {
  double IC = 0, IB = 0, VB = 0, VE = 0;
};

// The operating point of the divider R1, R2 on `Vcc` with emitter resistance
// `Re`: the base loop solved for the junction voltage.
Bias Solve(const TransistorModel& m, double Vcc, double R1, double R2, double Re) {
  const double Vth = Vcc * R2 / (R1 + R2);
  const double Rth = R1 * R2 / (R1 + R2);
  double lo = 0;
  double hi = std::min(Vth, 1.5);
  Currents c;
  for (int i = 0; i < 48; ++i) {
    const double v = 0.5 * (lo + hi);
    c = At(m, v);
    const double loop = c.IB * (Rth + m.RB) + v + (c.IC + c.IB) * (Re + m.RE);
    (loop < Vth ? lo : hi) = v;
  }
  c = At(m, 0.5 * (lo + hi));
  return {c.IC, c.IB, Vth - c.IB * Rth, (c.IC + c.IB) * (Re + m.RE)};
}

struct Part {
  std::string name;
  const TransistorModel* typical;
  const TransistorModel* minimum;
  double table_beta;
  double IC_most;  // A, half the rating
  double P_most;   // W, half the rating
};

struct Candidate {
  const Part* part = nullptr;
  double R1 = 0, R2 = 0, RC = 0, RES = 0, REb = 0;
  double gain = 0;  // predicted, from the source's EMF to the load
  double score = -1e300;
};

struct Stock {
  sound::StockValues resistors;
  sound::StockValues capacitors;
};

// What the equations predict of a candidate, and how far it keeps each
// limit: 0 at the limit, 1 comfortably within it, below 0 beyond it.
struct Prediction {
  bool rules = false;  // the rules every candidate keeps
  double gain = 0;     // from the source's EMF to the load, mid-band
  double score = -1e300;
  double IC = 0, beta = 0, Zin_min = 0, re = 0;
};

// The operating points: nominal, the corner of highest current (typical
// card) and of lowest current (minimum-gain card).
struct Points {
  Bias nominal, high, low;
};
Points SolvePoints(const Part& part, double Vcc, double R1, double R2, double Re, double t) {
  return {Solve(*part.typical, Vcc, R1, R2, Re),
          Solve(*part.typical, Vcc, R1 * (1 - t), R2 * (1 + t), Re * (1 - t)),
          Solve(*part.minimum, Vcc, R1 * (1 + t), R2 * (1 - t), Re * (1 + t))};
}

Prediction Predict(const Part& part, const Candidate& c, const sound::SoundRequest& r, double t,
                   double band_top, const Points& points) {
  Prediction p;
  const TransistorModel& m = *part.typical;
  const double Re = c.RES + c.REb;
  const Bias& nominal = points.nominal;
  const Bias& high = points.high;
  const Bias& low = points.low;
  if (!(nominal.IC > 0 && high.IC > 0 && low.IC > 0)) return p;
  const double beta = nominal.IC / nominal.IB;
  const double beta_min = std::min({beta, part.table_beta, low.IC / low.IB});
  const double VCE_high = r.Vcc - high.IC * (c.RC * (1 + t) + m.RC) - high.VE;
  // The rules.
  // The dissipation at each point (its VCE from its own current).
  auto dissipation = [&](const Bias& b, double grow) {
    const double VCE = r.Vcc - b.IC * (c.RC * grow + m.RC) - b.VE;
    return std::max(0.0, VCE) * b.IC;
  };
  const double P_high =
      std::max({dissipation(nominal, 1), dissipation(high, 1 + t), dissipation(low, 1 - t)});
  const bool stiff = nominal.VB / c.R2 >= kLeastStiffness * nominal.IC / beta_min;
  const double IE_high = high.IC + high.IB;
  const bool resistors =
      high.IC * high.IC * c.RC * (1 + t) <= kResistorWatts &&
      IE_high * IE_high * Re <= kResistorWatts &&
      (r.Vcc - high.VB) * (r.Vcc - high.VB) / (c.R1 * (1 - t)) <= kResistorWatts &&
      high.VB * high.VB / (c.R2 * (1 + t)) <= kResistorWatts;
  p.rules = stiff && resistors && high.IC <= part.IC_most && P_high <= part.P_most;
  if (!p.rules) return p;

  // Small signal at the nominal point.
  const double re = m.NF * kVT / nominal.IC;
  const double Rth = c.R1 * c.R2 / (c.R1 + c.R2);
  const double ro = m.VAF > 0 ? m.VAF / nominal.IC : 1e30;
  const double Rac = 1.0 / (1.0 / c.RC + 1.0 / r.RL + 1.0 / ro);
  const double emitter = re + c.RES + m.RE;
  auto base = [&](double b) { return (b + 1) * emitter + m.RB; };
  const double Zin = Rth * base(beta) / (Rth + base(beta));
  const double Zin_min = Rth * base(beta_min) / (Rth + base(beta_min));
  const double Rsb = r.Rs * Rth / (r.Rs + Rth);
  auto stage = [&](double b) { return b / (b + 1) * Rac / (emitter + (m.RB + Rsb) / (b + 1)); };
  const double A0 = stage(beta);
  const double gain = Zin / (Zin + r.Rs) * A0;
  // Distortion: the junction's swing, reduced by the degeneration T.
  const double drive = r.Vin * std::numbers::sqrt2 * Rth / (Rth + r.Rs);
  const double T = (c.RES + m.RE + (m.RB + Rsb) / (beta + 1)) / re;
  const double vbe = drive / (1 + T);
  const double ic_peak = vbe / re;
  const double thd = 100 * vbe / (4 * m.NF * kVT * (1 + T)) * (1 + 2 * vbe / (m.NF * kVT));
  const double ic_low_peak = ic_peak * low.IC / nominal.IC;
  const double cutoff = 1 - ic_low_peak / low.IC;  // share of the current left at the trough
  // The least VCE at the corner of highest current, at the largest input.
  const double ic_high_peak = drive / (m.NF * kVT / high.IC + c.RES + m.RE);
  const double vce_min = VCE_high - ic_high_peak * (Rac + c.RES * (1 - t) + m.RE);
  // The band's top: the current gain's roll-off from the transition
  // frequency, the collector capacitance's Miller pole at the input and its
  // pole at the collector.
  const double fT = 1.0 / (kTwoPi * (m.TF + (m.CJE + m.CJC) * re));
  const double b_top = beta / std::sqrt(1 + std::pow(band_top * beta / fT, 2));
  const double A_top = Zin / (Zin + r.Rs) * stage(b_top);
  const double p_in = 1.0 / (kTwoPi * (Rsb + m.RB + 1.0) * m.CJC * (1 + A0) + 1e-30);
  const double p_out = 1.0 / (kTwoPi * Rac * m.CJC + 1e-30);
  const double top =
      A_top / std::sqrt((1 + std::pow(band_top / p_in, 2)) * (1 + std::pow(band_top / p_out, 2)));
  // The margins.
  std::vector<double> margins = {
      std::log(r.thd_limit_percent / thd) / std::log(3.0),
      (vce_min - 1.0) / 1.0,
      std::log(top / gain / std::sqrt(0.5)) / std::log(1.3),
      (cutoff - 0.05) / 0.3,
  };
  if (r.target_gain > 0) {
    margins.push_back(1 - std::abs(gain / r.target_gain - 1) / sound::kGainTolerance);
  } else {
    margins.push_back(std::log(std::min(gain, top)) / std::log(2.0));
  }
  if (r.Zin_least > 0) margins.push_back(std::log(Zin_min / r.Zin_least) / std::log(1.5));
  if (r.supply_current_limit > 0) {
    const double drawn = nominal.IC + (r.Vcc - nominal.VB) / c.R1;
    margins.push_back(std::log(r.supply_current_limit / drawn) / std::log(1.5));
  }
  p.score = *std::min_element(margins.begin(), margins.end());
  p.gain = gain;
  p.IC = nominal.IC;
  p.beta = beta;
  p.Zin_min = Zin_min;
  p.re = re;
  return p;
}

Prediction Predict(const Part& part, const Candidate& c, const sound::SoundRequest& r, double t,
                   double band_top) {
  return Predict(part, c, r, t, band_top, SolvePoints(part, r.Vcc, c.R1, c.R2, c.RES + c.REb, t));
}

// The capacitors: each pole well below the lowest frequency, stocked.
simulate::Amplifier Build(const Part& part, const Candidate& c, const sound::SoundRequest& r,
                          const Prediction& p, const Stock& stock) {
  simulate::Amplifier a;
  a.pnp = r.pnp;
  a.part = part.name;
  a.Vcc = r.Vcc;
  a.R1 = c.R1;
  a.R2 = c.R2;
  a.RC = c.RC;
  a.RE = c.REb;
  a.RES = c.RES;
  a.RL = r.RL;
  a.Vin = r.Vin;
  a.fLow = r.fLow;
  a.tol = r.tol == 5.0F || r.tol == 10.0F ? r.tol : 1.0F;
  a.Rs = r.Rs;
  const double f12 = 0.05 * r.fLow;
  const double Rth = c.R1 * c.R2 / (c.R1 + c.R2);
  const double Rsb = r.Rs * Rth / (r.Rs + Rth);
  const double into_emitter = c.RES + p.re + (Rsb + part.typical->RB) / (p.beta + 1);
  const double bypass = c.REb * into_emitter / (c.REb + into_emitter);
  a.C1 = stock.capacitors.AtOrAbove(1.0 / (kTwoPi * f12 * (p.Zin_min + r.Rs)));
  a.C2 = stock.capacitors.AtOrAbove(1.0 / (kTwoPi * f12 * (c.RC + r.RL)));
  a.C3 = stock.capacitors.AtOrAbove(1.0 / (kTwoPi * 0.1 * r.fLow * bypass));
  return a;
}

std::vector<double> LogSpaced(double lo, double hi, int steps) {
  std::vector<double> values;
  for (int i = 0; i < steps; ++i) {
    values.push_back(steps == 1 ? lo : lo * std::pow(hi / lo, i / double(steps - 1)));
  }
  return values;
}

// The unbypassed resistor that brings the predicted gain to `aim`, the rest
// of the network as it stands (a few secant steps on the prediction).
double SplitFor(const Part& part, Candidate c, const sound::SoundRequest& r, double t,
                double band_top, double aim, const Points& points) {
  const double total = c.RES + c.REb;
  double lo = 0;
  double hi = total;
  for (int i = 0; i < 30; ++i) {
    const double mid = 0.5 * (lo + hi);
    c.RES = mid;
    c.REb = total - mid;
    const Prediction p = Predict(part, c, r, t, band_top, points);
    if (!p.rules) return -1;
    (p.gain > aim ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace

double CurrentGainOf(const simulate::TransistorModel& model, double IC, double VCE) {
  const Currents at = At(model, JunctionFor(model, IC));
  const double early = model.VAF > 0 ? 1 + VCE / model.VAF : 1.0;
  return at.IC * early / at.IB;
}

SearchResult SearchForDesign(const sound::SoundRequest& request, values::TableShelf& shelf,
                             simulate::Simulator& simulator, const SearchBounds& bounds,
                             const SpreadJudge& across) {
  SearchResult result;
  const values::TableId table = values::ResistorTableFor(request.tol);
  const Stock stock{sound::StockValues(shelf, table),
                    sound::StockValues(shelf, values::TableId::kCapacitors)};
  if (stock.resistors.empty() || stock.capacitors.empty()) return result;
  const double band_top = request.fHigh > 0 ? request.fHigh : 10 * request.fLow;
  std::vector<Part> parts;
  for (const sound::CataloguePart& p : sound::PartCatalogue()) {
    if (p.pnp != request.pnp || p.rating.VCEO_volts < request.Vcc) continue;
    if (!request.part.empty() && !sound::SamePartName(p.part_name, request.part)) continue;
    // A card that does not model the part's transition frequency runs some
    // times faster than the part: beyond the datasheet's fT the part has no
    // current gain to give, whatever the card shows.
    if (p.rated_transition_hz > 0 && band_top > p.rated_transition_hz) continue;
    parts.push_back({std::string(p.part_name), &p.typical, &p.minimum_gain, p.table_beta,
                     kDerating * p.rating.IC_max_amps, kDerating * p.rating.P_max_watts});
  }
  result.parts = static_cast<int>(parts.size());
  const double t = request.tol == 5.0F ? 0.05 : request.tol == 10.0F ? 0.10 : 0.01;
  auto R = [&](double value) { return static_cast<double>(stock.resistors.Nearest(value)); };

  // Every network of the grid, rounded; kept when its worst margin is within
  // the slack.
  std::vector<Candidate> kept;
  for (const Part& part : parts) {
    const TransistorModel& m = *part.typical;
    for (const double IC : LogSpaced(bounds.least_current, part.IC_most, bounds.current_steps)) {
      const double vbe = JunctionFor(m, IC);
      const Currents at = At(m, vbe);
      const double IB = at.IB * IC / at.IC;
      const double beta_min = std::min(
          {IC / IB, part.table_beta, IC / (At(*part.minimum, JunctionFor(*part.minimum, IC)).IB)});
      const double VE_most = bounds.most_emitter_share * request.Vcc;
      if (VE_most <= bounds.least_emitter) continue;
      for (const double VE : LogSpaced(bounds.least_emitter, VE_most, bounds.emitter_steps)) {
        const double VB = VE + vbe + IB * m.RB;
        const double room = request.Vcc - VE - 0.5;  // what RC may take at most
        if (VB >= request.Vcc - 0.3 || room <= 0) continue;
        const double RE_total = std::max(2.0, VE / (IC + IB) - m.RE);
        for (const double k : bounds.stiffness) {
          const double divider = k * IC / beta_min;
          const double R2 = R(VB / divider);
          const double R1 = R((request.Vcc - VB) / (divider + IB));
          // The rounded resistors' split moves the operating point a little:
          // the equations take the computed total, the finalists their own.
          const Points points = SolvePoints(part, request.Vcc, R1, R2, RE_total, t);
          for (int j = 1; j <= bounds.collector_steps; ++j) {
            const double RC = R(room / IC * j / (bounds.collector_steps + 0.5));
            std::vector<double> splits;
            if (request.target_gain > 0) {
              Candidate c{&part, R1, R2, RC, 0, RE_total};
              const double RES =
                  SplitFor(part, c, request, t, band_top, request.target_gain, points);
              if (RES < 0) continue;
              for (int s = -1; s <= 1; ++s) {
                splits.push_back(RES < 1 ? 0.0
                                         : stock.resistors.Step(stock.resistors.Nearest(RES), s));
              }
            } else {
              for (const double share : bounds.splits) splits.push_back(share * RE_total);
            }
            std::sort(splits.begin(), splits.end());
            splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
            for (const double split : splits) {
              Candidate c{&part, R1, R2, RC, split > 0 ? R(split) : 0.0, 0};
              c.REb = R(std::max(1.0, RE_total - c.RES));
              ++result.candidates;
              const Prediction p = Predict(part, c, request, t, band_top, points);
              if (!p.rules || p.score < -bounds.slack) continue;
              c.gain = p.gain;
              c.score = p.score;
              kept.push_back(c);
            }
          }
        }
      }
    }
  }
  result.kept = static_cast<long long>(kept.size());
  auto by_score = [](const Candidate& a, const Candidate& b) { return a.score > b.score; };
  std::sort(kept.begin(), kept.end(), by_score);
  // The leaders again with their own operating points.
  constexpr std::size_t kLeaders = 400;
  if (kept.size() > kLeaders) kept.resize(kLeaders);
  for (Candidate& c : kept) {
    const Prediction p = Predict(*c.part, c, request, t, band_top);
    c.gain = p.gain;
    c.score = p.rules ? p.score : -1e300;
  }
  std::sort(kept.begin(), kept.end(), by_score);
  // The best of each part first, then the best of all.
  std::vector<Candidate> chosen;
  for (const Part& part : parts) {
    for (const Candidate& c : kept) {
      if (c.part == &part) {
        chosen.push_back(c);
        break;
      }
    }
  }
  std::sort(chosen.begin(), chosen.end(),
            [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  if (static_cast<int>(chosen.size()) > bounds.simulated / 2) chosen.resize(bounds.simulated / 2);
  for (const Candidate& c : kept) {
    if (static_cast<int>(chosen.size()) >= bounds.simulated) break;
    const bool same = std::any_of(chosen.begin(), chosen.end(), [&](const Candidate& o) {
      return o.part == c.part && o.R1 == c.R1 && o.R2 == c.R2 && o.RC == c.RC && o.RES == c.RES &&
             o.REb == c.REb;
    });
    if (!same) chosen.push_back(c);
  }

  simulate::RequestLimits limits = sound::LimitsOf(request);
  limits.fHigh_Hz = band_top;
  simulate::MeasureOptions options;
  options.vin_for_1pct_thd = false;
  options.signal_frequency_Hz = band_top;
  double nearest = -1e300;
  auto simulate_one = [&](const Candidate& c) {
    const Prediction p = Predict(*c.part, c, request, t, band_top);
    const simulate::Amplifier a = Build(*c.part, c, request, p, stock);
    const simulate::Measurement m = simulate::MeasureAmplifier(simulator, a, options);
    ++result.simulations;
    simulate::Verdict v = simulate::MeetsRequest(m, a, limits);
    if (!m.status.ok()) {
      v.ok = false;
      v.reasons.insert(v.reasons.begin(), "the simulation failed: " + m.status.error());
    } else {
      // The rules the equations kept, proven: the part within half its
      // ratings at every simulated point; and the band's top as the method
      // judges it too, the transient's gain there at least 1 and 0.7 of
      // mid-band.
      bool rated = m.op.ICQ <= c.part->IC_most && m.op.ICQ * m.op.VCEQ <= c.part->P_most;
      for (const simulate::Corner& corner : m.corners) {
        rated =
            rated && corner.ICQ <= c.part->IC_most && corner.ICQ * corner.VCEQ <= c.part->P_most;
      }
      if (!rated) {
        v.ok = false;
        v.reasons.push_back("beyond half the part's rated current or dissipation");
      }
      const double top = 0.5 * (m.waveform.out_peak_pos_V + m.waveform.out_peak_neg_V) /
                         (request.Vin * std::numbers::sqrt2);
      if (top < 1.0 || top < 0.7 * m.response.midband_gain) {
        v.ok = false;
        v.reasons.push_back("the transient's gain at the band's top is " + std::to_string(top));
      }
    }
    bool holds = v.ok;
    if (v.ok) {
      result.met_with_card = true;
      if (across) {
        result.across = across(a);
        holds = result.across.empty();
      }
    }
    // Met across the spread first, then met with its card, then the fewest
    // reasons short.
    const double closeness = holds ? 1e300 : v.ok ? 1e200 : -static_cast<double>(v.reasons.size());
    if (closeness > nearest) {
      nearest = closeness;
      result.best = a;
      result.verdict = v;
      result.best_gain = m.response.midband_gain;
    }
    if (holds) result.beaten = true;
    return m.status.ok() ? m.response.midband_gain : 0.0;
  };
  for (const Candidate& c : chosen) {
    const double simulated = simulate_one(c);
    if (result.beaten) return result;
    // Near a target, the prediction's error taken out: the unbypassed
    // resistor for the target over the error, simulated again.
    Candidate again = c;
    double gain = simulated;
    for (int i = 0; i < bounds.refinements && request.target_gain > 0 && gain > 0 &&
                    std::abs(gain / request.target_gain - 1) > sound::kGainTolerance;
         ++i) {
      const double aim = request.target_gain * again.gain / gain;
      const double total = again.RES + again.REb;
      const double RES =
          SplitFor(*again.part, again, request, t, band_top, aim,
                   SolvePoints(*again.part, request.Vcc, again.R1, again.R2, total, t));
      if (RES < 0) break;
      Candidate next = again;
      next.RES = RES < 1 ? 0.0 : R(RES);
      next.REb = R(std::max(1.0, total - next.RES));
      if (next.RES == again.RES && next.REb == again.REb) break;
      const Prediction p = Predict(*next.part, next, request, t, band_top);
      if (!p.rules) break;
      next.gain = p.gain;
      gain = simulate_one(next);
      if (result.beaten) return result;
      again = next;
    }
  }
  return result;
}

}  // namespace vord::goals
