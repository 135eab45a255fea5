#include "simulate/measurement.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <sstream>

#include "simulate/harmonic_fit.h"
#include "simulate/netlist.h"
#include "simulate/spice_number.h"
#include "simulate/sweep_plan.h"

namespace vord::simulate {

namespace {

constexpr double kHalfPower = 0.7071067811865476;  // -3 dB
constexpr double kTargetThd_percent = 1.0;
constexpr double kLargestInput_V = 1.0;   // the largest input the form accepts
constexpr int kThdSearchRuns = 4;         // transient runs after the one at the largest input
constexpr double kThdSearchClose = 0.05;  // stop within 5 % below the target

// Small inputs. A transient resolves the harmonics of its output down to
// about 5e-7 of the fundamental (the interpolation of its time steps and
// what the drift fit leaves), and an input of 1e-12 V is lost in the
// solver's rounding of the bias voltages altogether. Below
// kSmallSignalInput_V the stage is in its small-signal limit, where the
// second harmonic rules and grows in proportion to the input, as the
// fundamental does: the transient runs at kSmallSignalInput_V, where the
// harmonics stand far above that floor, and its swing and distortion are
// scaled to the input asked for. Where the distortion there is above
// kSmallSignalThd_percent (the limit is not reached yet) the reference
// input is taken ten times smaller, down to kLeastReferenceInput_V.
constexpr double kSmallSignalInput_V = 1e-4;
constexpr double kSmallSignalThd_percent = 0.3;
constexpr double kLeastReferenceInput_V = 1e-6;

// The op step's vectors, in this order.
const std::vector<std::string> kOpVectors = {"v(b)", "v(e)", "v(c)"};

SimulationStep OpStep() {
  return {"op", kOpVectors};
}

SimulationStep AcStep(const SweepPlan& plan) {
  return {"ac dec " + std::to_string(plan.ac_points_per_decade) + " " +
              SpiceNumber(plan.ac_start_Hz) + " " + SpiceNumber(plan.ac_stop_Hz),
          {"frequency", "v(out)", "v(in)", "vin#branch"}};
}

SimulationStep SpotAcStep(double frequency_Hz) {
  return {"ac lin 1 " + SpiceNumber(frequency_Hz) + " " + SpiceNumber(frequency_Hz),
          {"v(in)", "vin#branch"}};
}

SimulationStep TranStep(const SweepPlan& plan) {
  return {"tran " + SpiceNumber(plan.tran_step_s) + " " + SpiceNumber(plan.tran_stop_s) + " 0 " +
              SpiceNumber(plan.tran_max_step_s),
          {"time", "v(out)", "v(c)", "v(e)"}};
}

double First(const StepResult& step, std::string_view name) {
  const Vector* vector = FindVector(step, name);
  return vector != nullptr && !vector->values.empty() ? vector->values.front() : 0.0;
}

OperatingPoint ReadOperatingPoint(const StepResult& step, const Amplifier& a, double RC) {
  const double sign = a.pnp ? -1.0 : 1.0;
  const double vb = sign * First(step, "v(b)");
  const double ve = sign * First(step, "v(e)");
  const double vc = sign * First(step, "v(c)");
  OperatingPoint op;
  op.VB = vb;
  op.VE = ve;
  op.VC = vc;
  op.VCEQ = vc - ve;
  op.ICQ = (a.Vcc - vc) / RC;
  op.IB = (a.Vcc - vb) / a.R1 - vb / a.R2;
  return op;
}

// The frequency where the gain falls through `level` between points i and
// j (adjacent), interpolated in log frequency.
double Crossing(const FrequencyResponse& r, std::size_t i, std::size_t j, double level) {
  const double g0 = r.gain[i];
  const double g1 = r.gain[j];
  const double share = g1 != g0 ? (level - g0) / (g1 - g0) : 0.0;
  const double l0 = std::log(r.frequency_Hz[i]);
  const double l1 = std::log(r.frequency_Hz[j]);
  return std::exp(l0 + share * (l1 - l0));
}

double SpotZin(const StepResult& step, double Rs) {
  const Vector* in = FindVector(step, "v(in)");
  const Vector* current = FindVector(step, "vin#branch");
  if (in == nullptr || current == nullptr || in->complex_values.empty() ||
      current->complex_values.empty()) {
    return 0;
  }
  return InputImpedance(in->complex_values.front(), current->complex_values.front(), Rs);
}

// Reads the transient `step` into `w`: the circuit's own nodes, or those of
// its copy `copy` in a deck of copies. On a failure `w` keeps what was read
// before it.
Status ReadWaveform(const StepResult& step, const Amplifier& a, const SweepPlan& plan, Waveform& w,
                    const std::string& copy = "") {
  w = Waveform{};
  w.frequency_Hz = plan.signal_frequency_Hz;
  w.amplitude_V = a.Vin * std::sqrt(2.0);
  w.settle_s = plan.settle_s;
  const Vector* time = FindVector(step, "time");
  const Vector* out = FindVector(step, "v(out" + copy + ")");
  const Vector* c = FindVector(step, "v(c" + copy + ")");
  const Vector* e = FindVector(step, "v(e" + copy + ")");
  if (time == nullptr || out == nullptr || c == nullptr || e == nullptr) {
    return Error{"the transient left no waveform"};
  }
  w.time_s = time->values;
  w.out_V = out->values;
  const double sign = a.pnp ? -1.0 : 1.0;
  w.vce_V.resize(w.time_s.size());
  w.vce_min_V = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < w.time_s.size(); ++i) {
    w.vce_V[i] = sign * (c->values[i] - e->values[i]);
    if (w.time_s[i] >= w.settle_s) {
      w.vce_min_V = std::min(w.vce_min_V, w.vce_V[i]);
    }
  }
  const HarmonicFit fit =
      FitHarmonics(w.time_s, w.out_V, w.frequency_Hz, w.settle_s, plan.measured_cycles);
  if (!fit.ok || !std::isfinite(w.vce_min_V)) {
    return Error{"the transient ended before its measured cycles"};
  }
  w.out_peak_pos_V = fit.peak_pos;
  w.out_peak_neg_V = fit.peak_neg;
  w.thd_percent = fit.thd_percent;
  return {};
}

// `w`, measured at a reference input in the small-signal limit, as it is
// at `scale` times that input: every swing from the bias point scaled, the
// distortion with it (the second harmonic grows as the input does).
void ScaleWaveform(Waveform& w, double scale, double vce_bias_V) {
  w.amplitude_V *= scale;
  for (double& v : w.out_V) {
    v *= scale;
  }
  for (double& v : w.vce_V) {
    v = vce_bias_V + (v - vce_bias_V) * scale;
  }
  w.out_peak_pos_V *= scale;
  w.out_peak_neg_V *= scale;
  w.vce_min_V = vce_bias_V + (w.vce_min_V - vce_bias_V) * scale;
  w.thd_percent *= scale;
}

// The input a transient runs at to measure the stage at `vin_rms`.
double ReferenceInput(double vin_rms) {
  return std::max(vin_rms, kSmallSignalInput_V);
}

// The transient `step` of `driven` read into `w` and brought to the stage at
// `a`'s input: while the reference input is above it and its distortion
// shows the small-signal limit not reached yet, a transient at a tenth of
// it; then the swing scaled to the input.
Status ReadAtInput(Simulator& simulator, const StepResult& step, const Amplifier& a,
                   Amplifier driven, const NetlistOptions& netlist, const SweepPlan& plan,
                   const RunLimits& limits, double vce_bias_V, Waveform& w) {
  if (Status read = ReadWaveform(step, driven, plan, w); !read) {
    return read;
  }
  while (driven.Vin > a.Vin && w.thd_percent > kSmallSignalThd_percent &&
         driven.Vin / 10 >= kLeastReferenceInput_V) {
    driven.Vin = std::max(driven.Vin / 10, a.Vin);
    const SimulationStep steps[] = {TranStep(plan)};
    const CircuitRun run = simulator.Run(AmplifierNetlist(driven, netlist), steps, limits);
    if (!run.status || run.steps.empty()) {
      return run.status ? Status{Error{"the transient left no results"}} : run.status;
    }
    if (Status read = ReadWaveform(run.steps.front(), driven, plan, w); !read) {
      return read;
    }
  }
  if (driven.Vin > a.Vin) {
    ScaleWaveform(w, a.Vin / driven.Vin, vce_bias_V);
  }
  return {};
}

// A transient of its own for `a` at its input, read into `w`.
Status TransientAt(Simulator& simulator, const Amplifier& a, const NetlistOptions& netlist,
                   const SweepPlan& plan, const RunLimits& limits, double vce_bias_V, Waveform& w) {
  Amplifier driven = a;
  driven.Vin = ReferenceInput(a.Vin);
  const SimulationStep steps[] = {TranStep(plan)};
  const CircuitRun run = simulator.Run(AmplifierNetlist(driven, netlist), steps, limits);
  if (!run.status || run.steps.empty()) {
    return run.status ? Status{Error{"the transient left no results"}} : run.status;
  }
  return ReadAtInput(simulator, run.steps.front(), a, driven, netlist, plan, limits, vce_bias_V, w);
}

// THD at input `vin_rms`, from a transient of its own.
Expected<double> ThdAt(Simulator& simulator, const Amplifier& a, double vin_rms,
                       const NetlistOptions& netlist, const SweepPlan& plan,
                       const RunLimits& limits) {
  Amplifier at = a;
  at.Vin = vin_rms;
  Waveform w;
  if (Status measured = TransientAt(simulator, at, netlist, plan, limits, 0, w); !measured) {
    return Error{measured.error()};
  }
  return w.thd_percent;
}

// One circuit of a deck of copies: the amplifier as built, its model, and
// the input its sine is driven at.
struct Copy {
  Amplifier amplifier;
  ModelVariant variant = ModelVariant::kTypical;
};

// The suffix of copy `k`'s element and node names ("_1", "_2", ...).
std::string CopySuffix(std::size_t k) {
  std::string suffix = "_";
  suffix += std::to_string(k + 1);
  return suffix;
}

// One deck holding every copy's circuit, each with its own supply and sine,
// its names suffixed (v(out_1), v(c_2), ...), and each model card once: one
// transient solves them all.
std::string CopiesDeck(const std::vector<Copy>& copies, const NetlistOptions& netlist) {
  std::string deck = "copies\n";
  std::vector<std::string> models;
  for (std::size_t k = 0; k < copies.size(); ++k) {
    NetlistOptions options = netlist;
    options.variant = copies[k].variant;
    options.analyses = false;
    std::istringstream lines(AmplifierNetlist(copies[k].amplifier, options));
    std::string line;
    std::getline(lines, line);  // the title
    const std::string suffix = CopySuffix(k);
    while (std::getline(lines, line)) {
      if (line.empty() || line[0] == '*' || line == ".end") continue;
      if (line.starts_with(".model")) {
        if (std::find(models.begin(), models.end(), line) == models.end()) models.push_back(line);
        continue;
      }
      if (line[0] == '.') continue;  // control lines (.options, .print...) are the deck's own
      std::istringstream words(line);
      std::string word;
      std::string renamed;
      const std::size_t nodes = line[0] == 'Q' ? 3 : 2;
      for (std::size_t i = 0; words >> word; ++i) {
        if (i == 0 || (i <= nodes && word != "0")) word += suffix;
        renamed += (i == 0 ? "" : " ") + word;
      }
      deck += renamed + "\n";
    }
  }
  for (const std::string& model : models) deck += model + "\n";
  return deck + ".end\n";
}

// The search's first input, from the THD at the largest input: where THD
// grows in proportion to the input (the small-signal limit, where the second
// harmonic rules), a little below the target. On designs of everyday
// requests it lands within 5 % below the target four times in five, and
// otherwise just above it or below, where the secant's next step lands: a
// second first input (where THD grows as the input's square) cost a copy
// in every transient and was almost never the one kept.
double FirstSearchInput(double vin_rms, double thd_at_vin) {
  const double ratio = kTargetThd_percent / std::max(thd_at_vin, 1e-6);
  return std::min(vin_rms * ratio * (1 - kThdSearchClose / 2), kLargestInput_V);
}

// The largest input under 1 % THD: a secant search on log THD against log
// input (THD grows about in proportion to the input while it is small),
// bracketed, starting from the transient at the largest input.
// `*ran` is false when a transient failed (the error is then the
// simulator's); otherwise an error says why no such input was found.
// `tried` holds inputs already measured, with their THD, the largest input
// first; `runs` transients of one input each may follow, and one more once
// an input under the target and one over it are known.
Expected<double> SearchVinFor1pct(Simulator& simulator, const Amplifier& a,
                                  const std::vector<std::pair<double, double>>& tried, int runs,
                                  const NetlistOptions& netlist, const SweepPlan& plan,
                                  const RunLimits& limits, bool* ran) {
  double below_v = 0, below_thd = 0;  // largest input known under the target
  double above_v = 0, above_thd = 0;  // smallest input known over it
  double v = a.Vin;
  double thd = 0;
  for (const auto& [input, distortion] : tried) {
    if (distortion < kTargetThd_percent && input > below_v) {
      below_v = input;
      below_thd = distortion;
    } else if (distortion >= kTargetThd_percent && (above_v == 0 || input < above_v)) {
      above_v = input;
      above_thd = distortion;
    }
    if (thd == 0 || std::abs(std::log(distortion / kTargetThd_percent)) <
                        std::abs(std::log(thd / kTargetThd_percent))) {
      v = input;  // the next guess starts from the try nearest the target
      thd = distortion;
    }
  }
  // Once bracketed, one run more: a stage that clips steeply above the
  // first input takes the secant a step longer from a far bracket.
  bool bracketed = below_v > 0 && above_v > 0;
  for (int run = 0; run < runs + (bracketed ? 1 : 0); ++run) {
    if (below_v > 0 && below_thd >= kTargetThd_percent * (1 - kThdSearchClose)) {
      break;
    }
    if (below_v >= kLargestInput_V) {
      break;
    }
    double next = v * kTargetThd_percent / std::max(thd, 1e-6);
    if (below_v > 0 && above_v > 0) {
      const double slope = std::log(above_thd / below_thd) / std::log(above_v / below_v);
      next = below_v * std::exp(std::log(kTargetThd_percent / below_thd) / std::max(slope, 0.2));
      next = std::clamp(next, below_v * 1.001, above_v * 0.999);
    }
    next = std::min(next * (1 - kThdSearchClose / 2), kLargestInput_V);
    v = next;
    const Expected<double> thd_at_v = ThdAt(simulator, a, v, netlist, plan, limits);
    if (!thd_at_v) {
      *ran = false;
      return Error{thd_at_v.error()};
    }
    thd = *thd_at_v;
    if (thd < kTargetThd_percent) {
      below_v = v;
      below_thd = thd;
    } else {
      above_v = v;
      above_thd = thd;
    }
    bracketed = bracketed || (below_v > 0 && above_v > 0);
  }
  if (below_v == 0) {
    return Error{"no input tried gave less than 1 % THD: the least, " + SpiceNumber(v) +
                 " V RMS, gave " + SpiceNumber(thd) + " %"};
  }
  return below_v;
}

// The corners that bound the summary. In the forward-active region the
// operating point moves one way with each of R1, R2 and RC over the whole
// tolerance box: VCEQ rises with R1 and falls with R2 and RC (more base
// drive or more collector resistance leaves less voltage across the
// transistor); ICQ rises with R2 and falls with R1, the emitter resistance
// and, by the Early effect, RC. VCEQ's way with the emitter resistance (RES
// and REB, one resistor in DC) depends on the design: more of it takes
// current from RC's drop, and gives the junction's drop back to VCE, so VCEQ
// rises while RC is larger than the base's share Rth / beta plus re, which
// grows as the current falls; it rises, then falls, and has its least value
// at one end of the emitter resistance, its greatest at any of the
// emitter's corners. So the lowest VCEQ lies at R1 low, R2 and RC high with
// the emitter at either end, the highest at R1 high, R2 and RC low with any
// emitter corner, and ICQ at the two corners its signs pick. In saturation
// ICQ is not monotonic (more base drive lifts the emitter and the collector
// with it), which is why the whole deck runs when a corner comes near it.
std::vector<std::vector<int>> BoundingSigns(const Amplifier& a) {
  std::vector<std::vector<int>> signs;
  for (std::vector<int>& corner : CornerSigns(CornerResistors(a).size())) {
    const bool emitter_ends =
        std::all_of(corner.begin() + 3, corner.end(), [&](int s) { return s == corner[3]; });
    const int r1 = corner[0], r2 = corner[1], rc = corner[2], re = corner[3];
    const bool lowest_vceq = r1 < 0 && r2 > 0 && rc > 0 && emitter_ends;
    const bool highest_vceq = r1 > 0 && r2 < 0 && rc < 0;
    const bool highest_icq = r1 < 0 && r2 > 0 && rc < 0 && re < 0 && emitter_ends;
    const bool lowest_icq = r1 > 0 && r2 < 0 && rc > 0 && re > 0 && emitter_ends;
    if (lowest_vceq || highest_vceq || highest_icq || lowest_icq) {
      signs.push_back(std::move(corner));
    }
  }
  return signs;
}

// Below this VCEQ at a bounding corner the transistor may be near
// saturation somewhere in the tolerance box, where the signs above need not
// hold: every corner is solved then.
constexpr double kMonotonicVceq_V = 0.5;

constexpr ModelVariant kVariants[] = {ModelVariant::kTypical, ModelVariant::kMinimumGain};

// One deck holding every corner's DC circuit for both models (the
// capacitors carry no DC and are left out, and with them the node between
// RES and REB), so that a single operating point gives them all: copy k has
// nodes bk, ck, ek, from 1.
std::string CornerDeck(const Amplifier& a, const std::vector<std::vector<int>>& signs) {
  std::string deck = "corners\nVCC vcc 0 DC " + SpiceNumber(a.pnp ? -a.Vcc : a.Vcc) + "\n";
  int copy = 0;
  for (const ModelVariant variant : kVariants) {
    for (const std::vector<int>& corner : signs) {
      const Amplifier c = AtCorner(a, corner);
      const std::string k = std::to_string(++copy);
      deck += "R1_" + k + " vcc b" + k + " " + SpiceNumber(c.R1) + "\n";
      deck += "R2_" + k + " b" + k + " 0 " + SpiceNumber(c.R2) + "\n";
      deck += "RC_" + k + " vcc c" + k + " " + SpiceNumber(c.RC) + "\n";
      // RES and REB carry the same current without C3: one resistor.
      deck += "RE_" + k + " e" + k + " 0 " + SpiceNumber(c.RES + c.RE) + "\n";
      deck += "Q" + k + " c" + k + " b" + k + " e" + k + " " + ModelName(a.part, variant) + "\n";
    }
  }
  for (const ModelVariant variant : kVariants) {
    deck += ModelCard(a.part, variant).value_or("") + "\n";
  }
  return deck + ".end\n";
}

// The operating points of the corners `signs`, one run for all of them,
// into m->corners.
Status MeasureCornerDeck(Simulator& simulator, const Amplifier& a,
                         const std::vector<std::vector<int>>& signs, double swing_to_saturation_V,
                         const RunLimits& limits, Measurement* m) {
  SimulationStep op{"op", {}};
  const std::size_t copies = signs.size() * std::size(kVariants);
  for (std::size_t k = 1; k <= copies; ++k) {
    for (const char* node : {"v(b", "v(e", "v(c"}) {
      op.vectors.push_back(node + std::to_string(k) + ")");
    }
  }
  const SimulationStep steps[] = {op};
  const CircuitRun run = simulator.Run(CornerDeck(a, signs), steps, limits);
  if (!run.status || run.steps.empty()) {
    std::string what = "at the tolerance corners, ";
    what += run.status ? std::string("the operating point left no results") : run.status.error();
    return Error{std::move(what)};
  }
  const double sign = a.pnp ? -1.0 : 1.0;
  std::size_t copy = 0;
  for (const ModelVariant variant : kVariants) {
    for (const std::vector<int>& corner_signs : signs) {
      const std::string k = std::to_string(++copy);
      const double vc = sign * First(run.steps[0], "v(c" + k + ")");
      const double ve = sign * First(run.steps[0], "v(e" + k + ")");
      Corner corner;
      corner.variant = variant;
      corner.signs = corner_signs;
      corner.VCEQ = vc - ve;
      corner.ICQ = (a.Vcc - vc) / AtCorner(a, corner_signs).RC;
      corner.vce_min_V = corner.VCEQ - swing_to_saturation_V;
      m->corners.push_back(std::move(corner));
    }
  }
  return {};
}

// The corners' operating points into m->corners: every corner, or those
// that bound the summary while they show the transistor well out of
// saturation.
Status MeasureCorners(Simulator& simulator, const Amplifier& a, double swing_to_saturation_V,
                      bool every_corner, const RunLimits& limits, Measurement* m) {
  if (!every_corner) {
    if (Status measured =
            MeasureCornerDeck(simulator, a, BoundingSigns(a), swing_to_saturation_V, limits, m);
        !measured) {
      return measured;
    }
    const bool monotonic = std::all_of(m->corners.begin(), m->corners.end(),
                                       [](const Corner& c) { return c.VCEQ >= kMonotonicVceq_V; });
    if (monotonic) return {};
    m->corners.clear();
  }
  return MeasureCornerDeck(simulator, a, CornerSigns(CornerResistors(a).size()),
                           swing_to_saturation_V, limits, m);
}

CornerSummary Summarise(const std::vector<Corner>& corners) {
  CornerSummary s;
  if (corners.empty()) {
    return s;
  }
  s.VCEQmin = s.VCEQmax = corners.front().VCEQ;
  s.ICQmin = s.ICQmax = corners.front().ICQ;
  s.vce_min_V = corners.front().vce_min_V;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Corner& c = corners[i];
    if (c.VCEQ < s.VCEQmin) {
      s.VCEQmin = c.VCEQ;
      s.worst_corner = i;
    }
    s.VCEQmax = std::max(s.VCEQmax, c.VCEQ);
    s.ICQmin = std::min(s.ICQmin, c.ICQ);
    s.ICQmax = std::max(s.ICQmax, c.ICQ);
    s.vce_min_V = std::min(s.vce_min_V, c.vce_min_V);
  }
  return s;
}

