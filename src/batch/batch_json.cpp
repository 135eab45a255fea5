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

// Control codes are whole numbers held as singles; they print as integers.
bool IsControlCode(std::string_view name) {
  return name == "designCase" || name == "swamped" || name == "pnp";
}

std::string Dump(const Json& json) {
  // Replace invalid UTF-8 rather than throw: answers are never echoed, but
  // the panel texts pass through here.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string DesignJson(std::int64_t line_number, const BatchDesign& design) {
  const design::DesignRecord& r = design.record;
  Json json;
  json["line"] = line_number;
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
  Json panel = Json::object();
  for (const auto& [label, text] : present::PanelValueTexts(r)) {
    panel[label] = text;
  }
  json["panel"] = std::move(panel);
  return Dump(json);
}

std::string ErrorJson(std::int64_t line_number, std::string_view error) {
  Json json;
  json["line"] = line_number;
  json["error"] = std::string(error);
  return Dump(json);
}

}  // namespace vord::batch
