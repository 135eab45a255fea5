#include "simulate/spread_measurement.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <sstream>

#include "simulate/chain_measurement.h"
#include "simulate/chain_netlist.h"
#include "simulate/harmonic_fit.h"
#include "simulate/measurement.h"
#include "simulate/netlist.h"
#include "simulate/spice_number.h"
#include "simulate/sweep_plan.h"

namespace vord::simulate {

namespace {

// Below this input the transient runs here and its swing and distortion are
// scaled to the input, as the stage's own measurement does in its
// small-signal limit.
constexpr double kReferenceInput_V = 1e-4;

std::string Figure(double value) {
  char text[32];
  if (std::abs(value) >= 1000 && std::abs(value) < 1e15) {
    std::snprintf(text, sizeof text, "%lld", std::llround(value));
  } else {
    std::snprintf(text, sizeof text, "%.3g", value);
  }
  return text;
}

std::string Suffix(std::size_t k) {
  std::string suffix = "_";
  suffix += std::to_string(k + 1);
  return suffix;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// What one copy of the circuit measures, stage by stage: its collector and
// emitter nodes (before the copy's suffix) and the stage as moved.
struct StageProbe {
  std::string collector;
  std::string emitter;
  Amplifier moved;
};

struct Copy {
  std::string label;
  bool nominal = false;
  std::vector<StageProbe> stages;
};

// The lines of `netlist` as one copy of the deck: the title, comments and
// dot lines left out, every element and node but ground suffixed, the n-th
// transistor on the n-th stage's card at its temperature.
void AppendCopy(std::string& deck, const std::string& netlist, const std::string& suffix,
                const std::vector<const SpreadCase*>& stages) {
  std::istringstream lines(netlist);
  std::string line;
  std::getline(lines, line);  // the title
  std::size_t transistors = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '*' || line[0] == '.') continue;
    std::istringstream words(line);
    std::vector<std::string> parts;
    for (std::string word; words >> word;) parts.push_back(word);
    const bool transistor = line[0] == 'Q';
    const std::size_t nodes = transistor ? 3 : 2;
    const SpreadCase* stage =
        transistor ? stages[std::min(transistors++, stages.size() - 1)] : nullptr;
    std::string renamed;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      std::string word = parts[i];
      if (i == 0 || (i <= nodes && word != "0")) word += suffix;
      if (stage != nullptr && i == nodes + 1) {
        word = stage->model_name + " temp=" + SpiceNumber(stage->temp_C);
      }
      renamed += (i == 0 ? "" : " ") + word;
    }
    deck += renamed + "\n";
  }
}

// Each card of `cases` once.
void AppendCards(std::string& deck, const std::vector<const SpreadCase*>& cases) {
  std::vector<std::string> names;
  for (const SpreadCase* c : cases) {
    if (std::find(names.begin(), names.end(), Lower(c->model_name)) != names.end()) continue;
    names.push_back(Lower(c->model_name));
    deck += c->card + "\n";
  }
}

// The netlist of one stage at `signs`, driven by `Vin`: a common-emitter
// stage's own, a follower's as a chain of one; and what its copy measures.
std::string StageNetlist(const Amplifier& a, const std::vector<int>& signs, double Vin,
                         double signal_Hz, StageProbe* probe) {
  Amplifier driven = AtCorner(a, signs);
  driven.Vin = Vin;
  probe->moved = AtCorner(a, signs);
  if (a.follower()) {
    ChainNetlistOptions options;
    options.analyses = false;
    options.signal_frequency_Hz = signal_Hz;
    probe->collector = CollectorNode({driven}, 0);
    probe->emitter = "e" + StageNumber(0);
    return ChainNetlist({driven}, options);
  }
  NetlistOptions options;
  options.analyses = false;
  options.signal_frequency_Hz = signal_Hz;
  probe->collector = "c";
  probe->emitter = "e";
  return AmplifierNetlist(driven, options);
}

double First(const StepResult& step, const std::string& name) {
  const Vector* v = FindVector(step, name);
  return v != nullptr && !v->values.empty() ? v->values.front() : 0.0;
}

