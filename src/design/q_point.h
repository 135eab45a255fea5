#pragma once

#include "record/design_record.h"
#include "values/standard_value_table.h"

namespace vord::design {

// Each centring step raises the collector current by this much.
inline constexpr double kCentringStepAmperes = 0.000001;

// One centring step: raises IC by 1 microampere, recomputes the operating
// point, signal figures and capacitor sizing, decides case 2 or 3 and rounds
// REq. Does nothing with a restart pending.
void CalculateQPoint(DesignRecord& record, values::TableShelf& shelf);

// The centring step without its restart test and without rounding REq: what
// CalculateQPoint computes before it rounds. Nothing in a step reads REq, so
// a repetition of these followed by one RoundQPointEmitter leaves the record
// exactly as the same number of CalculateQPoint steps do.
void AdvanceQPoint(DesignRecord& record);

// Whether the centring ends after the step just run: VCEQ and ICQrC, each
// rounded half to even as a 16-bit integer, agree; or VCEQ is no longer above
// ICQrC (the rounded values passed each other and will never agree); or one
// more step would leave IC unchanged in single precision.
bool CentringDone(const DesignRecord& record);

}  // namespace vord::design
