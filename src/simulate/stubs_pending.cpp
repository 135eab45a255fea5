// Placeholders while the layer is filled in; each goes with its real file.
#include "simulate/measurement.h"
#include "simulate/netlist.h"
#include "simulate/ngspice_simulator.h"
#include "simulate/transistor_models.h"
#include "simulate/verdict.h"

namespace vord::simulate {

std::string ModelName(std::string_view part, ModelVariant variant) {
  std::string name(part);
  if (variant == ModelVariant::kMinimumGain) {
    name += "_MIN";
  }
  return name;
}
std::optional<std::string> ModelCard(std::string_view, ModelVariant) { return std::nullopt; }
std::string_view ModelLibraryText() { return {}; }
std::string AmplifierNetlist(const Amplifier&, const NetlistOptions&) { return {}; }
// A positive frequency in the options wins; zero or a negative one falls back to ten times the
// lowest frequency, so an fLow of 20 Hz gives a 200 Hz sine.
double SignalFrequency(const Amplifier& amplifier, const NetlistOptions& options) {
  return options.signal_frequency_Hz > 0 ? options.signal_frequency_Hz : 10 * amplifier.fLow;
}
Simulator* ProcessSimulator(std::string* error) {
  // The caller may pass null when it wants no message; the null result alone already tells it that
  // there is no simulator.
  if (error != nullptr) {
    *error = "the simulator is not built yet";
  }
  return nullptr;
}
// The order is a contract: CornerText in verdict.cpp pairs the label at each index with the
// corner's sign at the same index, so moving a name here would report the wrong resistor.
std::vector<std::string> CornerResistors(const Amplifier& amplifier) {
  if (amplifier.swamped()) {
    return {"R1", "R2", "RC", "RES", "REB"};
  }
  return {"R1", "R2", "RC", "RE"};
}
Measurement MeasureAmplifier(Simulator&, const Amplifier&, const MeasureOptions&) {
  Measurement m;
  m.error = "the measurements are not built yet";
  return m;
}
Verdict AgreesWithPanel(const Measurement&, const PanelFigures&, const Amplifier&,
                        const PanelBands&) {
  return {};
}
Verdict MeetsRequest(const Measurement&, const Amplifier&, const RequestLimits&) { return {}; }

}  // namespace vord::simulate