// The gain and input impedance of copy `suffix` at a spot frequency.
bool ReadSpot(const StepResult& step, const std::string& suffix, double Rs, double* gain,
              double* Zin) {
  const Vector* out = FindVector(step, "v(out" + suffix + ")");
  const Vector* in = FindVector(step, "v(in" + suffix + ")");
  const Vector* current = FindVector(step, "vin" + suffix + "#branch");
  if (out == nullptr || in == nullptr || current == nullptr || out->complex_values.empty() ||
      in->complex_values.empty() || current->complex_values.empty()) {
    return false;
  }
  const std::complex<double> v = in->complex_values.front();
  *gain = std::abs(out->complex_values.front() / v);
  if (Zin != nullptr) {
    std::complex<double> z = v / current->complex_values.front();
    if (z.real() < 0) z = -z;
    *Zin = std::abs(z - Rs);
  }
  return true;
}

}  // namespace

std::string ResistorEndsText(const Amplifier& a, const std::vector<int>& signs) {
  const std::vector<std::string> labels = StageResistors(a);
  std::ostringstream text;
  bool any = false;
  for (std::size_t i = 0; i < signs.size() && i < labels.size(); ++i) {
    if (signs[i] == 0) continue;
    text << (any ? " " : "") << labels[i] << (signs[i] > 0 ? "+" : "-") << a.tol << " %";
    any = true;
  }
  return any ? text.str() : std::string("nominal resistors");
}

std::string VariedCard(std::string_view card, std::string_view name,
                       const std::vector<std::pair<std::string, double>>& values) {
  std::string text(card);
  // The name: the word after ".model".
  const std::size_t start = text.find_first_not_of(" \t", text.find_first_of(" \t"));
  if (start != std::string::npos) {
    const std::size_t end = text.find_first_of(" \t(", start);
    text.replace(start, end - start, name);
  }
  std::string result = text;
  for (const auto& [key, value] : values) {
    const std::string wanted = Lower(key) + "=";
    const std::string low = Lower(result);
    std::size_t at = std::string::npos;
    for (std::size_t p = low.find(wanted); p != std::string::npos; p = low.find(wanted, p + 1)) {
      const char before = p > 0 ? low[p - 1] : ' ';
      if (before == ' ' || before == '(' || before == '\t' || before == '+') {
        at = p;
        break;
      }
    }
    if (at == std::string::npos) {
      const std::size_t close = result.rfind(')');
      const std::string added = " " + key + "=" + SpiceNumber(value);
      if (close == std::string::npos) {
        result += added;
      } else {
        result.insert(close, added);
      }
      continue;
    }
    const std::size_t from = at + wanted.size();
    const std::size_t to = result.find_first_of(" \t)", from);
    result.replace(from, (to == std::string::npos ? result.size() : to) - from, SpiceNumber(value));
  }
  return result;
}

