#include "report/panel_glossary.h"

#include <array>

namespace vord::report {
namespace {

struct Meaning {
  std::string_view label;
  std::string_view meaning;
};

constexpr std::array kMeanings = {
    Meaning{"RES",
            "Swamping emitter resistor: the part of the emitter resistance that C3 does "
            "not bypass, in ohms. It sets the gain of a swamped design."},
    Meaning{"R1", "Upper bias divider resistor, from the supply to the base, in ohms."},
    Meaning{"R2", "Lower bias divider resistor, from the base to common, in ohms."},
    Meaning{"RC", "Collector resistor, from the supply to the collector, in ohms."},
    Meaning{"RE", "Emitter resistor, in ohms; in a swamped design the bypassed part below RES."},
    Meaning{"C1", "Input coupling capacitor."},
    Meaning{"C2", "Output coupling capacitor, to the load."},
    Meaning{"C3", "Emitter bypass capacitor, across RE."},
    Meaning{"Q1", "The transistor chosen for the polarity and the supply."},
    Meaning{"Vcc", "Supply voltage, volts DC."},
    Meaning{"-Vcc", "Supply voltage of the PNP design, volts DC (negative rail)."},
    Meaning{"Vin", "Largest input signal, volts RMS."},
    Meaning{"AV", "Voltage gain, Vout divided by Vin (no unit)."},
    Meaning{"Vout", "Output signal at the largest input, volts RMS."},
    Meaning{"VB", "Base voltage to common, volts DC."},
    Meaning{"VE", "Emitter voltage to common, volts DC."},
    Meaning{"VCEQ", "Collector-emitter voltage at the operating point (the Q point), volts DC."},
    Meaning{"ICQrC",
            "ICQ times the AC collector load (RC in parallel with RL): the largest swing "
            "from the Q point that the AC load line allows, in volts."},
    Meaning{"ICQ", "Collector current at the operating point."},
    Meaning{"Zin", "Input impedance: the bias divider in parallel with the base, in ohms."},
    Meaning{"Zout",
            "Output impedance as the panel gives it: RC in parallel with the load, in "
            "ohms (the AC collector load)."},
};

}  // namespace

std::string_view PanelMeaning(std::string_view label) {
  for (const Meaning& m : kMeanings) {
    if (m.label == label) return m.meaning;
  }
  return {};
}

}  // namespace vord::report
