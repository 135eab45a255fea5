// The workbench's simulated designs: both methods for one answer line, as
// vord-batch writes them, from the same code (ngspice through the same
// simulator interface). Kept apart from workbench_api.h so that the page's
// first module holds no simulator.
#pragma once

#include <string>
#include <string_view>

#include "values/standard_value_table.h"

namespace vord::workbench {

// vord-batch --simulate's JSON line for `line`: the classic design with its
// "simulation" object (the verdicts at the THD limit of 10 %), or the error.
std::string SimulatedClassicJson(std::string_view line, values::TableShelf& shelf);

// vord-batch --method sound's JSON line for `line` (THD limit 1 %), or the
// error.
std::string SoundJson(std::string_view line, values::TableShelf& shelf);

}  // namespace vord::workbench
