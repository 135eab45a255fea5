#include "request/outcome_csv.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "present/panel_lines.h"
#include "record/record_fields.h"

namespace vord::request {

namespace {

constexpr char kSeparator = ',';

// The columns before the record's numbers, and the one after them.
constexpr std::string_view kLeadingColumns[] = {"file",     "line",         "error",      "input",
                                                "polarity", "Q1",           "designCase", "swamped",
                                                "pnp",      "centringSteps"};
constexpr std::string_view kPanelEmitterColumn = "panelRE";
constexpr std::string_view kSoundColumns[] = {
    "method", "met", "reason", "reasonText", "THDlimitPercent", "simulations", "gain", "fLow3dB",
    "THDpercent", "VCEmin", "stages",
    // The design across its part's spread, as sound.spread in the JSON.
    "spreadOk", "spreadCorners", "spreadVCEmin", "spreadVCEminCorner", "spreadTHDmax",
    "spreadTHDmaxCorner", "spreadGainMin", "spreadGainMinCorner", "spreadGainMax",
    "spreadGainMaxCorner", "spreadZinMin", "spreadZinMinCorner", "spreadReasons"};
constexpr std::string_view kRequestColumns[] = {"requestGain",  "requestRs",     "requestZin",
                                                "requestFHigh", "requestILimit", "requestPart"};
constexpr std::string_view kSimulationColumns[] = {
    "simVB",           "simVE",         "simVCEQ",        "simICQ",
    "simGain",         "simZin",        "simFLow3dB",     "simFHigh3dB",
    "simTHDpercent",   "simOutPeakPos", "simOutPeakNeg",  "simVinFor1pctTHD",
    "simVCEQmin",      "simVCEQmax",    "simICQmin",      "simICQmax",
    "agreesWithPanel", "meetsRequest",  "verdictReasons", "simulationError"};

// A control byte other than a tab, which no reader takes as the text it is
// (a line end, a NUL, a unit separator).
bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20U && c != '\t') || byte == 0x7FU;
}

// A field quoted when it holds a separator or a quote; quotes inside doubled,
// control bytes written as \xHH.
std::string Field(std::string_view text) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  std::string escaped;
  bool quote = false;
  for (const char c : text) {
    if (IsControl(c)) {
      const auto byte = static_cast<unsigned char>(c);
      escaped += "\\x";
      escaped += kHexDigits[byte >> 4U];
      escaped += kHexDigits[byte & 0xFU];
      continue;
    }
    quote = quote || c == kSeparator || c == '"';
    if (c == '"') escaped += '"';
    escaped += c;
  }
  return quote ? '"' + escaped + '"' : escaped;
}

// The input line as the JSON repeats it: bytes that are not UTF-8 replaced
// by U+FFFD, by the same JSON library's repair.
std::string RepairedUtf8(std::string_view input) {
  const nlohmann::json line = std::string(input);
  return nlohmann::json::parse(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
      .get<std::string>();
}

std::string Join(const std::vector<std::string>& fields) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += kSeparator;
    row += fields[i];
  }
  return row;
}

std::size_t ClassicColumnCount() {
  std::size_t count = std::size(kLeadingColumns) + 1;
  for (const design::RecordField& field : design::kNumericFields) {
    if (!design::IsControlCode(field.name)) ++count;
  }
  return count;
}

std::string Single(double value) {
  return NumberText(static_cast<float>(value));
}

// The spread's columns: whether it holds, how many corners were simulated,
// each worst figure with its corner, and the reasons ("; " between them);
// empty when the spread was not checked, the figures empty when no corner
// was measured.
constexpr std::size_t kSpreadColumnCount = 13;
static_assert(std::size(kSoundColumns) == 11 + kSpreadColumnCount);

void AppendSpread(const simulate::SpreadCheck& check, std::vector<std::string>& fields) {
  const std::size_t first = fields.size();
  fields.resize(first + kSpreadColumnCount);
  if (!check.checked) return;
  const std::vector<simulate::SpreadResult>& results = check.measurement.results;
  std::size_t i = first;
  fields[i++] = check.verdict.ok ? "true" : "false";
  fields[i++] = std::to_string(results.size());
  if (!results.empty()) {
    const std::pair<double, std::size_t> worst[] = {
        {results[check.lowest_vce].vce_min_V, check.lowest_vce},
        {results[check.highest_thd].thd_percent, check.highest_thd},
        {results[check.lowest_gain].gain, check.lowest_gain},
        {results[check.highest_gain].gain, check.highest_gain},
        {results[check.lowest_zin].Zin_ohm, check.lowest_zin}};
    for (const auto& [value, at] : worst) {
      fields[i++] = Single(value);
      fields[i++] = Field(results[at].label);
    }
  }
  std::string reasons;
  for (const std::string& reason : check.verdict.reasons) {
    if (!reasons.empty()) reasons += "; ";
    reasons += reason;
  }
  fields[first + kSpreadColumnCount - 1] = Field(reasons);
}

void AppendSound(const Outcome& outcome, std::vector<std::string>& fields) {
  if (!outcome.sound) {
    fields.resize(fields.size() + std::size(kSoundColumns));
    return;
  }
  const SoundSummary& sound = *outcome.sound;
  const simulate::Measurement& m = outcome.measurement;
  auto figure = [&](double value) { return sound.simulated ? Single(value) : std::string(); };
  const std::string values[] = {
      std::string(MethodName(outcome.method)),
      sound.met ? "true" : "false",
      Field(sound.reason_key),
      Field(sound.reason_text),
      Single(outcome.limits.thd_percent),
      std::to_string(sound.simulations),
      figure(m.response.midband_gain),
      figure(m.response.fLow3dB_Hz),
      figure(m.waveform.thd_percent),
      figure(m.corner_summary.vce_min_V),
      std::to_string(outcome.stages.empty() ? 1 : outcome.stages.size()),
  };
  fields.insert(fields.end(), std::begin(values), std::end(values));
  AppendSpread(sound.spread, fields);
}

