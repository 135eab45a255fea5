// The simulation layer in process, against the costs measured by hand with
// ngspice 39 for one design (load and operating point about 0.5 ms, with the
// AC sweep about 2 ms, with a short transient and its Fourier about 11.5 ms):
// each analysis of the worked example alone, the full measurement of one
// design, and resident memory over 10,000 circuits.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "design/design_view.h"
#include "request/answer_line.h"
#include "request/outcome.h"
#include "simulate/amplifier.h"
#include "simulate/measurement.h"
#include "simulate/netlist.h"
#include "simulate/ngspice_simulator.h"
#include "simulate/sweep_plan.h"

namespace {

using namespace vord;

simulate::Amplifier WorkedExample() {
  values::TableShelf shelf(VORD_BENCH_DATA_FOLDER);
  (void)shelf.Preload();
  const request::Design design = request::DesignFromAnswers(
      request::ParseAnswerLine("N, 12, 60, 0.1, 1000, 5").answers, shelf);
  return simulate::AmplifierFromView(design::ViewOfDesign(design.record));
}

simulate::Simulator& Sim() {
  static simulate::Simulator* simulator = simulate::ProcessSimulator().value_or(nullptr);
  return *simulator;
}

std::string LoadedNetlist(const simulate::Amplifier& a) {
  simulate::NetlistOptions options;
  options.analyses = false;
  return simulate::AmplifierNetlist(a, options);
}

// The worked example's circuit loaded, analysed as `steps` say, removed.
void RunSteps(benchmark::State& state, const std::vector<simulate::SimulationStep>& steps) {
  const simulate::Amplifier a = WorkedExample();
  const std::string netlist = LoadedNetlist(a);
  for (auto _ : state) {
    const simulate::CircuitRun run = Sim().Run(netlist, steps);
    if (!run.status) {
      state.SkipWithError(run.status.error().c_str());
      break;
    }
  }
}

simulate::SweepPlan Plan() {
  const simulate::Amplifier a = WorkedExample();
  return simulate::PlanSweeps(a, simulate::SignalFrequency(a, {}));
}

simulate::SimulationStep Op() {
  return {"op", {"v(c)"}};
}
simulate::SimulationStep Ac() {
  const simulate::SweepPlan p = Plan();
  return {"ac dec 20 " + std::to_string(p.ac_start_Hz) + " 1e9", {"v(out)"}};
}
simulate::SimulationStep Tran() {
  const simulate::SweepPlan p = Plan();
  return {"tran " + std::to_string(p.tran_step_s) + " " + std::to_string(p.tran_stop_s) + " 0 " +
              std::to_string(p.tran_max_step_s),
          {"time", "v(out)"}};
}

void BM_LoadOp(benchmark::State& state) {
  RunSteps(state, {Op()});
}
void BM_LoadOpAc(benchmark::State& state) {
  RunSteps(state, {Op(), Ac()});
}
void BM_LoadOpAcTran(benchmark::State& state) {
  RunSteps(state, {Op(), Ac(), Tran()});
}

// Everything --simulate reports for one design: both models, the corners,
// the transient at the worst corner, the search for 1 % THD.
void BM_MeasureAmplifier(benchmark::State& state) {
  const simulate::Amplifier a = WorkedExample();
  for (auto _ : state) {
    const simulate::Measurement m = simulate::MeasureAmplifier(Sim(), a);
    if (!m.status) {
      state.SkipWithError(m.status.error().c_str());
      break;
    }
  }
}

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

// Resident memory added by 10,000 circuits of the worked example, each
// loaded, taken to its operating point and removed (after 100 to warm up).
void BM_ResidentGrowth10000Circuits(benchmark::State& state) {
  const std::string netlist = LoadedNetlist(WorkedExample());
  const std::vector<simulate::SimulationStep> steps = {Op()};
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) Sim().Run(netlist, steps);
    const long before = ResidentKilobytes();
    for (int i = 0; i < 10000; ++i) Sim().Run(netlist, steps);
    state.counters["growth_MB"] = static_cast<double>(ResidentKilobytes() - before) / 1024.0;
  }
}

BENCHMARK(BM_LoadOp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOpAc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOpAcTran)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureAmplifier)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidentGrowth10000Circuits)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
