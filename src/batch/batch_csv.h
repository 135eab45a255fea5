// The batch tool's output as CSV (RFC 4180): a header line of column names,
// then one row per design or error, with the same fields and number texts as
// the JSON Lines output (the panel texts apart).
#pragma once

#include <string>
#include <string_view>

#include "batch/batch_design.h"
#include "batch/batch_json.h"

namespace vord::batch {

// "file,line,error,input,polarity,Q1,designCase,...,panelRE".
std::string CsvHeader();

// A finished design's row: "file" empty for standard input, "error" and
// "input" empty.
std::string DesignCsv(const LineOrigin& origin, const BatchDesign& design);

// `text` as one CSV field: quoted when it holds a separator or a quote, with
// quotes inside doubled; a control byte but the tab is written as \xHH (a
// unit separator as \x1F), so that no byte of an input splits a row.
std::string CsvField(std::string_view text);

// An error's row: "file", "line", "error" and "input"; the rest empty.
std::string ErrorCsv(const LineOrigin& origin, std::string_view error, std::string_view input = {});

}  // namespace vord::batch
