// The DC operating point of the divider-biased stage, from the model card.
#pragma once

#include "sound/transistor_model.h"

namespace vord::sound {

// The resistors that set the operating point, in ohms.
struct BiasNetwork {
  double R1 = 0;   // supply to base
  double R2 = 0;   // base to common
  double RC = 0;   // supply to collector
  double RES = 0;  // emitter, unbypassed
  double REb = 0;  // emitter, bypassed
};

// Magnitudes for either polarity.
struct BiasPoint {
  double IC = 0;   // A
  double IB = 0;   // A
  double VB = 0;   // V, base to common
  double VE = 0;   // V, emitter to common
  double VCE = 0;  // V
};

// The internal junction voltage at which the model carries `IC` at `vce`.
double JunctionVoltageFor(const TransistorModel& model, double IC, double vce);

// The operating point on supply `Vcc` with the base current of the model
// multiplied by `base_current_factor` (1 for the model itself, more for a
// part of lower gain).
BiasPoint SolveBias(const TransistorModel& model, double base_current_factor,
                    const BiasNetwork& network, double Vcc);

}  // namespace vord::sound
