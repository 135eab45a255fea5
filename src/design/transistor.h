#pragma once

#include "record/design_record.h"

namespace vord::design {

// Picks the transistor for `polarity` and the supply magnitude `Vcc`: writes
// Q1, IC, beta and, for PNP, pnp. Does nothing with a restart pending.
void ChooseTransistor(DesignRecord& record);

}  // namespace vord::design
