#include "simulate/netlist.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "simulate/spice_number.h"
#include "simulate/sweep_plan.h"

namespace vord::simulate {

namespace {

// One two-terminal part: label, nodes, value.
struct PartLine {
  const char* label;
  const char* from;
  const char* to;
  double value;
};

std::string Line(const PartLine& part) {
  return std::string(part.label) + " " + part.from + " " + part.to + " " + SpiceNumber(part.value);
}

// A figure for the title line, which SPICE does not read: the shortest
// text that reads back as the same single-precision value.
std::string Plain(double value) {
  std::array<char, 32> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<float>(value));
  return std::string(buffer.data(), result.ptr);
}

std::string Title(const Amplifier& a) {
  std::ostringstream title;
  title << "VORD common-emitter amplifier: " << (a.pnp ? "PNP " : "NPN ") << a.part << ", supply "
        << Plain(a.pnp ? -a.Vcc : a.Vcc) << " V, input " << Plain(a.Vin) << " V RMS, load "
        << Plain(a.RL) << " ohm, lowest frequency " << Plain(a.fLow) << " Hz, tolerance "
        << Plain(a.tol) << " %";
  return title.str();
}

}  // namespace

double SignalFrequency(const Amplifier& amplifier, const NetlistOptions& options) {
  return options.signal_frequency_Hz > 0 ? options.signal_frequency_Hz
                                         : kSignalFrequencyPerLowest * amplifier.fLow;
}

std::string AmplifierNetlist(const Amplifier& a, const NetlistOptions& options) {
  const double frequency = SignalFrequency(a, options);
  const double amplitude = a.Vin * std::sqrt(2.0);
  const char* emitter_bottom = a.swamped() ? "m" : "e";
  std::ostringstream deck;
  deck << Title(a) << "\n";
  deck << "VCC vcc 0 DC " << SpiceNumber(a.pnp ? -a.Vcc : a.Vcc) << "\n";
  deck << "VIN in 0 DC 0 AC 1 SIN(0 " << SpiceNumber(amplitude) << " " << SpiceNumber(frequency)
       << ")\n";
  deck << Line({"R1", "vcc", "b", a.R1}) << "\n";
  deck << Line({"R2", "b", "0", a.R2}) << "\n";
  deck << Line({"RC", "vcc", "c", a.RC}) << "\n";
  if (a.swamped()) {
    deck << Line({"RES", "e", "m", a.RES}) << "\n";
    deck << Line({"REB", "m", "0", a.RE}) << "\n";
  } else {
    deck << Line({"RE", "e", "0", a.RE}) << "\n";
  }
  deck << Line({"C3", emitter_bottom, "0", a.C3}) << "\n";
  // A source impedance sits between the generator and C1, so that v(in)
  // stays the source's EMF: gain, band and distortion are measured from it.
  if (a.Rs > 0) {
    deck << Line({"RS", "in", "s", a.Rs}) << "\n";
    deck << Line({"C1", "s", "b", a.C1}) << "\n";
  } else {
    deck << Line({"C1", "in", "b", a.C1}) << "\n";
  }
  deck << Line({"C2", "c", "out", a.C2}) << "\n";
  deck << Line({"RL", "out", "0", a.RL}) << "\n";
  const std::string model = ModelName(a.part, options.variant);
  deck << "Q1 c b e " << model << "\n";
  if (const std::optional<std::string> card = ModelCard(a.part, options.variant)) {
    deck << *card << "\n";
  } else {
    deck << "* no model card for " << model << "\n";
  }
  if (options.analyses) {
    const SweepPlan plan = PlanSweeps(a, frequency);
    deck << ".op\n";
    deck << ".ac dec " << plan.ac_points_per_decade << " " << SpiceNumber(plan.ac_start_Hz) << " "
         << SpiceNumber(plan.ac_stop_Hz) << "\n";
    deck << ".tran " << SpiceNumber(plan.tran_step_s) << " " << SpiceNumber(plan.tran_stop_s)
         << " 0 " << SpiceNumber(plan.tran_max_step_s) << "\n";
  }
  deck << ".end\n";
  return deck.str();
}

}  // namespace vord::simulate