// The transients of few cycles, in one run of copies: the worst corner's at
// the largest input (VCE's real minimum there, in place of the estimate),
// and the search's first input; then the rest of the search.
Status MeasureShortTransients(Simulator& simulator, const Amplifier& a,
                              const MeasureOptions& options, NetlistOptions netlist,
                              Measurement* m) {
  netlist.variant = ModelVariant::kTypical;
  const bool worst = options.corners && options.waveform && !m->corners.empty();
  const bool search = options.waveform && options.vin_for_1pct_thd;
  const SweepPlan plan =
      PlanSweeps(a, netlist.signal_frequency_Hz, kShortSettleCycles, kShortMeasuredCycles);
  const double thd_at_vin = m->waveform.thd_percent;
  const bool settled =
      thd_at_vin < kTargetThd_percent &&
      (thd_at_vin >= kTargetThd_percent * (1 - kThdSearchClose) || a.Vin >= kLargestInput_V);
  std::vector<Copy> copies;
  Corner* corner = worst ? &m->corners[m->corner_summary.worst_corner] : nullptr;
  const Amplifier moved = worst ? AtCorner(a, corner->signs) : a;
  if (worst) {
    Amplifier driven = moved;
    driven.Vin = ReferenceInput(a.Vin);
    copies.push_back({driven, corner->variant});
  }
  const std::vector<double> inputs = search && !settled
                                         ? std::vector<double>{FirstSearchInput(a.Vin, thd_at_vin)}
                                         : std::vector<double>{};
  for (const double input : inputs) {
    Amplifier driven = a;
    driven.Vin = ReferenceInput(input);
    copies.push_back({driven, ModelVariant::kTypical});
  }
  std::vector<std::pair<double, double>> tried = {{a.Vin, thd_at_vin}};
  if (!copies.empty()) {
    SimulationStep step = TranStep(plan);
    step.vectors = {"time"};
    for (std::size_t k = 0; k < copies.size(); ++k) {
      for (const char* node : {"v(out", "v(c", "v(e"}) {
        step.vectors.push_back(node + CopySuffix(k) + ")");
      }
    }
    const SimulationStep steps[] = {step};
    const CircuitRun run = simulator.Run(CopiesDeck(copies, netlist), steps, options.limits);
    if (!run.status || run.steps.empty()) {
      std::string what = worst ? "at the worst tolerance corner, " : "";
      what += run.status ? std::string("the transient left no results") : run.status.error();
      return Error{std::move(what)};
    }
    std::size_t k = 0;
    if (worst) {
      Waveform w;
      if (Status read = ReadWaveform(run.steps[0], copies[0].amplifier, plan, w, CopySuffix(k++));
          !read) {
        return Error{"at the worst tolerance corner, " + read.error()};
      }
      if (copies[0].amplifier.Vin > a.Vin) {
        if (w.thd_percent > kSmallSignalThd_percent) {
          // Not in the small-signal limit yet: a smaller reference input.
          NetlistOptions at_corner = netlist;
          at_corner.variant = corner->variant;
          if (Status measured =
                  TransientAt(simulator, moved, at_corner, plan, options.limits, corner->VCEQ, w);
              !measured) {
            return Error{"at the worst tolerance corner, " + measured.error()};
          }
        } else {
          ScaleWaveform(w, a.Vin / copies[0].amplifier.Vin, corner->VCEQ);
        }
      }
      corner->vce_min_V = w.vce_min_V;
      corner->vce_min_simulated = true;
      m->corner_summary.vce_min_V = w.vce_min_V;
    }
    for (const double input : inputs) {
      const Copy& copy = copies[k];
      Waveform w;
      if (Status read = ReadWaveform(run.steps[0], copy.amplifier, plan, w, CopySuffix(k++));
          !read) {
        return read;
      }
      double thd = w.thd_percent;
      if (copy.amplifier.Vin > input) {
        if (thd > kSmallSignalThd_percent) {
          const Expected<double> again = ThdAt(simulator, a, input, netlist, plan, options.limits);
          if (!again) return Error{again.error()};
          thd = *again;
        } else {
          thd *= input / copy.amplifier.Vin;
        }
      }
      tried.emplace_back(input, thd);
    }
  }
  if (search) {
    bool ran = true;
    const Expected<double> searched =
        SearchVinFor1pct(simulator, a, tried, inputs.empty() ? kThdSearchRuns : kThdSearchRuns - 1,
                         netlist, plan, options.limits, &ran);
    if (searched) {
      m->VinFor1pctTHD = *searched;
    } else if (ran) {
      m->VinFor1pctTHD_unknown = searched.error();
    } else {
      return Error{searched.error()};
    }
  }
  return {};
}

}  // namespace

