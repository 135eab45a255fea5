#include "batch/batch_sound.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "batch/batch_csv.h"
#include "batch/batch_design.h"
#include "simulate/ngspice_simulator.h"

namespace vord::batch {

namespace {

// The same key order and single-precision numbers as the classic object.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                  std::int64_t, std::uint64_t, float>;

Json VerdictJson(const simulate::Verdict& verdict) {
  Json json;
  json["ok"] = verdict.ok;
  json["reasons"] = verdict.reasons;
  return json;
}

constexpr std::string_view kSoundColumns[] = {
    "method",      "met",  "reason",  "reasonText", "THDlimitPercent",
    "simulations", "gain", "fLow3dB", "THDpercent", "VCEmin"};

}  // namespace

SoundAnswer SoundFromAnswers(const Answers& answers, values::TableShelf& shelf,
                             double thd_limit_percent) {
  SoundAnswer answer;
  design::DesignRecord entered;
  if (const Status taken = EnterAnswers(answers, entered); !taken) {
    answer.status = taken;
    return answer;
  }
  simulate::Simulator* simulator = simulate::ProcessSimulator().value_or(nullptr);
  answer.outcome =
      sound::DesignSound(sound::RequestFromRecord(entered, thd_limit_percent), shelf, simulator);
  if (answer.outcome.record.Q1.empty()) {
    std::string what = "the sound method found no part: ";
    what += answer.outcome.reason_text;
    answer.status = Error{std::move(what)};
  }
  return answer;
}

std::string SoundDesignJson(const LineOrigin& origin, const sound::SoundOutcome& outcome) {
  Json json = Json::parse(
      DesignJson(origin, BatchDesign{.record = outcome.record, .centring_steps = 0, .status = {}}));
  json["method"] = "sound";
  Json series = Json::object();
  for (const auto& [label, name] : outcome.series) {
    series[label] = name;
  }
  json["series"] = std::move(series);
  Json report;
  report["met"] = outcome.met;
  report["reason"] = std::string(sound::ReasonKey(outcome.reason));
  report["reasonText"] = outcome.reason_text;
  report["THDlimitPercent"] = static_cast<float>(outcome.request.thd_limit_percent);
  report["simulated"] = outcome.simulated;
  report["simulations"] = outcome.simulations;
  if (outcome.simulated) {
    const simulate::Measurement& m = outcome.measurement;
    report["gain"] = static_cast<float>(m.response.midband_gain);
    report["fLow3dB"] = static_cast<float>(m.response.fLow3dB_Hz);
    report["THDpercent"] = static_cast<float>(m.waveform.thd_percent);
    report["VCEmin"] = static_cast<float>(m.corner_summary.vce_min_V);
    report["meetsRequest"] = VerdictJson(outcome.meets_request);
    report["agreesWithPanel"] = VerdictJson(outcome.agrees_with_panel);
  }
  json["sound"] = std::move(report);
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string SoundCsvHeader() {
  std::string header = CsvHeader();
  for (const std::string_view column : kSoundColumns) {
    header += ',';
    header += column;
  }
  return header;
}

std::string SoundDesignCsv(const LineOrigin& origin, const sound::SoundOutcome& outcome) {
  const simulate::Measurement& m = outcome.measurement;
  auto figure = [&](double value) {
    return outcome.simulated ? NumberText(static_cast<float>(value)) : std::string();
  };
  const std::string fields[] = {
      "sound",
      outcome.met ? "true" : "false",
      std::string(sound::ReasonKey(outcome.reason)),
      CsvField(outcome.reason_text),
      NumberText(static_cast<float>(outcome.request.thd_limit_percent)),
      std::to_string(outcome.simulations),
      figure(m.response.midband_gain),
      figure(m.response.fLow3dB_Hz),
      figure(m.waveform.thd_percent),
      figure(m.corner_summary.vce_min_V),
  };
  std::string row =
      DesignCsv(origin, BatchDesign{.record = outcome.record, .centring_steps = 0, .status = {}});
  for (const std::string& field : fields) {
    row += ',';
    row += field;
  }
  return row;
}

std::string SoundErrorCsv(const LineOrigin& origin, std::string_view error,
                          std::string_view input) {
  return ErrorCsv(origin, error, input) + std::string(std::size(kSoundColumns), ',');
}

}  // namespace vord::batch
