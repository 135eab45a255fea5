// The simulation's cost against its floor, measured as process CPU (every
// thread: ngspice analyses on a thread of its own), in the same run:
//  - every figure of a simulated design (MeasureAmplifier as vord-batch
//    --simulate asks it, with the corners that bound the summary; and with
//    every corner, as the report asks it) for designs of random valid
//    requests, against the floor program (libngspice alone: load, one
//    operating point, one AC sweep, one transient with its Fourier analysis,
//    in the foreground) on the same netlists, round by round;
//  - the sound method's design against the simulation that proves its
//    final design (ProveFinalDesign: its measurement and its model spread,
//    or the chain's), with where the rest of its time goes;
//  - resident memory over many designs (--memory N).
// Goals: at most 2 times the floor, at least 200 designs a second a core,
// the sound method at most 1.5 times its final simulation.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "design/design_view.h"
#include "request/answer_line.h"
#include "request/outcome.h"
#include "simulate/amplifier.h"
#include "simulate/measurement.h"
#include "simulate/netlist.h"
#include "simulate/ngspice_simulator.h"
#include "sound/sound_method.h"
#include "values/standard_value_table.h"

namespace {

using namespace vord;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

// Process CPU milliseconds per call of `work` over `rounds` x `count` calls.
double CpuMsPerCall(int rounds, std::size_t count, const std::function<void(std::size_t)>& work) {
  const double start = CpuSeconds();
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t i = 0; i < count; ++i) work(i);
  }
  return 1000 * (CpuSeconds() - start) / (rounds * static_cast<double>(count));
}

// Valid classic requests of everyday ranges, fixed seed.
std::vector<std::string> Requests(int count) {
  std::mt19937_64 random(20);
  std::uniform_real_distribution<double> unit(0, 1);
  auto log_between = [&](double lo, double hi) {
    return std::exp(std::log(lo) + unit(random) * (std::log(hi) - std::log(lo)));
  };
  std::vector<std::string> lines;
  constexpr int kTolerances[] = {1, 5, 10};
  for (int i = 0; i < count; ++i) {
    const bool pnp = unit(random) < 0.5;
    char line[160];
    std::snprintf(line, sizeof line, "%s, %.3g, %.3g, %.3g, %.3g, %d", pnp ? "P" : "N",
                  (pnp ? -1 : 1) * (9 + 21 * unit(random)), log_between(20, 2e4),
                  log_between(1e-3, 0.1), log_between(1e3, 1e5), kTolerances[i % 3]);
    lines.emplace_back(line);
  }
  return lines;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

std::vector<double> Ratios(const std::vector<double>& over, const std::vector<double>& under) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < over.size() && i < under.size(); ++i) {
    ratios.push_back(under[i] > 0 ? over[i] / under[i] : 0);
  }
  return ratios;
}

// "name<TAB>median<TAB>unit (the rounds' least to greatest)".
void Print(const char* name, const std::vector<double>& values, const char* unit) {
  const auto [least, greatest] = std::minmax_element(values.begin(), values.end());
  if (least == values.end()) return;
  std::printf("%s\t%.3g\t%s (rounds %.3g to %.3g)\n", name, Median(values), unit, *least,
              *greatest);
}

// "name<TAB>ratio<TAB>x", the ratio of the rounds' least values of each:
// other work on the machine only adds to a figure's CPU time, so each one's
// least round is the nearest to its own cost, and their ratio moves less
// with the load than any one round's.
void PrintLeastRatio(const char* name, const std::vector<double>& over,
                     const std::vector<double>& under) {
  if (over.empty() || under.empty()) return;
  const double least_under = *std::min_element(under.begin(), under.end());
  std::printf("%s\t%.3g\tx\n", name,
              least_under > 0 ? *std::min_element(over.begin(), over.end()) / least_under : 0);
}

}  // namespace

