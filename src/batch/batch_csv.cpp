/*
 * Turns batch results into rows of comma-separated text: a header, a row for a finished design and
 * a row for a line that failed. All three keep one column order: the leading columns, the numeric
 * record fields whose names are not control codes, then the panel's emitter value. The header, the
 * design row and the column count each walk the field table with the same filter, so a change to
 * one must be made in the others. Rows come back without a line end, and nothing is kept between
 * calls.
 */
#include "batch/batch_csv.h"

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

// A control byte other than a tab, which no reader takes as the text it is
// (a line end, a NUL, a unit separator).
bool IsControl(char c) {
  // Bytes from 0x80 up do not count as control, so UTF-8 text passes through unchanged.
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
    // Tested before quoting, so a line feed becomes the four characters \x0A and the row stays on
    // one line.
    if (IsControl(c)) {
      const auto byte = static_cast<unsigned char>(c);
      escaped += "\\x";
      escaped += kHexDigits[byte >> 4U];
      escaped += kHexDigits[byte & 0xFU];
      continue;
    }
    // For example, a"b,c comes out as "a""b,c".
    quote = quote || c == kSeparator || c == '"';
    if (c == '"') escaped += '"';
    escaped += c;
  }
  return quote ? '"' + escaped + '"' : escaped;
}

// Adds separators only; text that may hold a comma or quote must go through Field first.
std::string Join(const std::vector<std::string>& fields) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += kSeparator;
    row += fields[i];
  }
  return row;
}

std::size_t ColumnCount() {
  // The extra one is the emitter column that closes every row.
  std::size_t count = std::size(kLeadingColumns) + 1;
  for (const RecordField& field : kNumericFields) {
    if (!IsControlCode(field.name)) ++count;
  }
  return count;
}

// Drops any fraction, so 1.0 is written as 1. The value must be finite and fit a long long, or the
// conversion is undefined.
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
  // These entries follow kLeadingColumns position by position; the two empty ones are error and
  // input, which only a failed line fills.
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
  // Starts with every column empty, so the row has as many separators as a design's and the
  // unfilled columns stay blank. The indexes below are positions in kLeadingColumns.
  std::vector<std::string> fields(ColumnCount());
  fields[0] = Field(origin.file);
  fields[1] = std::to_string(origin.line);
  fields[2] = Field(error);
  fields[3] = Field(input);
  return Join(fields);
}

}  // namespace vord::batch
