// vord-report's generation time: the worked example's whole page by each
// method, against its floor in the same run (designing and simulating both
// methods' designs, which every page needs) and the page's own part (the
// result screen's picture, the plots and the HTML).
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_stream.h"
#include "report/report_design.h"
#include "report/report_page.h"
#include "report/report_tool.h"
#include "report/result_screen.h"
#include "report/sweep_page.h"
#include "request/answer_line.h"
#include "simulate/ngspice_simulator.h"

namespace {

using vord::report::Method;
using vord::report::ReportDesign;

constexpr const char* kDataFolder = VORD_BENCH_DATA_FOLDER;
constexpr std::string_view kWorkedExample = "N,12,60,0.1,1000,5";

vord::request::Answers WorkedExampleAnswers() {
  return vord::request::ParseAnswerLine(kWorkedExample).answers;
}

vord::simulate::RequestLimits Limits(Method method) {
  vord::simulate::RequestLimits limits;
  limits.thd_percent = method == Method::kSound ? 1 : 10;
  return limits;
}

// The tables read and the simulator started, or the benchmark skipped.
bool Ready(benchmark::State& state, vord::values::TableShelf& shelf,
           vord::simulate::Simulator** simulator) {
  const vord::Expected<vord::simulate::Simulator*> opened = vord::simulate::ProcessSimulator();
  *simulator = opened.value_or(nullptr);
  if (const vord::Status loaded = shelf.Preload(); !loaded) {
    state.SkipWithError(loaded.error().c_str());
    return false;
  }
  if (!opened) {
    state.SkipWithError(opened.error().c_str());
    return false;
  }
  return true;
}

// The page and the other method's design beside it, as the tool makes them.
void BM_ReportPage(benchmark::State& state) {
  const std::vector<std::string_view> arguments = {kWorkedExample, "--method",
                                                   state.range(0) == 0 ? "classic" : "sound"};
  for (auto _ : state) {
    vord::platform::TextSource in("");
    std::ostringstream out;
    std::ostringstream err;
    if (vord::report::RunReportTool(arguments, in, out, err, kDataFolder) != 0) {
      state.SkipWithError(err.str().c_str());
      return;
    }
    benchmark::DoNotOptimize(out.str().size());
  }
}

// The floor: both methods' designs of the request, simulated as the page
// needs them (its own design in full, the other beside it briefly), without
// a page.
void BM_DesignsAndSimulations(benchmark::State& state) {
  vord::values::TableShelf shelf(kDataFolder);
  vord::simulate::Simulator* simulator = nullptr;
  if (!Ready(state, shelf, &simulator)) return;
  const Method method = state.range(0) == 0 ? Method::kClassic : Method::kSound;
  const Method other = method == Method::kSound ? Method::kClassic : Method::kSound;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vord::report::DesignAndSimulate(WorkedExampleAnswers(), method, shelf,
                                                             simulator, Limits(method)));
    benchmark::DoNotOptimize(vord::report::DesignAndSimulate(WorkedExampleAnswers(), other, shelf,
                                                             simulator, Limits(other),
                                                             vord::report::Depth::kBrief));
  }
}

// The page's own part: the picture of the result screen, the plots and HTML.
void BM_PageOnly(benchmark::State& state) {
  vord::values::TableShelf shelf(kDataFolder);
  vord::simulate::Simulator* simulator = nullptr;
  if (!Ready(state, shelf, &simulator)) return;
  const ReportDesign classic = vord::report::DesignAndSimulate(
      WorkedExampleAnswers(), Method::kClassic, shelf, simulator, Limits(Method::kClassic));
  const ReportDesign sound =
      vord::report::DesignAndSimulate(WorkedExampleAnswers(), Method::kSound, shelf, simulator,
                                      Limits(Method::kSound), vord::report::Depth::kBrief);
  for (auto _ : state) {
    const auto png = vord::report::ResultScreenPng(classic.design.record);
    benchmark::DoNotOptimize(vord::report::ReportPage(classic, sound, *png).size());
  }
}

BENCHMARK(BM_ReportPage)->Arg(0)->Arg(1)->ArgName("sound")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignsAndSimulations)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("sound")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