// What the request asks beyond the six answers, the defaults stated as the
// JSON states them; empty where nothing is asked.
void AppendRequest(const Outcome& outcome, std::vector<std::string>& fields) {
  const Asked& asked = outcome.asked;
  const std::string values[] = {
      asked.gain > 0 ? Single(asked.gain) : "most", Single(asked.rs),
      asked.zin > 0 ? Single(asked.zin) : "",       Single(BandTopOf(asked, outcome.design.record)),
      asked.ilimit > 0 ? Single(asked.ilimit) : "", Field(asked.part),
  };
  fields.insert(fields.end(), std::begin(values), std::end(values));
}

void AppendSimulation(const Outcome& outcome, std::vector<std::string>& fields) {
  const std::size_t first = fields.size();
  fields.resize(first + std::size(kSimulationColumns));
  if (!outcome.simulation_asked) return;
  const std::string failure = !outcome.simulator_status
                                  ? "no simulator: " + outcome.simulator_status.error()
                                  : outcome.simulation_failure();
  if (!failure.empty()) {
    fields.back() = Field(failure);
    return;
  }
  const simulate::Measurement& m = outcome.measurement;
  const double figures[] = {m.op.VB,
                            m.op.VE,
                            m.op.VCEQ,
                            m.op.ICQ,
                            m.response.midband_gain,
                            m.response.Zin_ohm,
                            m.response.fLow3dB_Hz,
                            m.response.fHigh3dB_Hz,
                            m.waveform.thd_percent,
                            m.waveform.out_peak_pos_V,
                            m.waveform.out_peak_neg_V,
                            m.VinFor1pctTHD,
                            m.corner_summary.VCEQmin,
                            m.corner_summary.VCEQmax,
                            m.corner_summary.ICQmin,
                            m.corner_summary.ICQmax};
  std::size_t i = first;
  for (const double figure : figures) fields[i++] = Single(figure);
  // No input under 1 % THD was found: the field stays empty.
  if (!m.VinFor1pctTHD_unknown.empty()) fields[first + 11].clear();
  fields[i++] = outcome.agrees.ok ? "true" : "false";
  fields[i++] = outcome.meets.ok ? "true" : "false";
  std::string reasons;
  for (const simulate::Verdict* verdict : {&outcome.agrees, &outcome.meets}) {
    for (const std::string& reason : verdict->reasons) {
      if (!reasons.empty()) reasons += "; ";
      reasons += reason;
    }
  }
  fields[i] = Field(reasons);
}

// The classic columns: the control codes from the typed view, the numbers
// from the panel's record, field by field.
std::vector<std::string> ClassicFields(const LineOrigin& origin, const Outcome& outcome) {
  const design::DesignRecord& r = outcome.design.record;
  const design::AmplifierView& view = outcome.view;
  std::vector<std::string> fields = {Field(origin.file),
                                     std::to_string(origin.line),
                                     "",
                                     "",
                                     Field(r.polarity),
                                     Field(r.Q1),
                                     std::to_string(static_cast<int>(view.design_case)),
                                     view.swamped ? "1" : "0",
                                     view.pnp() ? "1" : "0",
                                     std::to_string(outcome.design.centring_steps)};
  for (const design::RecordField& field : design::kNumericFields) {
    if (!design::IsControlCode(field.name)) fields.push_back(NumberText(r.*(field.member)));
  }
  fields.push_back(NumberText(present::EmitterShown(r)));
  return fields;
}

}  // namespace

std::string CsvField(std::string_view text) {
  return Field(text);
}

std::string CsvHeader(const CsvColumns& columns) {
  std::vector<std::string> names(std::begin(kLeadingColumns), std::end(kLeadingColumns));
  for (const design::RecordField& field : design::kNumericFields) {
    if (!design::IsControlCode(field.name)) names.emplace_back(field.name);
  }
  names.emplace_back(kPanelEmitterColumn);
  if (columns.sound) names.insert(names.end(), std::begin(kSoundColumns), std::end(kSoundColumns));
  if (columns.request) {
    names.insert(names.end(), std::begin(kRequestColumns), std::end(kRequestColumns));
  }
  if (columns.simulation) {
    names.insert(names.end(), std::begin(kSimulationColumns), std::end(kSimulationColumns));
  }
  return Join(names);
}

std::string OutcomeCsv(const LineOrigin& origin, const Outcome& outcome,
                       const CsvColumns& columns) {
  if (!outcome.designed()) {
    return ErrorCsv(origin, outcome.design.status.error(), outcome.input, columns);
  }
  std::vector<std::string> fields = ClassicFields(origin, outcome);
  if (columns.sound) AppendSound(outcome, fields);
  if (columns.request) AppendRequest(outcome, fields);
  if (columns.simulation) AppendSimulation(outcome, fields);
  return Join(fields);
}

std::string ErrorCsv(const LineOrigin& origin, std::string_view error, std::string_view input,
                     const CsvColumns& columns) {
  std::size_t count = ClassicColumnCount();
  if (columns.sound) count += std::size(kSoundColumns);
  if (columns.request) count += std::size(kRequestColumns);
  if (columns.simulation) count += std::size(kSimulationColumns);
  std::vector<std::string> fields(count);
  fields[0] = Field(origin.file);
  fields[1] = std::to_string(origin.line);
  fields[2] = Field(error);
  fields[3] = Field(RepairedUtf8(input));
  return Join(fields);
}

}  // namespace vord::request