double InputImpedance(std::complex<double> voltage, std::complex<double> current, double Rs) {
  std::complex<double> z = voltage / current;
  if (z.real() < 0) z = -z;
  return std::abs(z - Rs);
}

FrequencyResponse ReadResponse(const StepResult& step, double Rs) {
  FrequencyResponse r;
  const Vector* frequency = FindVector(step, "frequency");
  const Vector* out = FindVector(step, "v(out)");
  const Vector* in = FindVector(step, "v(in)");
  const Vector* current = FindVector(step, "vin#branch");
  if (frequency == nullptr || out == nullptr || in == nullptr || current == nullptr ||
      out->complex_values.empty()) {
    return r;
  }
  const std::size_t n = std::min({frequency->values.size(), out->complex_values.size(),
                                  in->complex_values.size(), current->complex_values.size()});
  std::size_t best = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::complex<double> transfer = out->complex_values[i] / in->complex_values[i];
    r.frequency_Hz.push_back(frequency->values[i]);
    r.gain.push_back(std::abs(transfer));
    r.phase_deg.push_back(std::arg(transfer) * 180 / std::numbers::pi);
    if (r.gain[i] > r.gain[best]) {
      best = i;
    }
  }
  if (n == 0) {
    return r;
  }
  r.midband_gain = r.gain[best];
  const double level = r.midband_gain * kHalfPower;
  for (std::size_t i = best; i > 0; --i) {
    if (r.gain[i - 1] < level) {
      r.fLow3dB_Hz = Crossing(r, i, i - 1, level);
      break;
    }
  }
  for (std::size_t i = best; i + 1 < n; ++i) {
    if (r.gain[i + 1] < level) {
      r.fHigh3dB_Hz = Crossing(r, i, i + 1, level);
      break;
    }
  }
  r.Zin_ohm = InputImpedance(in->complex_values[best], current->complex_values[best], Rs);
  return r;
}

