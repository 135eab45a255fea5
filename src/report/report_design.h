// One design of the report: the answers designed by the classic method (the
// way vord-batch designs them) or by the sound method, then simulated as
// built, with both verdicts and the netlist.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_design.h"
#include "batch/batch_export.h"
#include "batch/batch_line.h"
#include "simulate/amplifier.h"
#include "simulate/measurement.h"
#include "simulate/simulator.h"
#include "simulate/verdict.h"
#include "values/standard_value_table.h"

namespace vord::report {

enum class Method { kClassic, kSound };

// "classic" or "sound".
std::string_view MethodName(Method method);

// What the sound method says of its own design.
struct SoundSummary {
  bool met = false;         // simulated, and the simulation met the request
  std::string reason_key;   // "", "supply", "load", ...
  std::string reason_text;  // why the request was not met; empty when met
  int simulations = 0;      // rounds the method ran
  std::vector<std::pair<std::string, std::string>> series;  // {"R1", "E24"}, ...
};

struct ReportDesign {
  Method method = Method::kClassic;
  batch::Answers answers{};           // as given
  batch::BatchDesign design;          // design.status: the refusal, as vord-batch words it
  std::optional<SoundSummary> sound;  // for the sound method
  simulate::Amplifier amplifier;
  simulate::PanelFigures panel;
  std::string netlist;  // the deck to take away, analyses included
  // Failed when there was no simulator to run the design, saying why. The
  // measurement's own failure is in `measurement.status`.
  Status simulator_status;
  simulate::Measurement measurement;
  simulate::Verdict agrees;
  simulate::Verdict meets;
  simulate::RequestLimits limits;
  // The bench files to take away (netlist, schematic, parts list, models),
  // named for `bench_stem`; or why there are none.
  Expected<batch::BenchFileTexts> bench_files = Error{"not simulated"};
  std::string bench_stem;

  [[nodiscard]] bool designed() const { return design.status.ok(); }
  [[nodiscard]] bool simulated() const {
    return designed() && simulator_status.ok() && measurement.status.ok();
  }
  // Why the design was not simulated: the simulator's failure, else the
  // measurement's; empty when neither failed.
  [[nodiscard]] std::string simulation_failure() const {
    if (!simulator_status) return simulator_status.error();
    return measurement.status ? std::string() : measurement.status.error();
  }
};

// How much of the simulation a design gets.
enum class Depth {
  kFull,   // every measurement, the search for the largest input under 1 % THD included
  kBrief,  // without that search; a sound design keeps the method's own last simulation
};

// Designs `answers` by `method`; when the design stands, writes its netlist
// and its bench files (those at full depth only) and, when there is a simulator (not why there is
// none), simulates it to `depth` and judges it against `limits` (the sound method designs for
// limits.thd_percent). REQUIRES: a simulator given is not null.
ReportDesign DesignAndSimulate(const batch::Answers& answers, Method method,
                               values::TableShelf& shelf,
                               const Expected<simulate::Simulator*>& simulator,
                               const simulate::RequestLimits& limits, Depth depth = Depth::kFull);

}  // namespace vord::report