namespace {

// Runs `deck` (its copies described by `copies`, driven by the source of
// `first`) and reads each copy's operating point, its gain and input
// impedance at the three spot frequencies and the transient's swing and
// distortion.
SpreadMeasurement MeasureCopies(Simulator& simulator, const Amplifier& first,
                                const std::string& deck, const std::vector<Copy>& copies,
                                const SpreadFrequencies& frequencies, double signal_Hz,
                                const RunLimits& limits) {
  SpreadMeasurement m;
  const SweepPlan plan = PlanSweeps(first, signal_Hz);
  SimulationStep op{"op", {}};
  std::vector<SimulationStep> steps;
  SimulationStep tran{"tran " + SpiceNumber(plan.tran_step_s) + " " +
                          SpiceNumber(plan.tran_stop_s) + " 0 " + SpiceNumber(plan.tran_max_step_s),
                      {"time"}};
  std::vector<std::string> spot_vectors;
  for (std::size_t k = 0; k < copies.size(); ++k) {
    const std::string s = Suffix(k);
    for (const StageProbe& stage : copies[k].stages) {
      op.vectors.push_back("v(" + stage.collector + s + ")");
      op.vectors.push_back("v(" + stage.emitter + s + ")");
    }
    spot_vectors.push_back("v(out" + s + ")");
    spot_vectors.push_back("v(in" + s + ")");
    spot_vectors.push_back("vin" + s + "#branch");
    tran.vectors.push_back("v(out" + s + ")");
    for (const StageProbe& stage : copies[k].stages) {
      tran.vectors.push_back("v(" + stage.collector + s + ")");
      tran.vectors.push_back("v(" + stage.emitter + s + ")");
    }
  }
  steps.push_back(op);
  const double spots[] = {frequencies.low_Hz > 0 ? frequencies.low_Hz : first.fLow,
                          frequencies.mid_Hz > 0 ? frequencies.mid_Hz : signal_Hz,
                          frequencies.top_Hz > 0 ? frequencies.top_Hz : signal_Hz};
  for (const double f : spots) {
    steps.push_back({"ac lin 1 " + SpiceNumber(f) + " " + SpiceNumber(f), spot_vectors});
  }
  steps.push_back(tran);
  const CircuitRun run = simulator.Run(deck, steps, limits);
  if (!run.status || run.steps.size() != steps.size()) {
    m.status =
        Error{"across the part's spread, " +
              (run.status ? std::string("the simulation left no results") : run.status.error())};
    return m;
  }
  const double sign = first.pnp ? -1.0 : 1.0;
  const double driven = std::max(first.Vin, kReferenceInput_V);
  const double scale = first.Vin / driven;
  const StepResult& transient = run.steps.back();
  const Vector* time = FindVector(transient, "time");
  for (std::size_t k = 0; k < copies.size(); ++k) {
    const std::string s = Suffix(k);
    SpreadResult r;
    r.label = copies[k].label;
    r.nominal = copies[k].nominal;
    if (!ReadSpot(run.steps[1], s, first.Rs, &r.gain_low, nullptr) ||
        !ReadSpot(run.steps[2], s, first.Rs, &r.gain, &r.Zin_ohm) ||
        !ReadSpot(run.steps[3], s, first.Rs, &r.gain_top, nullptr)) {
      m.status = Error{"across the part's spread, the AC analysis left no results"};
      m.results.clear();
      return m;
    }
    const Vector* out = FindVector(transient, "v(out" + s + ")");
    if (time == nullptr || out == nullptr) {
      m.status = Error{"across the part's spread, the transient left no waveform"};
      m.results.clear();
      return m;
    }
    const HarmonicFit fit =
        FitHarmonics(time->values, out->values, signal_Hz, plan.settle_s, plan.measured_cycles);
    bool measured = fit.ok;
    for (std::size_t j = 0; j < copies[k].stages.size(); ++j) {
      const StageProbe& stage = copies[k].stages[j];
      const std::string c_name = "v(" + stage.collector + s + ")";
      const std::string e_name = "v(" + stage.emitter + s + ")";
      StageSpreadResult figures;
      const double vc = sign * First(run.steps[0], c_name);
      const double ve = sign * First(run.steps[0], e_name);
      figures.VCEQ = vc - ve;
      // A follower's collector is on the supply: its current is the emitter's.
      figures.ICQ = stage.moved.RC > 0   ? (first.Vcc - vc) / stage.moved.RC
                    : stage.moved.RE > 0 ? ve / stage.moved.RE
                                         : 0;
      const Vector* c = FindVector(transient, c_name);
      const Vector* e = FindVector(transient, e_name);
      double vce_min = std::numeric_limits<double>::infinity();
      if (c != nullptr && e != nullptr) {
        for (std::size_t i = 0;
             i < time->values.size() && i < c->values.size() && i < e->values.size(); ++i) {
          if (time->values[i] >= plan.settle_s) {
            vce_min = std::min(vce_min, sign * (c->values[i] - e->values[i]));
          }
        }
      }
      measured = measured && std::isfinite(vce_min);
      figures.vce_min_V = figures.VCEQ + (vce_min - figures.VCEQ) * scale;
      r.stages.push_back(figures);
    }
    if (!measured || r.stages.empty()) {
      m.status = Error{"across the part's spread, the transient ended before its measured cycles"};
      m.results.clear();
      return m;
    }
    for (std::size_t j = 1; j < r.stages.size(); ++j) {
      if (r.stages[j].vce_min_V < r.stages[r.vce_stage].vce_min_V) r.vce_stage = j;
    }
    r.VCEQ = r.stages[r.vce_stage].VCEQ;
    r.ICQ = r.stages[r.vce_stage].ICQ;
    r.vce_min_V = r.stages[r.vce_stage].vce_min_V;
    r.thd_percent = fit.thd_percent * scale;
    // One stage's figures are the result's own.
    if (r.stages.size() == 1) r.stages.clear();
    m.results.push_back(std::move(r));
  }
  return m;
}

bool AllNominal(const std::vector<int>& signs) {
  return std::all_of(signs.begin(), signs.end(), [](int end) { return end == 0; });
}

}  // namespace

