// vord-batch: many designs at once, JSON Lines out.
#include <iostream>
#include <string_view>
#include <vector>

#include "batch/batch_tool.h"
#include "platform/record_file.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return vord::batch::RunBatchTool(arguments, std::cin, std::cout, std::cerr,
                                   vord::platform::DataFolderForExecutable());
}
