// The program in a web page (built with emscripten). The page packs the four
// tables into its virtual file system at /ZARNO, the folder the program's
// C:\ZARNO paths map onto.
#include <optional>
#include <string>

#include "control/main_loop.h"
#include "hosts/web/web_host.h"
#include "values/standard_value_table.h"
#include "values/table_check.h"

int main() {
  constexpr const char* kProgramName = "vord-web";
  constexpr const char* kDataFolder = "/ZARNO";
  vord::values::TableShelf shelf(kDataFolder);
  if (const vord::Status fit = vord::values::CheckTables(shelf, kProgramName); !fit) {
    vord::platform::web::ShowStartFailure(fit.error());
    return 1;
  }
  int status = 0;
  {
    vord::platform::web::WebHost host;
    status = vord::control::RunProgram(host, shelf);
  }
  vord::platform::web::ShowProgramEnded(status);
  return status;
}
