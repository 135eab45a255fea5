// The Simulator over libngspice, in process. libngspice holds global state
// and is not thread-safe: one NgspiceSimulator per process, used from one
// thread. No start-up file of the system, the user, the home or the working
// folder runs in it, and it writes nothing to the terminal.
#pragma once

#include <memory>
#include <string>

#include "base/expected.h"
#include "simulate/simulator.h"

namespace vord::simulate {

// The process's one simulator, initialised on first use, or why the library
// cannot be initialised. The first call removes every SPICE_* and NGSPICE_*
// variable from the environment for good, changes the working folder, HOME
// and USERPROFILE for the moment of ngspice's start and puts them back; call
// it before starting other threads. A process forked after it must not use
// the parent's simulator.
Expected<Simulator*> ProcessSimulator();

}  // namespace vord::simulate
