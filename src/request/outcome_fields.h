// A request and an outcome as a list of fields, and back: what travels
// between processes. Each field is a whole string (the carrier frames it by
// its length), so no byte of an input line can break a message. Numbers
// travel as the shortest text that reads back as the same value.
//
// An outcome's fields hold what its JSON object, CSV row and verdict
// sentence show: the design, the sound method's summary, the simulation's
// figures and verdicts; not the waveforms and sweeps drawn on the report's
// plots.
#pragma once

#include <string>
#include <vector>

#include "base/expected.h"
#include "request/outcome.h"
#include "request/request.h"

namespace vord::request {

using Fields = std::vector<std::string>;

Fields RequestToFields(const Request& request);
// The request, or why the fields hold none (a field missing or unreadable).
Expected<Request> RequestFromFields(const Fields& fields);

Fields OutcomeToFields(const Outcome& outcome);
// The outcome, or why the fields hold none.
Expected<Outcome> OutcomeFromFields(const Fields& fields);

}  // namespace vord::request