SpreadMeasurement MeasureSpread(Simulator& simulator, const Amplifier& a,
                                const std::vector<SpreadCase>& cases,
                                const SpreadFrequencies& frequencies, const RunLimits& limits) {
  if (cases.empty()) return {};
  const double signal_Hz = frequencies.signal_Hz > 0 ? frequencies.signal_Hz : 10 * a.fLow;
  const double Vin = std::max(a.Vin, kReferenceInput_V);
  std::string deck = "spread\n";
  std::vector<Copy> copies;
  std::vector<const SpreadCase*> all;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    Copy copy;
    copy.label = cases[k].label + ", " + ResistorEndsText(a, cases[k].signs);
    copy.nominal = AllNominal(cases[k].signs);
    StageProbe probe;
    AppendCopy(deck, StageNetlist(a, cases[k].signs, Vin, signal_Hz, &probe), Suffix(k),
               {&cases[k]});
    copy.stages.push_back(std::move(probe));
    copies.push_back(std::move(copy));
    all.push_back(&cases[k]);
  }
  AppendCards(deck, all);
  deck += ".end\n";
  SpreadMeasurement m = MeasureCopies(simulator, a, deck, copies, frequencies, signal_Hz, limits);
  m.cases = cases;
  return m;
}

std::vector<ChainSpreadCase> PairedChainCases(const std::vector<std::vector<SpreadCase>>& stages) {
  std::vector<ChainSpreadCase> paired;
  std::size_t count = 0;
  for (const std::vector<SpreadCase>& cases : stages) {
    if (cases.empty()) return paired;
    count = std::max(count, cases.size());
  }
  for (std::size_t i = 0; i < count; ++i) {
    ChainSpreadCase corner;
    for (const std::vector<SpreadCase>& cases : stages) {
      corner.push_back(cases[std::min(i, cases.size() - 1)]);
    }
    paired.push_back(std::move(corner));
  }
  return paired;
}

SpreadMeasurement MeasureChainSpread(Simulator& simulator, const std::vector<Amplifier>& chain,
                                     const std::vector<ChainSpreadCase>& cases,
                                     const SpreadFrequencies& frequencies,
                                     const RunLimits& limits) {
  if (chain.empty() || cases.empty()) return {};
  const Amplifier& first = chain.front();
  const double signal_Hz = frequencies.signal_Hz > 0 ? frequencies.signal_Hz : 10 * first.fLow;
  ChainNetlistOptions options;
  options.analyses = false;
  options.signal_frequency_Hz = signal_Hz;
  std::string deck = "chain spread\n";
  std::vector<Copy> copies;
  std::vector<const SpreadCase*> all;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    if (cases[k].size() != chain.size()) return {};
    Copy copy;
    std::vector<Amplifier> moved;
    std::vector<const SpreadCase*> stages;
    for (std::size_t j = 0; j < chain.size(); ++j) {
      const SpreadCase& c = cases[k][j];
      moved.push_back(AtCorner(chain[j], c.signs));
      copy.label += (j == 0 ? "" : "; ") + std::string("stage ") + StageNumber(j) + " at " +
                    c.label + ", " + ResistorEndsText(chain[j], c.signs);
      // The chain's input impedance is its first stage's, judged where
      // that stage's resistors are nominal.
      if (j == 0) copy.nominal = AllNominal(c.signs);
      copy.stages.push_back({CollectorNode(chain, j), "e" + StageNumber(j), moved.back()});
      stages.push_back(&c);
      all.push_back(&c);
    }
    std::vector<Amplifier> driven = moved;
    driven.front().Vin = std::max(first.Vin, kReferenceInput_V);
    AppendCopy(deck, ChainNetlist(driven, options), Suffix(k), stages);
    copies.push_back(std::move(copy));
  }
  AppendCards(deck, all);
  deck += ".end\n";
  return MeasureCopies(simulator, first, deck, copies, frequencies, signal_Hz, limits);
}

