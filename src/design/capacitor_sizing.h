// The sizes of the three capacitors, shared by the bias network and every
// centring step.
#pragma once

#include "record/design_record.h"

namespace vord::design {

// fc = fLow x 0.1, RCRL = RCcalc + RL, C2calc = 0.159 / (fc x RCRL),
// C1calc = 0.159 / (fc x Zin), RthBeta = Rth / beta,
// C3calc = 0.159 / (fc x RthBeta): each reactance equals the resistance it
// works against at a tenth of the lowest frequency.
void SizeCapacitors(DesignRecord& record);

}  // namespace vord::design
