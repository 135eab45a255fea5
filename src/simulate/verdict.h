// The two verdicts on a simulated amplifier, each with its reasons: whether
// the simulation agrees with the panel, and whether the amplifier meets the
// request it was designed for. A failed test says which and by how much.
#pragma once

#include <string>
#include <vector>

#include "simulate/amplifier.h"
#include "simulate/measurement.h"

namespace vord::simulate {

struct Verdict {
  bool ok = false;
  std::vector<std::string> reasons;  // one per failed test; empty when ok
};

// The bands within which a simulation agrees with the panel.
struct PanelBands {
  double ICQ_fraction = 0.20;          // ICQ within 20 %, typical model
  double gain_fraction = 0.25;         // gain within 25 %, typical model
  double VCEQ_volts = 1.0;             // VCEQ within the larger of 1 V ...
  double VCEQ_supply_fraction = 0.15;  // ... and 15 % of the supply
  double Zin_fraction = 0.7;           // Zin at least 0.7 x the panel's, minimum-gain model
};

// The limits of the request.
struct RequestLimits {
  double thd_percent = 10;  // THD at the largest input at most this
  double vce_min_V = 1;     // VCE at least this at every corner
  double least_gain = 1;    // the gain at and above the lowest frequency at least this
  // What a request may add; 0 (or empty) judges nothing.
  double target_gain = 0;        // the mid-band gain from the source, within the tolerance
  double gain_tolerance = 0.05;  // share of the target
  double Zin_least_ohm = 0;      // input impedance at least this, minimum-gain model
  double fHigh_Hz = 0;           // the gain there within 3 dB of mid-band
  double supply_current_A = 0;   // the stage draws at most this, at its operating point
  std::string part{};            // the transistor asked for
};

Verdict AgreesWithPanel(const Measurement& measurement, const PanelFigures& panel,
                        const Amplifier& amplifier, const PanelBands& bands = {});

Verdict MeetsRequest(const Measurement& measurement, const Amplifier& amplifier,
                     const RequestLimits& limits = {});

}  // namespace vord::simulate
