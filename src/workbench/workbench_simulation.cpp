#include "workbench/workbench_simulation.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "bench_export/bench_files.h"
#include "report/chain_schematic.h"
#include "report/design_plots.h"
#include "report/plot.h"
#include "request/answer_line.h"
#include "request/outcome.h"
#include "request/outcome_json.h"
#include "request/request.h"
#include "simulate/ngspice_simulator.h"

namespace vord::workbench {

namespace {

constexpr request::LineOrigin kOrigin{.file = {}, .line = 1, .input = 0};

// The request of `line` (its six answers and the fields after them) by
// `method` at the method's own THD limit, as vord-batch takes a line; or
// the refusal's JSON.
Expected<request::Request> Take(std::string_view line, request::Method method,
                                std::string& refusal) {
  const request::ParsedLine parsed = request::ParseAnswerLine(line);
  if (parsed.kind != request::LineKind::kAnswers) {
    refusal = request::ErrorJson(
        kOrigin, parsed.kind == request::LineKind::kMalformed ? parsed.error : "no answers", line);
    return Error{refusal};
  }
  Expected<request::Request> taken =
      request::TakeAnswers(parsed.answers, method, request::DefaultThdLimit(method), parsed.fields);
  if (!taken) {
    refusal = request::ErrorJson(kOrigin, taken.error(), line);
    return taken;
  }
  taken->input = std::string(line);
  return taken;
}

// JSON has no NaN or infinity: such a point is null.
nlohmann::json Numbers(const std::vector<double>& values) {
  nlohmann::json list = nlohmann::json::array();
  for (const double value : values) {
    list.push_back(std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr));
  }
  return list;
}

std::string PlotsJson(const std::vector<report::Plot>& plots) {
  nlohmann::json models = nlohmann::json::array();
  for (const report::Plot& plot : plots) {
    nlohmann::json series = nlohmann::json::array();
    for (const report::Series& s : plot.series) {
      const bool dots =
          s.style == report::SeriesStyle::kDots || s.style == report::SeriesStyle::kWords;
      series.push_back({{"name", s.name},
                        {"style", dots ? "dots" : "line"},
                        {"x", Numbers(s.x)},
                        {"y", Numbers(s.y)}});
    }
    nlohmann::json marks = nlohmann::json::array();
    for (const report::Mark& mark : plot.marks) {
      marks.push_back({{"axis", mark.axis == report::Mark::Axis::kX ? "x" : "y"},
                       {"at", mark.at},
                       {"label", mark.label}});
    }
    // Rows of short texts under the x axis (which end of its tolerance
    // each resistor takes at each corner), each named.
    nlohmann::json rows = nlohmann::json::array();
    for (const report::TickRow& row : plot.x_rows) {
      rows.push_back({{"name", row.name}, {"texts", row.texts}});
    }
    models.push_back({{"id", plot.id},
                      {"title", plot.title},
                      {"x", plot.x_label},
                      {"y", plot.y_label},
                      {"logX", plot.log_x},
                      {"series", std::move(series)},
                      {"marks", std::move(marks)},
                      {"xRows", std::move(rows)}});
  }
  return models.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The bench files of `outcome`'s amplifier (or chain) named for `stem`, from the
// tolerance corners simulated with `simulator`.
Expected<bench::BenchFileTexts> BenchFiles(const request::Outcome& outcome,
                                           const Expected<simulate::Simulator*>& simulator,
                                           const std::string& stem) {
  return outcome.chain.empty() ? bench::AmplifierBenchFiles(outcome.amplifier, simulator, stem)
                               : bench::ChainBenchFiles(outcome.chain, simulator, stem);
}

std::string BenchJson(const request::Outcome& outcome, const Expected<bench::BenchFileTexts>& files,
                      const std::string& stem) {
  if (!outcome.designed()) {
    return "null";
  }
  const nlohmann::json texts = files ? nlohmann::json{{stem + ".cir", files->netlist},
                                                      {stem + ".kicad_sch", files->schematic},
                                                      {stem + ".bom.csv", files->parts_list},
                                                      {stem + ".lib", files->models}}
                                     : nlohmann::json{{"error", files.error()}};
  return texts.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The chain's schematic and values as the report page draws them, the
// electrolytics' polarity from its bench's parts list.
std::string StagesJson(const request::Outcome& outcome,
                       const Expected<bench::BenchFileTexts>& files) {
  if (!outcome.designed() || outcome.chain.size() < 2) {
    return "null";
  }
  const Expected<report::ChainView> view =
      report::ChainSchematic(outcome.chain, files ? &files->parts : nullptr);
  nlohmann::json json;
  if (!view) {
    json["error"] = view.error();
  } else {
    json["svg"] = view->svg;
    json["values"] = view->values_html;
    json["stages"] = nlohmann::json::array();
    for (const simulate::Amplifier& stage : outcome.chain) {
      json["stages"].push_back(stage.follower() ? "emitterFollower" : "commonEmitter");
    }
  }
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

SimulatedJson SimulatedClassicJson(std::string_view line, values::TableShelf& shelf) {
  SimulatedJson result;
  const Expected<request::Request> taken = Take(line, request::Method::kClassic, result.outcome);
  if (!taken) {
    return result;
  }
  request::Outcome outcome = request::DesignRequest(*taken, shelf, nullptr);
  const Expected<simulate::Simulator*> simulator = simulate::ProcessSimulator();
  if (outcome.designed()) {
    request::SimulateOutcome(outcome, simulator);
  }
  result.outcome = request::OutcomeJson(kOrigin, outcome);
  if (outcome.designed())
    result.bench = BenchJson(outcome, BenchFiles(outcome, simulator, "classic"), "classic");
  if (outcome.simulated()) {
    result.plots = PlotsJson(report::DesignPlots(outcome));
  }
  return result;
}

SimulatedJson SoundJson(std::string_view line, values::TableShelf& shelf) {
  SimulatedJson result;
  const Expected<request::Request> taken = Take(line, request::Method::kSound, result.outcome);
  if (!taken) {
    return result;
  }
  const Expected<simulate::Simulator*> simulator = simulate::ProcessSimulator();
  const request::Outcome outcome =
      request::DesignRequest(*taken, shelf, simulator.value_or(nullptr));
  result.outcome = request::OutcomeJson(kOrigin, outcome);
  if (outcome.designed()) {
    const Expected<bench::BenchFileTexts> files = BenchFiles(outcome, simulator, "sound");
    result.bench = BenchJson(outcome, files, "sound");
    result.stages = StagesJson(outcome, files);
  }
  if (outcome.designed()) {
    // The plots need the design as built measured; the line stays as
    // vord-batch writes it, without a "simulation" of its own.
    request::Outcome measured = outcome;
    request::SimulateOutcome(measured, simulator, request::Depth::kBrief);
    if (measured.simulated()) {
      result.plots = PlotsJson(report::DesignPlots(measured));
    }
  }
  return result;
}

}  // namespace vord::workbench
