/*
 * Answers a label lookup from a fixed table built at compile time. PanelMeaning walks the table
 * from the top and returns the text of the first entry that matches. The views it hands out point
 * at string literals, so they stay valid for the whole run.
 */
#include "report/panel_glossary.h"

#include <array>

namespace vord::report {
namespace {

struct Meaning {
  std::string_view label;
  std::string_view meaning;
};

// The array's size is deduced from its entries, so a new row needs no count changed. Keep labels
// unique, since a second entry with the same label would never be reached.
constexpr std::array kMeanings = {
    Meaning{"RES",
            "Swamping emitter resistor, in ohms: the part of the emitter resistance C3 does "
            "not bypass; it sets the gain."},
    Meaning{"R1", "Upper bias divider resistor, from the supply to the base, in ohms."},
    Meaning{"R2", "Lower bias divider resistor, from the base to common, in ohms."},
    Meaning{"RC", "Collector resistor, from the supply to the collector, in ohms."},
    Meaning{"RE", "Emitter resistor, in ohms; when swamped, the bypassed part below RES."},
    Meaning{"C1", "Input coupling capacitor."},
    Meaning{"C2", "Output coupling capacitor, to the load."},
    Meaning{"C3", "Emitter bypass capacitor, across RE."},
    Meaning{"Q1", "The transistor chosen for the polarity and supply."},
    Meaning{"Vcc", "Supply voltage, volts DC."},
    Meaning{"-Vcc", "Supply voltage of the PNP design, volts DC (negative rail)."},
    Meaning{"Vin", "Largest input signal, volts RMS."},
    Meaning{"AV", "Voltage gain, Vout divided by Vin (no unit)."},
    Meaning{"Vout", "Output signal at the largest input, volts RMS."},
    Meaning{"VB", "Base voltage to common, volts DC."},
    Meaning{"VE", "Emitter voltage to common, volts DC."},
    Meaning{"VCEQ", "Collector-emitter voltage at the Q point, volts DC."},
    Meaning{"ICQrC",
            "ICQ times the AC collector load (RC parallel to RL): the largest swing the AC "
            "load line allows, in volts."},
    Meaning{"ICQ", "Collector current at the operating point."},
    Meaning{"Zin", "Input impedance: the divider parallel to the base, in ohms."},
    Meaning{"Zout", "Output impedance as the panel gives it: RC parallel to the load, in ohms."},
};

}  // namespace

std::string_view PanelMeaning(std::string_view label) {
  for (const Meaning& m : kMeanings) {
    // The whole label must match, case included: "ICQ" passes over the earlier "ICQrC" entry, and
    // "Vcc" does not match "-Vcc".
    if (m.label == label) return m.meaning;
  }
  // This view's data() is null, so callers should test empty().
  return {};
}

}  // namespace vord::report
