// What `vord-batch --verdict` says of one request: the classic design
// simulated as built and the sound method's design of the same request, in
// a few lines for the screen of vord and vord-window (beside the PC screen,
// never on it) and a few words for the summary they write at the end. One
// JSON object a line: {"aside": [{"text": "...", "tone": "bad"}, ...],
// "summary": "..."}, or {"error": "..."} for an answer line refused.
#pragma once

#include <string>

#include "base/expected.h"
#include "request/outcome.h"
#include "simulate/simulator.h"
#include "values/standard_value_table.h"

namespace vord::batch {

// The verdict's lines and words of a classic outcome and a sound outcome of
// the same request, simulated (the sound one by its method).
struct VerdictText {
  struct Line {
    std::string text;
    std::string tone;  // "heading", "good", "bad" or "plain"
  };
  std::vector<Line> aside;
  std::string summary;
};

VerdictText DescribeVerdict(const request::Outcome& classic, const request::Outcome& sound);

// The JSON object of `text`.
std::string VerdictJson(const VerdictText& text);

// {"error": `error`}.
std::string VerdictError(const std::string& error);

// The verdict of the answer line `answers` (as read, in `input`): both
// designs made and simulated with `simulator` (or its absence, said once in
// the lines). A refused line gives {"error": "..."}.
std::string VerdictLine(const request::Answers& answers, const std::string& input,
                        values::TableShelf& shelf, const Expected<simulate::Simulator*>& simulator);

}  // namespace vord::batch
