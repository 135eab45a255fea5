// An outcome as one JSON object on one line, as vord-batch writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "request/outcome.h"
#include "simulate/simulator.h"
#include "values/standard_value_table.h"

namespace vord::request {

// Where an input line came from: the file named on the command line (empty
// for standard input), the line's number in it, from 1, and the input's
// place among the inputs named on the command line, from 1 (0 when it does
// not matter: it names netlists, and is in no output line).
struct LineOrigin {
  std::string_view file{};
  std::int64_t line = 0;
  std::size_t input = 0;
};

// The outcome's object: a refusal's {"line", "error", "input"}, or the
// design's. A classic design: "line", the parameters, "Q1", the control
// codes, "centringSteps", every numeric field of the record (each the
// shortest number that reads back as the same single-precision value),
// "panelRE" (the emitter resistor the panel's RE line shows) and "panel",
// the value text of each panel label in UTF-8, then "method": "classic" and,
// when its simulation was asked for, "simulation"; "file" after "line" when
// the line came from a named file. A sound design: the same with "method":
// "sound", then "series" (the series of each part), "sound" (met, reason
// key and text, THDlimitPercent, whether and how often it was simulated,
// and the simulated gain, fLow3dB, THDpercent, VCEmin with both verdicts)
// and, when asked for, "simulation".
std::string OutcomeJson(const LineOrigin& origin, const Outcome& outcome);

// The "simulation" object as JSON text: VB, VE, VCEQ, ICQ, gain, Zin,
// fLow3dB, fHigh3dB, THDpercent, outPeakPos, outPeakNeg, VinFor1pctTHD,
// corners (VCEQmin, VCEQmax, ICQmin, ICQmax), agreesWithPanel and
// meetsRequest (each {"ok": ..., "reasons": [...]}); SI units, magnitudes
// for PNP; fLow3dB and fHigh3dB are 0 when the gain does not fall 3 dB
// within the sweep; VinFor1pctTHD is null when no input was found under
// 1 % THD, and "VinFor1pctTHDUnknown" after it says why. A failed or lost
// simulation gives {"error": "..."}; so does a missing simulator ("no
// simulator: " and why there is none).
std::string SimulationJson(const Outcome& outcome);

// {"line": n, "error": "...", "input": "..."}: `input` is the line as read,
// left out when it is empty (a line too long to hold); "file" as above.
std::string ErrorJson(const LineOrigin& origin, std::string_view error,
                      std::string_view input = {});

// The text the JSON gives a single-precision number: the shortest that reads
// back as the same value ("0.1", "12.0", "1e-07").
std::string NumberText(float value);

// The JSON line for the answer line `text` (line `line_number` of standard
// input) by the classic method, or nothing for a blank or comment line; with
// a simulator, the design simulated as --simulate does it (THD limit 10 %).
std::optional<std::string> AnswerJson(std::string_view text, std::int64_t line_number,
                                      values::TableShelf& shelf,
                                      simulate::Simulator* simulator = nullptr);

}  // namespace vord::request
