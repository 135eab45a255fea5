#include "batch/batch_json.h"

#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "batch/record_fields.h"
#include "present/panel_lines.h"

namespace vord::batch {

namespace {

// Keys in insertion order; numbers held as singles, so each prints as the
// shortest text that reads back as the same single-precision value.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                  std::int64_t, std::uint64_t, float>;

std::string Dump(const Json& json) {
  // Replace invalid UTF-8 rather than throw: the input lines repeated in
  // errors and the panel texts pass through here.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json Start(const LineOrigin& origin) {
  Json json;
  json["line"] = origin.line;
  if (!origin.file.empty()) {
    json["file"] = std::string(origin.file);
  }
  return json;
}

}  // namespace

std::string DesignJson(const LineOrigin& origin, const BatchDesign& design,
                       std::string_view simulation) {
  const design::DesignRecord& r = design.record;
  Json json = Start(origin);
  json["polarity"] = r.polarity;
  json["Q1"] = r.Q1;
  json["designCase"] = static_cast<std::int64_t>(r.designCase);
  json["swamped"] = static_cast<std::int64_t>(r.swamped);
  json["pnp"] = static_cast<std::int64_t>(r.pnp);
  json["centringSteps"] = design.centring_steps;
  for (const RecordField& field : kNumericFields) {
    if (!IsControlCode(field.name)) {
      json[std::string(field.name)] = r.*(field.member);
    }
  }
  json["panelRE"] = present::EmitterShown(r);
  Json panel = Json::object();
  for (const auto& [label, text] : present::PanelValueTexts(r)) {
    panel[label] = text;
  }
  json["panel"] = std::move(panel);
  json["method"] = "classic";
  if (!simulation.empty()) {
    json["simulation"] = Json::parse(simulation, nullptr, false);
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

std::string NumberText(float value) {
  return Json(value).dump();
}

}  // namespace vord::batch
