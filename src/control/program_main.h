// What the interactive programs (vord, vord-window) do from main(): answer
// the command line, check the tables before any host touches the screen,
// make the host and run the program.
#pragma once

#include <memory>
#include <string_view>

#include "base/expected.h"
#include "control/design_watcher.h"
#include "io/settings.h"
#include "pc/host.h"

namespace vord::control {

// Wraps the host a program made in a session of its own, or gives nothing.
using SessionMaker = std::unique_ptr<HostSession> (*)(platform::Host& made,
                                                      const platform::Settings& settings);

// Makes the program's host for the settings, or a one-line error (without
// the program's name).
using HostMaker = Expected<std::unique_ptr<platform::Host>> (*)(const platform::Settings&);

// The exit status of `program` run with main()'s `argc` and `argv`: the
// command line's answer (AnswerCommandLine); else, with the environment's
// settings read once (a value that is no setting named on standard error),
// 1 with one line on standard error for a damaged table or a host that
// cannot be made; else the program's own status on the host `make_host`
// makes for those settings; when `make_session` is given, the program runs through the
// session it wraps around that host, whose AfterHost runs once the host is
// gone.
int ProgramMain(std::string_view program, int argc, char** argv, HostMaker make_host,
                SessionMaker make_session = nullptr);

}  // namespace vord::control
