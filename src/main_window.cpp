// vord-window: the program in a desktop window. Answers --help and --version;
// any other argument is a usage error.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "control/command_line.h"
#include "control/main_loop.h"
#include "platform/record_file.h"
#include "platform/window/window_host.h"
#include "values/standard_value_table.h"
#include "values/table_check.h"

int main(int argc, char** argv) {
  constexpr const char* kProgramName = "vord-window";
  const std::filesystem::path tables = vord::platform::DataFolderForExecutable();
  if (const std::optional<int> answered = vord::control::AnswerCommandLine(
          kProgramName, {argv + std::min(argc, 1), argv + argc}, tables, std::cout, std::cerr)) {
    return *answered;
  }
  vord::values::TableShelf shelf(tables);
  if (const vord::Status fit = vord::values::CheckTables(shelf, kProgramName); !fit) {
    std::cerr << fit.error() << '\n';
    return 1;
  }
  const auto host = vord::platform::window::WindowHost::Create();
  if (!host) {
    std::cerr << kProgramName << ": " << host.error() << '\n';
    return 1;
  }
  return vord::control::RunProgram(**host, shelf);
}
