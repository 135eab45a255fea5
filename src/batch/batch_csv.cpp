#include "batch/batch_csv.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "batch/record_fields.h"
#include "present/panel_lines.h"

namespace vord::batch {

namespace {

constexpr char kSeparator = ',';

// The columns before the record's numbers, and the one after them.
constexpr std::string_view kLeadingColumns[] = {"file",     "line",         "error",      "input",
                                                "polarity", "Q1",           "designCase", "swamped",
                                                "pnp",      "centringSteps"};
constexpr std::string_view kPanelEmitterColumn = "panelRE";

// A field quoted when it holds a separator, a quote or a line end; quotes
// inside doubled.
std::string Field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// The input line as the JSON repeats it: bytes that are not UTF-8 replaced by
// U+FFFD by the same JSON library's repair, and ESC written \u001b as the
// JSON writes it, so that a terminal showing the CSV takes no sequence from it.
std::string InputText(std::string_view input) {
  const nlohmann::json line = std::string(input);
  const std::string repaired =
      nlohmann::json::parse(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
          .get<std::string>();
  std::string text;
  for (const char c : repaired) {
    if (c == '\x1b') {
      text += "\\u001b";
    } else {
      text += c;
    }
  }
  return text;
}

std::string Join(const std::vector<std::string>& fields) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += kSeparator;
    row += fields[i];
  }
  return row;
}

std::size_t ColumnCount() {
  std::size_t count = std::size(kLeadingColumns) + 1;
  for (const RecordField& field : kNumericFields) {
    if (!IsControlCode(field.name)) ++count;
  }
  return count;
}

std::string WholeNumber(float value) {
  return std::to_string(static_cast<long long>(value));
}

}  // namespace

std::string CsvField(std::string_view text) {
  return Field(text);
}

std::string CsvHeader() {
  std::vector<std::string> names(std::begin(kLeadingColumns), std::end(kLeadingColumns));
  for (const RecordField& field : kNumericFields) {
    if (!IsControlCode(field.name)) names.emplace_back(field.name);
  }
  names.emplace_back(kPanelEmitterColumn);
  return Join(names);
}

std::string DesignCsv(const LineOrigin& origin, const BatchDesign& design) {
  const design::DesignRecord& r = design.record;
  std::vector<std::string> fields = {Field(origin.file),
                                     std::to_string(origin.line),
                                     "",
                                     "",
                                     Field(r.polarity),
                                     Field(r.Q1),
                                     WholeNumber(r.designCase),
                                     WholeNumber(r.swamped),
                                     WholeNumber(r.pnp),
                                     std::to_string(design.centring_steps)};
  for (const RecordField& field : kNumericFields) {
    if (!IsControlCode(field.name)) fields.push_back(NumberText(r.*(field.member)));
  }
  fields.push_back(NumberText(present::EmitterShown(r)));
  return Join(fields);
}

std::string ErrorCsv(const LineOrigin& origin, std::string_view error, std::string_view input) {
  std::vector<std::string> fields(ColumnCount());
  fields[0] = Field(origin.file);
  fields[1] = std::to_string(origin.line);
  fields[2] = Field(error);
  fields[3] = Field(InputText(input));
  return Join(fields);
}

}  // namespace vord::batch
