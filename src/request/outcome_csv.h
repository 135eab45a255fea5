// An outcome as a CSV row (RFC 4180): a header line of column names, then
// one row per design or refusal, with the same fields and number texts as the
// JSON object (the panel texts apart).
#pragma once

#include <string>
#include <string_view>

#include "request/outcome.h"
#include "request/outcome_json.h"

namespace vord::request {

// Which columns a run's rows have: the classic ones always; the sound
// method's after them; the simulation's last when it is asked for.
struct CsvColumns {
  bool sound = false;
  bool request = false;  // what the request asks beyond the six answers
  bool simulation = false;
};

// "file,line,error,input,polarity,Q1,designCase,...,panelRE", then with
// `columns.sound` "method", "met", "reason", "reasonText",
// "THDlimitPercent", "simulations", "gain", "fLow3dB", "THDpercent",
// "VCEmin", "stages" (1, or 2 for a design of two stages), then the spread as
// sound.spread gives it (empty when not checked): "spreadOk", "spreadCorners" (how
// many were simulated), "spreadVCEmin", "spreadTHDmax", "spreadGainMin",
// "spreadGainMax", "spreadZinMin" (each followed by its corner, "spreadVCEminCorner"
// ...) and "spreadReasons" ("; " between them); with `columns.request` "requestGain" (a
// number or "most"), "requestRs" (0 for an ideal source), "requestZin", "requestFHigh" (ten times
// fLow unless asked), "requestILimit" and "requestPart" (empty where not asked), and with
// `columns.simulation` "simVB", "simVE", "simVCEQ", "simICQ", "simGain", "simZin", "simFLow3dB",
// "simFHigh3dB", "simTHDpercent", "simOutPeakPos", "simOutPeakNeg", "simVinFor1pctTHD",
// "simVCEQmin", "simVCEQmax", "simICQmin", "simICQmax", "agreesWithPanel",
// "meetsRequest", "verdictReasons" (every failed test, "; " between them)
// and "simulationError".
std::string CsvHeader(const CsvColumns& columns = {});

// The outcome's row: a design's, or a refusal's ("error" and "input", the
// rest empty). "file" is empty for standard input.
std::string OutcomeCsv(const LineOrigin& origin, const Outcome& outcome,
                       const CsvColumns& columns = {});

// `text` as one CSV field: quoted when it holds a separator or a quote, with
// quotes inside doubled; a control byte but the tab is written as \xHH (a
// unit separator as \x1F), so that no byte of an input splits a row.
std::string CsvField(std::string_view text);

// A refusal's row: "file", "line", "error" and "input"; the rest empty.
std::string ErrorCsv(const LineOrigin& origin, std::string_view error, std::string_view input = {},
                     const CsvColumns& columns = {});

}  // namespace vord::request
