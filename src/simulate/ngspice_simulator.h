// The Simulator over libngspice, in process. libngspice holds global state
// and is not thread-safe: one NgspiceSimulator per process, used from one
// thread. It never reads ~/.spiceinit or spinit and writes nothing to the
// terminal.
#pragma once

#include <memory>
#include <string>

#include "base/expected.h"
#include "simulate/simulator.h"

namespace vord::simulate {

// The process's one simulator, initialised on first use, or why the library
// cannot be initialised. The first call
// changes the working folder and SPICE_LIB_DIR for the moment of ngspice's
// start and puts both back; call it before starting other threads. A
// process forked after it must not use the parent's simulator.
Expected<Simulator*> ProcessSimulator();

}  // namespace vord::simulate