SpreadCheck JudgeSpread(SpreadMeasurement measurement, const Amplifier& a,
                        const RequestLimits& limits) {
  SpreadCheck check;
  check.checked = true;
  check.measurement = std::move(measurement);
  std::vector<std::string>& reasons = check.verdict.reasons;
  if (!check.measurement.status) {
    reasons.push_back(check.measurement.status.error());
    return check;
  }
  const std::vector<SpreadResult>& results = check.measurement.results;
  const bool any_nominal =
      std::any_of(results.begin(), results.end(), [](const SpreadResult& r) { return r.nominal; });
  bool first_nominal = true;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const SpreadResult& r = results[i];
    if (r.vce_min_V < results[check.lowest_vce].vce_min_V) check.lowest_vce = i;
    if (r.thd_percent > results[check.highest_thd].thd_percent) check.highest_thd = i;
    if (any_nominal && !r.nominal) continue;
    if (first_nominal) {
      check.lowest_gain = check.highest_gain = check.lowest_zin = i;
      first_nominal = false;
    }
    if (r.gain < results[check.lowest_gain].gain) check.lowest_gain = i;
    if (r.gain > results[check.highest_gain].gain) check.highest_gain = i;
    if (r.Zin_ohm < results[check.lowest_zin].Zin_ohm) check.lowest_zin = i;
  }
  if (results.empty()) {
    check.verdict.ok = true;
    return check;
  }
  // Where a figure falls: a stage's corner, or a corner of the whole chain
  // (every stage at its own), whose VCE names the stage.
  auto where = [](const SpreadResult& r) {
    return (r.stages.empty() ? std::string("at ") : std::string("in the whole chain, ")) + r.label;
  };
  const SpreadResult& vce = results[check.lowest_vce];
  if (vce.vce_min_V < limits.vce_min_V) {
    const std::string whose =
        vce.stages.empty() ? std::string() : "stage " + std::to_string(vce.vce_stage + 1) + ": ";
    reasons.push_back(whose + "VCE falls to " + Figure(vce.vce_min_V) + " V at the largest input " +
                      where(vce) + "; at least " + Figure(limits.vce_min_V) + " V is needed");
  }
  const SpreadResult& thd = results[check.highest_thd];
  if (thd.thd_percent > limits.thd_percent) {
    reasons.push_back("THD at the largest input is " + Figure(thd.thd_percent) + " % " +
                      where(thd) + ", above the limit of " + Figure(limits.thd_percent) + " %");
  }
  if (limits.target_gain > 0) {
    for (const std::size_t i : {check.highest_gain, check.lowest_gain}) {
      const SpreadResult& r = results[i];
      const double off = r.gain / limits.target_gain - 1;
      if (std::abs(off) > limits.gain_tolerance) {
        reasons.push_back("the gain is " + Figure(r.gain) + " " + where(r) + ", " +
                          Figure(100 * off) + " % from the target of " +
                          Figure(limits.target_gain) + " (within " +
                          Figure(100 * limits.gain_tolerance) + " % asked)");
      }
    }
  }
  if (limits.Zin_least_ohm > 0 && results[check.lowest_zin].Zin_ohm < limits.Zin_least_ohm) {
    const SpreadResult& r = results[check.lowest_zin];
    reasons.push_back("Zin is " + Figure(r.Zin_ohm) + " ohm " + where(r) + ", below the " +
                      Figure(limits.Zin_least_ohm) + " ohm asked for");
  }
  // The band: the first corner that loses it, at either end.
  for (const SpreadResult& r : results) {
    const double edge = r.gain / std::sqrt(2.0);
    if (r.gain_low < edge || r.gain_low < limits.least_gain) {
      reasons.push_back("the gain at the lowest frequency asked for, " + Figure(a.fLow) +
                        " Hz, is " + Figure(r.gain_low) + " " + where(r) + " against " +
                        Figure(r.gain) + " at mid-band");
      break;
    }
    if (r.gain_top < edge) {
      reasons.push_back("the gain at the band's top is " + Figure(r.gain_top) + " " + where(r) +
                        ", more than 3 dB below the " + Figure(r.gain) + " of mid-band");
      break;
    }
  }
  check.verdict.ok = reasons.empty();
  return check;
}

}  // namespace vord::simulate
