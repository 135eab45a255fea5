// The batch tool's output: one JSON object per design, on one line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "batch/batch_design.h"

namespace vord::batch {

// A finished design: "line", the parameters, "Q1", the control codes,
// "centringSteps", every numeric field of the record (each the shortest
// number that reads back as the same single-precision value) and "panel",
// the value text of each panel label in UTF-8.
std::string DesignJson(std::int64_t line_number, const BatchDesign& design);

// {"line": n, "error": "..."}.
std::string ErrorJson(std::int64_t line_number, std::string_view error);

}  // namespace vord::batch
