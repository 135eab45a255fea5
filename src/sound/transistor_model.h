// The DC and small-signal figures of a Gummel-Poon transistor model card, as
// the sound method predicts them before the simulator checks them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vord::sound {

// The parameters the predictions use, SPICE names and units; a parameter the
// card does not give takes SPICE's default.
struct TransistorModel {
  std::string name;
  bool pnp = false;
  double IS = 1e-16;  // A
  double BF = 100;
  double NF = 1;
  double VAF = 0;  // V, 0: no Early effect
  double IKF = 0;  // A, 0: no high injection
  double ISE = 0;  // A
  double NE = 1.5;
  double RB = 0;   // ohm
  double RE = 0;   // ohm
  double RC = 0;   // ohm
  double CJE = 0;  // F
  double CJC = 0;  // F
  double TF = 0;   // s
};

// The model of the first `.model NAME NPN|PNP (...)` card named `name` in
// `text` (case-insensitive; `+` continuation lines allowed); nothing when no
// such card is there or a number does not read.
std::optional<TransistorModel> ParseModelCard(std::string_view text, std::string_view name);

// The thermal voltage kT/q at 27 C, in volts.
inline constexpr double kThermalVoltage = 0.0258520;

// Forward-active currents at the internal junction voltage `vbe` and
// collector-emitter voltage `vce` (both magnitudes).
struct JunctionCurrents {
  double IC = 0;  // A
  double IB = 0;  // A
};
JunctionCurrents ForwardCurrents(const TransistorModel& model, double vbe, double vce);

// The DC current gain at collector current `IC` and `vce`.
double CurrentGainAt(const TransistorModel& model, double IC, double vce);

// The transition frequency at collector current `IC`, from TF and the
// junction capacitances (without their voltage dependence).
double TransitionFrequencyAt(const TransistorModel& model, double IC);

}  // namespace vord::sound