int main(int argc, char** argv) {
  int count = 40;
  int rounds = 9;
  int memory_designs = 0;
  std::string decks_copy;  // --decks FILE: the floor's netlists kept there too
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--designs") count = std::atoi(argv[i + 1]);
    if (option == "--rounds") rounds = std::atoi(argv[i + 1]);
    if (option == "--memory") memory_designs = std::atoi(argv[i + 1]);
    if (option == "--decks") decks_copy = argv[i + 1];
  }
  values::TableShelf shelf(VORD_BENCH_DATA_FOLDER);
  if (!shelf.Preload()) {
    std::fprintf(stderr, "the tables did not load\n");
    return 1;
  }
  const Expected<simulate::Simulator*> opened = simulate::ProcessSimulator();
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.error().c_str());
    return 1;
  }
  simulate::Simulator& simulator = **opened;

  std::vector<simulate::Amplifier> amplifiers;
  std::vector<sound::SoundRequest> sound_requests;
  for (const std::string& line : Requests(count * 3)) {
    const request::Design design =
        request::DesignFromAnswers(request::ParseAnswerLine(line).answers, shelf);
    if (!design.status) continue;
    const simulate::Amplifier a = simulate::AmplifierFromView(design::ViewOfDesign(design.record));
    if (!simulate::MeasureAmplifier(simulator, a).status) continue;
    amplifiers.push_back(a);
    sound_requests.push_back(
        sound::RequestFromParameters(design::ParametersOf(design.record), 1.0));
    if (static_cast<int>(amplifiers.size()) == count) break;
  }

  // The floor program on the same netlists, as the tool exports them.
  char deck_path[] = "/tmp/vord-floor-XXXXXX";
  const int fd = mkstemp(deck_path);
  if (fd < 0) return 1;
  close(fd);
  {
    std::ofstream decks(deck_path);
    for (const simulate::Amplifier& a : amplifiers) decks << simulate::AmplifierNetlist(a);
  }
  if (!decks_copy.empty()) {
    std::ofstream copy(decks_copy);
    for (const simulate::Amplifier& a : amplifiers) copy << simulate::AmplifierNetlist(a);
  }
  const std::string command = std::string(VORD_FLOOR_PROGRAM) + " -r 1 < " + deck_path;
  auto floor_round = [&] {
    double ms = 0;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char text[256];
      while (std::fgets(text, sizeof text, pipe) != nullptr) {
        std::sscanf(text, "cpu_ms_per_design %lf", &ms);
      }
      pclose(pipe);
    }
    return ms;
  };

  // As vord-batch --simulate measures a design: the corners that bound the
  // summary; and with every corner, as the report plots them.
  simulate::MeasureOptions bounding;
  bounding.every_corner = false;
  std::vector<sound::SoundOutcome> outcomes;
  for (const sound::SoundRequest& r : sound_requests) {
    outcomes.push_back(sound::DesignSound(r, shelf, &simulator));
  }
  // Round by round, each figure beside the floor measured just before it:
  // the machine's load moves every figure from minute to minute, the ratios
  // of one round much less.
  std::vector<double> floor_ms, design_ms, every_corner_ms, sound_ms, proof_ms, analytic_ms,
      measurement_ms;
  for (int round = 0; round < rounds; ++round) {
    floor_ms.push_back(floor_round());
    design_ms.push_back(CpuMsPerCall(1, amplifiers.size(), [&](std::size_t i) {
      (void)simulate::MeasureAmplifier(simulator, amplifiers[i], bounding);
    }));
    every_corner_ms.push_back(CpuMsPerCall(1, amplifiers.size(), [&](std::size_t i) {
      (void)simulate::MeasureAmplifier(simulator, amplifiers[i]);
    }));
    // The sound method against the simulation that proves its final design.
    sound_ms.push_back(CpuMsPerCall(1, sound_requests.size(), [&](std::size_t i) {
      (void)sound::DesignSound(sound_requests[i], shelf, &simulator);
    }));
    proof_ms.push_back(CpuMsPerCall(1, outcomes.size(), [&](std::size_t i) {
      (void)sound::ProveFinalDesign(outcomes[i], shelf, simulator);
    }));
    // Where the rest goes: the analytic design alone (no simulator), and the
    // final design's one-stage measurement without its spread.
    analytic_ms.push_back(CpuMsPerCall(1, sound_requests.size(), [&](std::size_t i) {
      (void)sound::DesignSound(sound_requests[i], shelf, nullptr);
    }));
    measurement_ms.push_back(CpuMsPerCall(1, outcomes.size(), [&](std::size_t i) {
      (void)sound::MeasureFinalDesign(outcomes[i], simulator);
    }));
  }
  std::remove(deck_path);

  if (std::getenv("VORD_BENCH_PARTS") != nullptr) {
    // The corner deck alone (with the operating points it needs), every
    // corner against the bounding ones.
    for (const bool every : {true, false, true, false}) {
      simulate::MeasureOptions o;
      o.frequency_response = false;
      o.waveform = false;
      o.vin_for_1pct_thd = false;
      o.every_corner = every;
      std::size_t kept = 0;
      const double ms = CpuMsPerCall(rounds, amplifiers.size(), [&](std::size_t i) {
        kept += simulate::MeasureAmplifier(simulator, amplifiers[i], o).corners.size();
      });
      std::printf("part corners, %s\t%.3f\tms (%zu corners a design)\n",
                  every ? "every corner" : "bounding", ms, kept / (rounds * amplifiers.size()));
    }
    const char* names[] = {"op", "+ac", "+tran", "+corners", "+search"};
    for (int part = 0; part < 5; ++part) {
      simulate::MeasureOptions o = bounding;
      o.frequency_response = part >= 1;
      o.waveform = part >= 2;
      o.corners = part >= 3;
      o.vin_for_1pct_thd = part >= 4;
      std::printf("part %s\t%.3f\n", names[part],
                  CpuMsPerCall(rounds, amplifiers.size(), [&](std::size_t i) {
                    (void)simulate::MeasureAmplifier(simulator, amplifiers[i], o);
                  }));
    }
  }
  std::printf("designs\t%zu\n", amplifiers.size());
  std::printf("rounds\t%d\n", rounds);
  Print("simulated design, process CPU", design_ms, "ms");
  Print("floor program, process CPU", floor_ms, "ms");
  Print("simulated design / floor (goal <= 2)", Ratios(design_ms, floor_ms), "x");
  PrintLeastRatio("simulated design / floor, the rounds' least of each", design_ms, floor_ms);
  std::printf("simulated designs a second a core (goal >= 200)\t%.0f\t/s\n",
              1000 / Median(design_ms));
  Print("with every corner (the report), process CPU", every_corner_ms, "ms");
  Print("with every corner / floor", Ratios(every_corner_ms, floor_ms), "x");
  Print("sound design, process CPU", sound_ms, "ms");
  Print("the simulation that proves its final design, process CPU", proof_ms, "ms");
  Print("sound design / its final simulation (goal <= 1.5)", Ratios(sound_ms, proof_ms), "x");
  PrintLeastRatio("sound design / its final simulation, the rounds' least of each", sound_ms,
                  proof_ms);
  // Where the sound method's time goes beside its proof.
  int rounds_run = 0, spreads = 0, chains = 0, proofs_agree = 0;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    rounds_run += outcomes[i].simulations;
    spreads += outcomes[i].spread.checked ? 1 : 0;
    chains += outcomes[i].stages.empty() ? 0 : 1;
    proofs_agree += sound::ProveFinalDesign(outcomes[i], shelf, simulator).met == outcomes[i].met;
  }
  std::printf(
      "sound designs: rounds a design, with a spread, of two stages, proof agrees\t"
      "%.2f\t%d\t%d\t%d of %zu\n",
      static_cast<double>(rounds_run) / static_cast<double>(outcomes.size()), spreads, chains,
      proofs_agree, outcomes.size());
  Print("  its analytic design alone (no simulator), process CPU", analytic_ms, "ms");
  Print("  the proof's one-stage measurement alone (MeasureFinalDesign)", measurement_ms, "ms");
  std::vector<double> rest;
  for (std::size_t r = 0; r < sound_ms.size(); ++r) {
    rest.push_back(sound_ms[r] - analytic_ms[r] - proof_ms[r]);
  }
  Print("  the rest (earlier rounds, second designs, the method's own work)", rest, "ms");

  if (memory_designs > 0) {
    for (int i = 0; i < 200; ++i)
      (void)simulate::MeasureAmplifier(simulator, amplifiers[i % amplifiers.size()], bounding);
    const long before = ResidentKilobytes();
    for (int i = 0; i < memory_designs; ++i) {
      (void)simulate::MeasureAmplifier(simulator, amplifiers[i % amplifiers.size()], bounding);
    }
    std::printf("resident memory growth over %d designs (goal < 5)\t%.1f\tMB\n", memory_designs,
                static_cast<double>(ResidentKilobytes() - before) / 1024.0);
  }
  return 0;
}
