// One design of the batch tool: the six answers taken the way the form takes
// them, then the engine run the way the main loop runs it, without a screen.
#pragma once

#include <string>

#include "base/expected.h"
#include "batch/batch_line.h"
#include "record/design_record.h"
#include "values/standard_value_table.h"

namespace vord::batch {

struct BatchDesign {
  design::DesignRecord record;
  int centring_steps = 0;  // CalculateQPoint steps run
  // Success for a finished design; otherwise the rule's message of the first
  // rejected answer (without its leading blank), the swamp-failure notice, or
  // why a table could not give a value.
  Status status;
  // The design stopped at a table: it failed its check, or a value needed lies
  // beyond it (the error names the part, the value and the table's range).
  bool table_failure = false;
};

// The six parameters (and the transistor) from the answers, checked by the
// form's rules; the error is the first rejected answer's message.
Status EnterAnswers(const Answers& answers, design::DesignRecord& record);

// S and Q mean nothing here: they are taken as any other text.
BatchDesign DesignFromAnswers(const Answers& answers, values::TableShelf& shelf);

}  // namespace vord::batch
