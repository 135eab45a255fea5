/*
 * Takes an interactive program from main()'s arguments to its exit status. Whatever can end it
 * early comes first, so the command line's answers and table errors are written before a host
 * exists.
 */
#include "control/program_main.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "control/command_line.h"
#include "control/main_loop.h"
#include "io/data_folder.h"
#include "values/standard_value_table.h"
#include "values/table_check.h"

namespace vord::control {

int ProgramMain(std::string_view program, int argc, char** argv, HostMaker make_host,
                SessionMaker make_session) {
  const std::filesystem::path tables = platform::DataFolderForExecutable();
  // Skips the program's name; with argc 0 the minimum is 0 and the range is empty, not reversed.
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  if (const std::optional<int> answered =
          AnswerCommandLine(program, arguments, tables, std::cout, std::cerr)) {
    return *answered;
  }
  const platform::Settings settings = platform::ReadEnvironmentSettings(program, std::cerr);
  values::TableShelf shelf(tables);
  if (const Status fit = values::CheckTables(shelf, program); !fit) {
    std::cerr << fit.error() << '\n';
    return 1;
  }
  Expected<std::unique_ptr<platform::Host>> host = make_host(settings);
  if (!host) {
    std::cerr << program << ": " << host.error() << '\n';
    return 1;
  }
  std::unique_ptr<HostSession> session = make_session ? make_session(**host, settings) : nullptr;
  // The session serves twice, as the host and as the watcher of its designs.
  const int status =
      session ? RunProgram(*session, shelf, session.get()) : RunProgram(**host, shelf);
  host->reset();  // gives the terminal or the window back
  // The session outlives the host it wraps, so AfterHost must not use that host.
  if (session) session->AfterHost();
  return status;
}

}  // namespace vord::control
