/*
 * Builds the JSON text of an outcome, a refusal or a simulation. Small builders return one part
 * each, OutcomeJson joins them and Dump makes the text; keys print in the order they are first
 * assigned, so moving an assignment changes the output. The builders read a finished outcome and
 * run nothing themselves. AnswerJson is the way in for a single line of input: it parses, designs,
 * simulates if it was given a simulator, and then prints through the same functions.
 */
#include "request/outcome_json.h"

#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "present/panel_lines.h"
#include "record/record_fields.h"

namespace vord::request {

namespace {

// Keys in insertion order; numbers held as singles, so each prints as the
// shortest text that reads back as the same single-precision value.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                  std::int64_t, std::uint64_t, float>;

// An indent of -1 puts everything on one line, and line breaks inside strings are escaped, so a
// result is a single line. The false leaves characters beyond ASCII unescaped.
std::string Dump(const Json& json) {
  // Replace invalid UTF-8 rather than throw: the input lines repeated in
  // errors and the panel texts pass through here.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Drops the digits beyond single precision before a value is stored, so the double 0.1 prints as
// 0.1. The library prints a value that is not finite as null.
float Single(double value) {
  return static_cast<float>(value);
}

// The line number is always there; for standard input, whose name is empty, the "file" key is left
// out.
Json Start(const LineOrigin& origin) {
  Json json;
  json["line"] = origin.line;
  if (!origin.file.empty()) {
    json["file"] = std::string(origin.file);
  }
  return json;
}

Json VerdictJson(const simulate::Verdict& verdict) {
  Json json;
  json["ok"] = verdict.ok;
  // Made an array before the loop, as a verdict without reasons would otherwise print null instead
  // of [].
  json["reasons"] = Json::array();
  for (const std::string& reason : verdict.reasons) {
    json["reasons"].push_back(reason);
  }
  return json;
}

Json ErrorObject(const std::string& error) {
  Json json;
  json["error"] = error;
  return json;
}

Json SimulationObject(const Outcome& outcome) {
  // The simulator's own failure is tested first, then the measurement's. Either one gives an
  // object with "error" alone, so figures that were never measured are not shown.
  if (!outcome.simulator_status) {
    return ErrorObject("no simulator: " + outcome.simulator_status.error());
  }
  const simulate::Measurement& m = outcome.measurement;
  if (!m.status) return ErrorObject(m.status.error());
  Json json;
  json["VB"] = Single(m.op.VB);
  json["VE"] = Single(m.op.VE);
  json["VCEQ"] = Single(m.op.VCEQ);
  json["ICQ"] = Single(m.op.ICQ);
  json["gain"] = Single(m.response.midband_gain);
  json["Zin"] = Single(m.response.Zin_ohm);
  json["fLow3dB"] = Single(m.response.fLow3dB_Hz);
  json["fHigh3dB"] = Single(m.response.fHigh3dB_Hz);
  json["THDpercent"] = Single(m.waveform.thd_percent);
  json["outPeakPos"] = Single(m.waveform.out_peak_pos_V);
  json["outPeakNeg"] = Single(m.waveform.out_peak_neg_V);
  // The key is present in both cases: a number when the text is empty, otherwise null with the
  // text under a second key.
  if (m.VinFor1pctTHD_unknown.empty()) {
    json["VinFor1pctTHD"] = Single(m.VinFor1pctTHD);
  } else {
    json["VinFor1pctTHD"] = nullptr;
    json["VinFor1pctTHDUnknown"] = m.VinFor1pctTHD_unknown;
  }
  Json corners;
  corners["VCEQmin"] = Single(m.corner_summary.VCEQmin);
  corners["VCEQmax"] = Single(m.corner_summary.VCEQmax);
  corners["ICQmin"] = Single(m.corner_summary.ICQmin);
  corners["ICQmax"] = Single(m.corner_summary.ICQmax);
  json["corners"] = std::move(corners);
  json["agreesWithPanel"] = VerdictJson(outcome.agrees);
  json["meetsRequest"] = VerdictJson(outcome.meets);
  return json;
}

// What the request asks beyond the six answers, the defaults stated: the
// most gain, an ideal source (0 ohm), the band's top at ten times the
// lowest frequency; null where nothing is asked.
Json RequestObject(const Outcome& outcome) {
  const Asked& asked = outcome.asked;
  Json json;
  // A gain of 0 or less means that none was asked for; the input impedance and the current limit
  // below follow the same rule.
  if (asked.gain > 0) {
    json["gain"] = Single(asked.gain);
  } else {
    json["gain"] = "most";
  }
  json["rs"] = Single(asked.rs);
  // Both branches are wrapped in Json because the two sides of the conditional need one type.
  json["zin"] = asked.zin > 0 ? Json(Single(asked.zin)) : Json(nullptr);
  json["fhigh"] = Single(BandTopOf(asked, outcome.design.record));
  json["ilimit"] = asked.ilimit > 0 ? Json(Single(asked.ilimit)) : Json(nullptr);
  json["part"] = asked.part.empty() ? Json(nullptr) : Json(asked.part);
  return json;
}

// The part's spread as simulated: each corner with its figures, the worst
// VCE, THD and gain with their corners, and the verdict there.
Json SpreadJson(const simulate::SpreadCheck& check) {
  Json json;
  json["ok"] = check.verdict.ok;
  json["reasons"] = VerdictJson(check.verdict)["reasons"];
  const std::vector<simulate::SpreadResult>& results = check.measurement.results;
  json["corners"] = Json::array();
  for (const simulate::SpreadResult& r : results) {
    Json corner;
    corner["corner"] = r.label;
    corner["VCEQ"] = Single(r.VCEQ);
    corner["ICQ"] = Single(r.ICQ);
    corner["VCEmin"] = Single(r.vce_min_V);
    corner["THDpercent"] = Single(r.thd_percent);
    corner["gain"] = Single(r.gain);
    corner["Zin"] = Single(r.Zin_ohm);
    // A chain's corner: every stage's own operating point and least VCE.
    if (!r.stages.empty()) {
      corner["stages"] = Json::array();
      for (const simulate::StageSpreadResult& stage : r.stages) {
        Json figures;
        figures["VCEQ"] = Single(stage.VCEQ);
        figures["ICQ"] = Single(stage.ICQ);
        figures["VCEmin"] = Single(stage.vce_min_V);
        corner["stages"].push_back(std::move(figures));
      }
    }
    json["corners"].push_back(std::move(corner));
  }
  // Without results the indexes of the worst corners point at nothing, so the object ends here
  // with an empty "corners" and none of the keys below.
  if (results.empty()) return json;
  // Does not check `at`, which must be less than the number of results.
  auto worst = [&](const char* key, double value, std::size_t at) {
    Json w;
    w["value"] = Single(value);
    w["corner"] = results[at].label;
    json[key] = std::move(w);
  };
  worst("VCEmin", results[check.lowest_vce].vce_min_V, check.lowest_vce);
  worst("THDmax", results[check.highest_thd].thd_percent, check.highest_thd);
  worst("gainMin", results[check.lowest_gain].gain, check.lowest_gain);
  worst("gainMax", results[check.highest_gain].gain, check.highest_gain);
  worst("ZinMin", results[check.lowest_zin].Zin_ohm, check.lowest_zin);
  return json;
}

// Every stage of a design of more than one: its kind, part, every value
// with its series (a part not fitted left out), the predicted operating
// point and, once simulated, the simulated one and its corners.
Json StagesArray(const Outcome& outcome) {
  Json stages = Json::array();
  for (std::size_t k = 0; k < outcome.stages.size(); ++k) {
    const sound::SoundStage& stage = outcome.stages[k];
    const design::AmplifierView& v = stage.view;
    Json json;
    json["stage"] = static_cast<std::int64_t>(k + 1);
    json["kind"] =
        stage.kind == simulate::StageKind::kEmitterFollower ? "emitterFollower" : "commonEmitter";
    json["Q"] = v.transistor;
    // An object from the start, so that a stage with no fitted part prints {} and not null.
    Json values = Json::object();
    // Pointers into the stage's view, so no part is copied. The emitter resistor changes its key
    // with the design: "REb" when swamped, otherwise "RE".
    const std::pair<const char*, const design::StockedPart*> parts[] = {
        {"R1", &v.R1},   {"R2", &v.R2}, {"RC", &v.RC}, {v.swamped ? "REb" : "RE", &v.RE},
        {"RES", &v.RES}, {"C1", &v.C1}, {"C2", &v.C2}, {"C3", &v.C3}};
    for (const auto& [label, part] : parts) {
      // A value of 0 or less marks a part that is not fitted: with RC at 0 the stage has no "RC"
      // key.
      if (part->value <= 0) continue;
      Json value;
      value["value"] = Single(part->value);
      value["series"] = part->series;
      values[label] = std::move(value);
    }
    json["values"] = std::move(values);
    const design::PredictedFigures& p = v.predicted;
    Json predicted;
    predicted["VB"] = Single(p.VB);
    predicted["VE"] = Single(p.VE);
    predicted["VCEQ"] = Single(p.VCEQ);
    predicted["ICQ"] = Single(p.ICQ);
    predicted["gain"] = Single(p.AV);
    predicted["Zin"] = Single(p.Zin);
    predicted["Vin"] = Single(v.Vin);
    predicted["Vout"] = Single(p.Vout);
    predicted["load"] = Single(v.RL);
    json["predicted"] = std::move(predicted);
    // Both tests are needed: there can be fewer measured stages than designed ones, and a failed
    // measurement leaves figures that must not be shown.
    if (k < outcome.chain_measurement.stages.size() && outcome.measurement.status.ok()) {
      const simulate::StageMeasurement& m = outcome.chain_measurement.stages[k];
      Json simulated;
      simulated["VB"] = Single(m.op.VB);
      simulated["VE"] = Single(m.op.VE);
      simulated["VCEQ"] = Single(m.op.VCEQ);
      simulated["ICQ"] = Single(m.op.ICQ);
      simulated["VCEmin"] = Single(m.corner_summary.vce_min_V);
      simulated["VCEQmin"] = Single(m.corner_summary.VCEQmin);
      simulated["VCEQmax"] = Single(m.corner_summary.VCEQmax);
      simulated["ICQmin"] = Single(m.corner_summary.ICQmin);
      simulated["ICQmax"] = Single(m.corner_summary.ICQmax);
      json["simulated"] = std::move(simulated);
    }
    if (stage.spread.checked) json["spread"] = SpreadJson(stage.spread);
    stages.push_back(std::move(json));
  }
  return stages;
}

// Needs an outcome with a sound summary, which the caller checks; the optional is read here
// without a test.
Json SoundObject(const Outcome& outcome) {
  const SoundSummary& sound = *outcome.sound;
  Json report;
  report["met"] = sound.met;
  report["reason"] = sound.reason_key;
  report["reasonText"] = sound.reason_text;
  report["THDlimitPercent"] = Single(outcome.limits.thd_percent);
  report["simulated"] = sound.simulated;
  report["simulations"] = sound.simulations;
  // Without a simulation these keys are left out, since the measurement would hold no figures of
  // this design.
  if (sound.simulated) {
    const simulate::Measurement& m = outcome.measurement;
    report["gain"] = Single(m.response.midband_gain);
    // Also keeps the division below from a zero target. The sign shows the direction: a gain of 95
    // for a target of 100 gives 100 * (0.95 - 1) = -5.
    if (outcome.asked.gain > 0) {
      // How close the simulated gain came to the target.
      report["gainFromTargetPercent"] =
          Single(100 * (m.response.midband_gain / outcome.asked.gain - 1));
    }
    report["fLow3dB"] = Single(m.response.fLow3dB_Hz);
    report["THDpercent"] = Single(m.waveform.thd_percent);
    report["VCEmin"] = Single(m.corner_summary.vce_min_V);
    report["meetsRequest"] = VerdictJson(outcome.meets);
    report["agreesWithPanel"] = VerdictJson(outcome.agrees);
  }
  if (sound.spread.checked) report["spread"] = SpreadJson(sound.spread);
  if (!outcome.stages.empty()) report["stages"] = StagesArray(outcome);
  return report;
}

// The design's object: the control codes from the typed view, the numbers
// from the panel's record, field by field.
Json DesignObject(const LineOrigin& origin, const Outcome& outcome) {
  const design::DesignRecord& r = outcome.design.record;
  const design::AmplifierView& view = outcome.view;
  Json json = Start(origin);
  json["polarity"] = r.polarity;
  json["Q1"] = r.Q1;
  json["designCase"] = static_cast<std::int64_t>(view.design_case);
  // Written as the numbers 0 and 1, not as true and false, like the other control codes.
  json["swamped"] = std::int64_t{view.swamped ? 1 : 0};
  json["pnp"] = std::int64_t{view.pnp() ? 1 : 0};
  json["centringSteps"] = outcome.design.centring_steps;
  for (const design::RecordField& field : design::kNumericFields) {
    // Skipped because the codes are already written above as integers; the record holds them as
    // floating-point numbers.
    if (!design::IsControlCode(field.name)) {
      json[std::string(field.name)] = r.*(field.member);
    }
  }
  json["panelRE"] = present::EmitterShown(r);
  Json panel = Json::object();
  for (const auto& [label, text] : present::PanelValueTexts(r)) {
    panel[label] = text;
  }
  json["panel"] = std::move(panel);
  // Stands unless OutcomeJson replaces it. Assigning to an existing key keeps its place, so
  // "method" comes after "panel" for every method.
  json["method"] = "classic";
  return json;
}

}  // namespace

// Does not look at whether a simulation was asked for; that is left to the caller.
std::string SimulationJson(const Outcome& outcome) {
  return Dump(SimulationObject(outcome));
}

std::string OutcomeJson(const LineOrigin& origin, const Outcome& outcome) {
  // A refusal has no design to show, so it leaves before the builders that read the record and the
  // view.
  if (!outcome.designed()) {
    return ErrorJson(origin, outcome.design.status.error(), outcome.input);
  }
  Json json = DesignObject(origin, outcome);
  // The classic method states the request only when fields ask more.
  if (outcome.sound || outcome.asked.any()) json["request"] = RequestObject(outcome);
  if (outcome.sound) {
    json["method"] = std::string(MethodName(outcome.method));
    Json series = Json::object();
    for (const auto& [label, name] : outcome.sound->series) {
      series[label] = name;
    }
    json["series"] = std::move(series);
    json["sound"] = SoundObject(outcome);
  }
  // A failed simulation puts its error inside this object, and the design before it is printed all
  // the same.
  if (outcome.simulation_asked) {
    json["simulation"] = SimulationObject(outcome);
  }
  return Dump(json);
}

std::string ErrorJson(const LineOrigin& origin, std::string_view error, std::string_view input) {
  Json json = Start(origin);
  json["error"] = std::string(error);
  if (!input.empty()) {
    json["input"] = std::string(input);
  }
  return Dump(json);
}

// Uses the same Json type as the objects, so that a number has one text everywhere: 5 gives "5.0"
// and 0.1 gives "0.1".
std::string NumberText(float value) {
  return Json(value).dump();
}

std::optional<std::string> AnswerJson(std::string_view text, std::int64_t line_number,
                                      values::TableShelf& shelf, simulate::Simulator* simulator) {
  const ParsedLine line = ParseAnswerLine(text);
  const LineOrigin origin{.file = {}, .line = line_number};
  std::string_view input = text;
  // A line from a file with CRLF endings keeps its carriage return; it is dropped so that "input"
  // does not repeat it.
  if (!input.empty() && input.back() == '\r') input.remove_suffix(1);
  switch (line.kind) {
    case LineKind::kSkipped:
      // A skipped line gets no answer at all, unlike a malformed one, which gets an error object.
      return std::nullopt;
    case LineKind::kMalformed:
      return ErrorJson(origin, line.error, input);
    case LineKind::kAnswers:
      break;
  }
  const Method method = Method::kClassic;
  Expected<Request> request =
      TakeAnswers(line.answers, method, DefaultThdLimit(method), line.fields);
  // A line that parses can still be refused when its answers are taken; the refusal has the same
  // form as that of a malformed line.
  if (!request) return ErrorJson(origin, request.error(), input);
  // Kept with the request so that a refusal by the design step can repeat the line too.
  request->input = std::string(input);
  // The design runs without a simulator. One that was given is used afterwards, and only on a
  // finished design.
  Outcome outcome = DesignRequest(*request, shelf, nullptr);
  if (simulator != nullptr && outcome.designed()) {
    SimulateOutcome(outcome, simulator);
  }
  return OutcomeJson(origin, outcome);
}

}  // namespace vord::request
