#pragma once

#include "design/design_record.h"
#include "values/standard_value_table.h"

namespace vord::design {

// Each centring step raises the collector current by this much.
inline constexpr double kCentringStepAmperes = 0.000001;

// One centring step: raises IC by 1 microampere, recomputes the operating
// point, signal figures and capacitor sizing, decides case 2 or 3 and rounds
// REq. Does nothing with a restart pending.
void CalculateQPoint(DesignRecord& record, values::TableShelf& shelf);

// Whether the centring ends after the step just run: VCEQ and ICQrC, each
// rounded half to even as a 16-bit integer, agree; or VCEQ is no longer above
// ICQrC (the rounded values passed each other and will never agree); or one
// more step would leave IC unchanged in single precision.
bool CentringDone(const DesignRecord& record);

}  // namespace vord::design
