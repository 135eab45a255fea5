// The netlist of an amplifier as built: plain SPICE3 text that ngspice and
// LTspice open unchanged. Numbers in exponent form, the model card inline.
//
// Nodes: vcc, in, b, c, e, out, and m between RES and REB when swamped
// (then e is the emitter, RES runs e-m and REB with C3 runs m-0). Sources
// VCC (supply, positive node vcc for NPN; for PNP the supply is -Vcc) and
// VIN (ideal sine at the input, amplitude Vin x sqrt(2)).
#pragma once

#include <string>

#include "simulate/amplifier.h"
#include "simulate/transistor_models.h"

namespace vord::simulate {

struct NetlistOptions {
  ModelVariant variant = ModelVariant::kTypical;
  // The analysis lines (".op", ".ac", ".tran") and ".end" appended; without
  // them the text ends after the circuit and ".end", for loading into the
  // simulator, which runs its own analyses.
  bool analyses = true;
  double signal_frequency_Hz = 0;  // the transient's sine; 0: ten times fLow
};

// Complete deck: title line, circuit, model card, analyses (optional), .end.
// A part without a model gives a deck that names the model but has no card,
// which the simulator reports as an unknown model.
std::string AmplifierNetlist(const Amplifier& amplifier, const NetlistOptions& options = {});

// The transient's sine frequency for `amplifier` and `options`.
double SignalFrequency(const Amplifier& amplifier, const NetlistOptions& options);

}  // namespace vord::simulate
