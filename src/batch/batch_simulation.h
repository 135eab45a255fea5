// The batch tool's simulation of a finished design: the "simulation" object
// of its JSON line, and its netlist as built.
#pragma once

#include <string>

#include "base/expected.h"
#include "record/design_record.h"
#include "simulate/simulator.h"

namespace vord::batch {

struct SimulationSettings {
  double thd_limit_percent = 10;  // the request's THD limit at the largest input
};

// The "simulation" object as JSON text: VB, VE, VCEQ, ICQ, gain, Zin,
// fLow3dB, fHigh3dB, THDpercent, outPeakPos, outPeakNeg, VinFor1pctTHD,
// corners (VCEQmin, VCEQmax, ICQmin, ICQmax), agreesWithPanel and
// meetsRequest (each {"ok": ..., "reasons": [...]}); SI units, magnitudes
// for PNP; fLow3dB and fHigh3dB are 0 when the gain does not fall 3 dB
// within the sweep; VinFor1pctTHD is null when no input was found under
// 1 % THD, and "VinFor1pctTHDUnknown" after it says why. A failed simulation gives {"error":
// "..."}; so does a missing simulator (`simulator` saying why there is none). REQUIRES: a simulator
// given is not null.
std::string SimulationJson(const design::DesignRecord& record,
                           const Expected<simulate::Simulator*>& simulator,
                           const SimulationSettings& settings);

// {"error": `error`}: the object of a design whose simulation failed.
std::string SimulationErrorJson(const std::string& error);

// The design's netlist as built, with its analyses.
std::string DesignNetlist(const design::DesignRecord& record);

}  // namespace vord::batch
