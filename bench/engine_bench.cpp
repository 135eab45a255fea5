// The design engine's speed.
//
// BM_WorkedExample: the whole 12 V worked example as the program runs it,
//   tables read from disk by every rounding (all 813 centring steps): each
//   rounding opens its table, reads it in one call and closes it.
// BM_TableFloor: as many times as the worked example opens a table, open the
//   5 % table, read it whole in one call and close it, with nothing else:
//   what the file access costs by itself, the floor under BM_WorkedExample.
//   Their ratio is printed.
// BM_BatchDesigns: vord-batch's designs per second on a fixed set of random
//   designs, tables read once into memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "design/engine_pass.h"
#include "design/transistor.h"
#include "request/outcome_json.h"
#include "values/standard_value_table.h"
#include "values/table_format.h"

namespace {

using vord::values::TableCounters;
using vord::values::TableShelf;

const std::filesystem::path kDataFolder = VORD_BENCH_DATA_FOLDER;

// NPN, 12 V, 60 Hz, 0.1 V into 1000 ohm, 5 %, through every stage the main
// loop runs.
void WorkedExample(TableShelf& shelf) {
  vord::design::DesignRecord record;
  record.polarity = "NPN";
  record.Vcc = 12;
  vord::design::ChooseTransistor(record);
  record.fLow = 60;
  record.Vin = 0.1F;
  record.RL = 1000;
  record.tol = 5;
  benchmark::DoNotOptimize(vord::design::RunEngine(record, shelf));
  benchmark::DoNotOptimize(record);
}

// The table calls of one worked example.
const TableCounters& WorkedExampleCalls() {
  static const TableCounters calls = [] {
    TableShelf shelf(kDataFolder);
    WorkedExample(shelf);
    return shelf.counters();
  }();
  return calls;
}

void BM_WorkedExample(benchmark::State& state) {
  TableShelf shelf(kDataFolder);
  for (auto _ : state) {
    WorkedExample(shelf);
  }
  const TableCounters& calls = WorkedExampleCalls();
  state.counters["opens"] = static_cast<double>(calls.opens);
  state.counters["records"] = static_cast<double>(calls.reads);
  state.counters["file_reads"] = static_cast<double>(calls.file_reads);
  state.counters["closes"] = static_cast<double>(calls.closes);
}

void BM_TableFloor(benchmark::State& state) {
  const TableCounters& calls = WorkedExampleCalls();
  TableShelf shelf(kDataFolder);
  const std::string path = shelf.HostPath(vord::values::TableId::kResistors5).string();
  const auto size_bytes = static_cast<std::size_t>(std::filesystem::file_size(path));
  if (calls.opens == 0 || size_bytes == 0) {
    state.SkipWithError("no table calls to repeat");
    return;
  }
  std::vector<char> buffer(size_bytes);
  for (auto _ : state) {
    for (std::uint64_t open = 0; open < calls.opens; ++open) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        state.SkipWithError("cannot open the 5 % table");
        return;
      }
      benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
      ::close(fd);
    }
  }
  state.counters["opens"] = static_cast<double>(calls.opens);
  state.counters["file_reads"] = static_cast<double>(calls.opens);
}

// A fixed set of random designs over the ranges the form accepts, as
// vord-batch input lines.
std::vector<std::string> RandomDesigns(int count) {
  std::mt19937 random(19890417U);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const char* const kFrequencies[] = {"", "60", "1000", "20000"};
  const char* const kTolerances[] = {"", "1", "5", "10"};
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const bool pnp = unit(random) < 0.5;
    const double supply = pnp ? -(3 + 77 * unit(random)) : 3 + 37 * unit(random);
    const double input = std::pow(10.0, -3 + 3 * unit(random));
    const double load = std::pow(10.0, 1 + 5 * unit(random));
    char line[128] = {};
    std::snprintf(line, sizeof line, "%s, %.4g, %s, %.4g, %.4g, %s", pnp ? "P" : "N", supply,
                  kFrequencies[random() % 4], input, load, kTolerances[random() % 4]);
    lines.emplace_back(line);
  }
  return lines;
}

void BM_BatchDesigns(benchmark::State& state) {
  static const std::vector<std::string> designs = RandomDesigns(1000);
  TableShelf shelf(kDataFolder);
  if (const vord::Status loaded = shelf.Preload(); !loaded) {
    state.SkipWithError(loaded.error().c_str());
    return;
  }
  for (auto _ : state) {
    std::int64_t line_number = 0;
    for (const std::string& design : designs) {
      benchmark::DoNotOptimize(vord::request::AnswerJson(design, ++line_number, shelf));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(designs.size()));
  state.SetLabel("items = designs");
}

BENCHMARK(BM_WorkedExample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchDesigns)->Unit(benchmark::kMillisecond);

// The console table, then one "name<TAB>value<TAB>unit" line per figure
// (bench/run.sh gathers these into its table).
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      Mean& mean = means_[run.run_name.function_name];
      mean.real_ms += run.GetAdjustedRealTime();
      const auto items = run.counters.find("items_per_second");
      if (items != run.counters.end()) mean.per_second += items->second.value;
      ++mean.count;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::cout << '\n';
    const std::optional<double> design = Average("BM_WorkedExample", &Mean::real_ms);
    const std::optional<double> floor = Average("BM_TableFloor", &Mean::real_ms);
    const std::optional<double> batch = Average("BM_BatchDesigns", &Mean::per_second);
    if (design) Line("worked example design (tables from disk)", *design, "ms");
    if (floor) Line("table floor (same opens, one read each, closes)", *floor, "ms");
    if (design && floor && *floor > 0) Line("worked example / table floor", *design / *floor, "x");
    if (batch) Line("vord-batch designs", *batch, "designs/s");
    std::cout.flush();
  }

 private:
  struct Mean {
    double real_ms = 0;
    double per_second = 0;
    int count = 0;
  };

  std::optional<double> Average(const std::string& name, double Mean::*figure) const {
    const auto found = means_.find(name);
    if (found == means_.end() || found->second.count == 0) return std::nullopt;
    return found->second.*figure / found->second.count;
  }

  static void Line(const char* name, double value, const char* unit) {
    char text[64] = {};
    std::snprintf(text, sizeof text, value >= 1000 ? "%.0f" : "%.3g", value);
    std::cout << name << '\t' << text << '\t' << unit << '\n';
  }

  std::map<std::string, Mean> means_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
