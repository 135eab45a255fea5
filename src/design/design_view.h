// The finished design record as the typed view, and back: the one place the
// record's control codes are read as numbers outside the engine's own steps.
#pragma once

#include "record/amplifier_view.h"
#include "record/design_record.h"

namespace vord::design {

// The parameters a record holds once the form has taken them.
DesignParameters ParametersOf(const DesignRecord& record);

// A finished design of the classic method as the typed view: the emitter
// resistor the panel shows (RE, REq or REb by design case), RES when swamped,
// each part's series from the table its tolerance rounds from.
AmplifierView ViewOfDesign(const DesignRecord& record);

// The record the panel, the schematic and the record's field list read, of a
// design of any method: the parameters, the transistor, the predicted
// figures, the parts in the fields the design case puts them in, and the
// control codes from the typed ones. Every number is rounded to single
// precision once.
DesignRecord RecordOfView(const AmplifierView& view);

}  // namespace vord::design
