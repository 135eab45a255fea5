// The sound method's throughput on one core, simulation included, against
// its floor measured in the same run: the whole simulation that proves each
// final design (the method needs at least that), and the analytic design
// alone. The goal is at least 20 sound designs a second. Google Benchmark's
// CPU column counts the calling thread only; simulation_floor_bench.cpp
// measures the process.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "simulate/amplifier.h"
#include "simulate/measurement.h"
#include "simulate/ngspice_simulator.h"
#include "sound/sound_method.h"

namespace {

using vord::sound::SoundRequest;

constexpr const char* kDataFolder = VORD_BENCH_DATA_FOLDER;
constexpr int kRequests = 64;

// Everyday requests (9 to 30 V either polarity, 60 Hz to 20 kHz, 1 to 100 mV,
// 1 k to 100 k, any tolerance), fixed seed.
const std::vector<SoundRequest>& EverydayRequests() {
  static const std::vector<SoundRequest> requests = [] {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> unit(0, 1);
    auto log_between = [&](double lo, double hi) {
      return std::exp(std::log(lo) + unit(random) * (std::log(hi) - std::log(lo)));
    };
    std::vector<SoundRequest> list;
    for (int i = 0; i < kRequests; ++i) {
      SoundRequest r;
      r.pnp = unit(random) < 0.5;
      r.Vcc = static_cast<float>(9 + 21 * unit(random));
      r.fLow = static_cast<float>(log_between(60, 2e4));
      r.Vin = static_cast<float>(log_between(1e-3, 0.1));
      r.RL = static_cast<float>(log_between(1e3, 1e5));
      constexpr float kTolerances[] = {1, 5, 10};
      r.tol = kTolerances[i % 3];
      list.push_back(r);
    }
    return list;
  }();
  return requests;
}

vord::values::TableShelf& Shelf() {
  static vord::values::TableShelf shelf = [] {
    vord::values::TableShelf s{std::filesystem::path(kDataFolder)};
    (void)s.Preload();
    return s;
  }();
  return shelf;
}

void Designs(benchmark::State& state, vord::simulate::Simulator* simulator) {
  const std::vector<SoundRequest>& requests = EverydayRequests();
  std::size_t i = 0;
  std::int64_t simulations = 0;
  for (auto _ : state) {
    const vord::sound::SoundOutcome outcome =
        vord::sound::DesignSound(requests[i++ % requests.size()], Shelf(), simulator);
    simulations += outcome.simulations;
    benchmark::DoNotOptimize(outcome);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["simulations_per_design"] =
      static_cast<double>(simulations) / static_cast<double>(state.iterations());
}

void BM_SoundDesign(benchmark::State& state) {
  Designs(state, vord::simulate::ProcessSimulator().value_or(nullptr));
}

void BM_SoundAnalyticOnly(benchmark::State& state) {
  Designs(state, nullptr);
}

// The floor: the whole simulation that proves each final design, as the
// method's last round runs it (its measurement and, once met, its model
// spread; a chain's as CheckStages runs it).
void BM_FinalProof(benchmark::State& state) {
  vord::simulate::Simulator* simulator = vord::simulate::ProcessSimulator().value_or(nullptr);
  if (simulator == nullptr) {
    state.SkipWithError("no simulator");
    return;
  }
  std::vector<vord::sound::SoundOutcome> designed;
  for (const SoundRequest& request : EverydayRequests()) {
    designed.push_back(vord::sound::DesignSound(request, Shelf(), simulator));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        vord::sound::ProveFinalDesign(designed[i++ % designed.size()], Shelf(), *simulator));
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SoundDesign)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_FinalProof)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_SoundAnalyticOnly)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
