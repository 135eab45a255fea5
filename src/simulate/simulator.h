// A circuit simulator behind a small interface: load a netlist, run a list of
// commands, read vectors, remove the circuit. The one implementation wraps
// libngspice (ngspice_simulator.h); nothing else sees the library.
#pragma once

#include <complex>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace vord::simulate {

// One command, and the vectors to read from the current plot after it.
// Commands are ngspice's interactive ones: "op", "ac dec 20 1 1e9",
// "tran 1e-6 1e-3 0 1e-6", "alter R1 = 1.05e4". A command that should
// produce a plot ("op", "ac", "tran", "dc", "noise") must leave a new plot,
// or the step fails.
struct SimulationStep {
  std::string command;
  std::vector<std::string> vectors;  // e.g. "v(c)", "i(VCC)", "frequency"
};

// A vector as read: `values` always; `complex_values` too for complex data
// (AC), where `values` holds the magnitudes.
struct Vector {
  std::string name;
  std::vector<double> values;
  std::vector<std::complex<double>> complex_values;
};

struct StepResult {
  std::string plot;             // the plot the step left current ("op1", "ac2", ...)
  std::vector<Vector> vectors;  // in the order asked for
};

struct RunLimits {
  double time_limit_s = 10;  // wall-clock limit for the whole run; the watchdog halts it
};

struct CircuitRun {
  // Success when the circuit loaded and every step ran; otherwise what went
  // wrong, in a sentence ("the circuit did not load: ...", "the transient
  // did not converge: ...", "the simulation ran past its time limit of 10 s").
  Status status;
  std::vector<StepResult> steps;  // one per step that ran
  std::string log;                // the simulator's own output, captured
};

class Simulator {
 public:
  virtual ~Simulator() = default;
  // Loads `netlist` (title line first, ".end" last; analysis lines in it are
  // ignored), runs `steps` in order and reads their vectors, then removes
  // the circuit and its plots. Never throws and never ends the program: every
  // failure comes back in `status`, and the simulator stays usable.
  virtual CircuitRun Run(std::string_view netlist, std::span<const SimulationStep> steps,
                         const RunLimits& limits = {}) = 0;

  // False once the library has stopped itself for good: every later run
  // fails, and only a new process has a simulator again.
  virtual bool Usable() const { return true; }
};

// The step's vector named `name`, or nullptr.
const Vector* FindVector(const StepResult& step, std::string_view name);

}  // namespace vord::simulate
