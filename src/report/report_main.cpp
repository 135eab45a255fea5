// vord-report: one design, or a sweep of designs, as a self-contained page.
#include <iostream>
#include <string_view>
#include <vector>

#include "io/byte_stream.h"
#include "io/data_folder.h"
#include "report/report_tool.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  vord::platform::DescriptorSource in = vord::platform::DescriptorSource::Borrow(0);
  return vord::report::RunReportTool(arguments, in, std::cout, std::cerr,
                                     vord::platform::DataFolderForExecutable());
}