std::vector<std::vector<int>> CornerSigns(std::size_t count) {
  std::vector<std::vector<int>> signs;
  for (std::size_t combination = 0; combination < (std::size_t{1} << count); ++combination) {
    std::vector<int> corner(count);
    for (std::size_t i = 0; i < count; ++i) {
      corner[i] = (combination >> i) & 1U ? 1 : -1;
    }
    signs.push_back(std::move(corner));
  }
  return signs;
}

Amplifier AtCorner(const Amplifier& a, const std::vector<int>& signs) {
  Amplifier moved = a;
  std::vector<double*> resistors;
  if (a.follower()) {
    resistors = {&moved.R1, &moved.R2, &moved.RE};
  } else {
    resistors = {&moved.R1, &moved.R2, &moved.RC, a.swamped() ? &moved.RES : &moved.RE, &moved.RE};
  }
  for (std::size_t i = 0; i < signs.size() && i < resistors.size(); ++i) {
    *resistors[i] *= 1 + signs[i] * a.tol / 100;
  }
  return moved;
}

double GainAt(const FrequencyResponse& r, double frequency_Hz) {
  const std::size_t n = std::min(r.frequency_Hz.size(), r.gain.size());
  if (n == 0) {
    return r.midband_gain;
  }
  if (frequency_Hz <= r.frequency_Hz.front()) {
    return r.gain.front();
  }
  for (std::size_t i = 1; i < n; ++i) {
    if (frequency_Hz <= r.frequency_Hz[i]) {
      const double share = std::log(frequency_Hz / r.frequency_Hz[i - 1]) /
                           std::log(r.frequency_Hz[i] / r.frequency_Hz[i - 1]);
      return r.gain[i - 1] + share * (r.gain[i] - r.gain[i - 1]);
    }
  }
  return r.gain[n - 1];
}

