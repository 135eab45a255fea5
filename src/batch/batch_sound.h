// One design of the batch tool by the sound method: the answers checked as
// the form checks them, designed and proven by simulation.
#pragma once

#include <string>

#include "base/expected.h"
#include "batch/batch_json.h"
#include "batch/batch_line.h"
#include "sound/sound_method.h"
#include "values/standard_value_table.h"

namespace vord::batch {

struct SoundAnswer {
  // Success when `outcome` holds a design; otherwise the first rejected
  // answer's message, or why no part could be designed.
  Status status;
  sound::SoundOutcome outcome;
};

// The answers designed by the sound method, simulated in this process.
SoundAnswer SoundFromAnswers(const Answers& answers, values::TableShelf& shelf,
                             double thd_limit_percent);

// The design's JSON object as for the classic method, with "method": "sound",
// "series" (the series of each part) and "sound": met, reason (its key and
// its text), THDlimitPercent, whether and how often it was simulated, and
// the simulated gain, fLow3dB, THDpercent, VCEmin with both verdicts.
std::string SoundDesignJson(const LineOrigin& origin, const sound::SoundOutcome& outcome);

// CSV with the sound method: the classic columns, then "method", "met",
// "reason", "reasonText", "THDlimitPercent", "simulations", "gain",
// "fLow3dB", "THDpercent" and "VCEmin".
std::string SoundCsvHeader();
std::string SoundDesignCsv(const LineOrigin& origin, const sound::SoundOutcome& outcome);
// An error's row, the sound columns empty.
std::string SoundErrorCsv(const LineOrigin& origin, std::string_view error, std::string_view input);

}  // namespace vord::batch
