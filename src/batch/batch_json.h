// The batch tool's output: one JSON object per design, on one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "batch/batch_design.h"

namespace vord::batch {

// Where an input line came from: the file named on the command line (empty
// for standard input), the line's number in it, from 1, and the input's
// place among the inputs named on the command line, from 1 (0 when it does
// not matter: it names netlists, and is in no output line).
struct LineOrigin {
  std::string_view file{};
  std::int64_t line = 0;
  std::size_t input = 0;
};

// A finished design: "line", the parameters, "Q1", the control codes,
// "centringSteps", every numeric field of the record (each the shortest
// number that reads back as the same single-precision value), "panelRE" (the
// emitter resistor the panel's RE line shows) and "panel", the value text of
// each panel label in UTF-8, then "method": "classic" and, when
// `simulation` is not empty (a JSON object's text), "simulation"; "file"
// after "line" when the line came from a named file.
std::string DesignJson(const LineOrigin& origin, const BatchDesign& design,
                       std::string_view simulation = {});

// {"line": n, "error": "...", "input": "..."}: `input` is the line as read,
// left out when it is empty (a line too long to hold); "file" as above.
std::string ErrorJson(const LineOrigin& origin, std::string_view error,
                      std::string_view input = {});

// The text the JSON gives a single-precision number: the shortest that reads
// back as the same value ("0.1", "12.0", "1e-07").
std::string NumberText(float value);

}  // namespace vord::batch