std::vector<std::string> CornerResistors(const Amplifier& amplifier) {
  if (amplifier.swamped()) {
    return {"R1", "R2", "RC", "RES", "REB"};
  }
  return {"R1", "R2", "RC", "RE"};
}

Measurement MeasureAmplifier(Simulator& simulator, const Amplifier& a,
                             const MeasureOptions& options) {
  Measurement m;
  if (!ModelCard(a.part, ModelVariant::kTypical)) {
    std::string what = "there is no transistor model for '";
    what += a.part;
    what += "'";
    m.status = Error{std::move(what)};
    return m;
  }
  NetlistOptions netlist;
  netlist.analyses = false;
  NetlistOptions frequency_only;
  frequency_only.signal_frequency_Hz = options.signal_frequency_Hz;
  netlist.signal_frequency_Hz = SignalFrequency(a, frequency_only);
  const SweepPlan plan = PlanSweeps(a, netlist.signal_frequency_Hz);

  // Typical model: operating point, frequency response, waveform.
  std::vector<SimulationStep> steps = {OpStep()};
  if (options.frequency_response) {
    steps.push_back(AcStep(plan));
  }
  if (options.waveform) {
    steps.push_back(TranStep(plan));
  }
  netlist.variant = ModelVariant::kTypical;
  Amplifier driven = a;  // the sine at the reference input; the bias and AC sweep are the same
  driven.Vin = ReferenceInput(a.Vin);
  const CircuitRun typical =
      simulator.Run(AmplifierNetlist(driven, netlist), steps, options.limits);
  if (!typical.status) {
    m.status = typical.status;
    return m;
  }
  std::size_t index = 0;
  m.op = ReadOperatingPoint(typical.steps[index++], a, a.RC);
  if (options.frequency_response) {
    m.response = ReadResponse(typical.steps[index++], a.Rs);
  }
  double swing_to_saturation_V = 0;
  if (options.waveform) {
    m.status = ReadAtInput(simulator, typical.steps[index++], a, driven, netlist, plan,
                           options.limits, m.op.VCEQ, m.waveform);
    if (!m.status) {
      return m;
    }
    swing_to_saturation_V = m.op.VCEQ - m.waveform.vce_min_V;
  }

  // Minimum-gain model: operating point and input impedance at mid-band.
  std::size_t best = 0;
  for (std::size_t i = 0; i < m.response.gain.size(); ++i) {
    if (m.response.gain[i] > m.response.gain[best]) {
      best = i;
    }
  }
  const double spot_Hz =
      m.response.frequency_Hz.empty() ? plan.signal_frequency_Hz : m.response.frequency_Hz[best];
  const SimulationStep min_steps[] = {OpStep(), SpotAcStep(spot_Hz)};
  netlist.variant = ModelVariant::kMinimumGain;
  const CircuitRun minimum = simulator.Run(AmplifierNetlist(a, netlist), min_steps, options.limits);
  if (!minimum.status) {
    std::string what = "with the minimum-gain model, ";
    what += minimum.status.error();
    m.status = Error{std::move(what)};
    return m;
  }
  m.op_min_gain = ReadOperatingPoint(minimum.steps[0], a, a.RC);
  m.Zin_min_gain_ohm = SpotZin(minimum.steps[1], a.Rs);

  // The tolerance corners, both models.
  if (options.corners) {
    m.status = MeasureCorners(simulator, a, swing_to_saturation_V, options.every_corner,
                              options.limits, &m);
    if (!m.status) {
      return m;
    }
    m.corner_summary = Summarise(m.corners);
  }
  m.status = MeasureShortTransients(simulator, a, options, netlist, &m);
  return m;
}

}  // namespace vord::simulate
