// vord-batch: many designs at once, JSON Lines out.
#include <unistd.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "batch/batch_tool.h"
#include "io/byte_stream.h"
#include "io/data_folder.h"
#include "io/standard_descriptors.h"

int main(int argc, char** argv) {
  // A closed standard stream stays closed for the tool, and no file it opens
  // takes its number.
  const vord::platform::ClosedStandardDescriptors closed =
      vord::platform::ReserveStandardDescriptors();
  vord::platform::DescriptorSource in =
      closed.input ? vord::platform::DescriptorSource()
                   : vord::platform::DescriptorSource::Borrow(STDIN_FILENO);
  vord::platform::DescriptorSink out(closed.output ? -1 : STDOUT_FILENO);
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const vord::batch::BatchStreams streams{.in = in, .out = out, .err = std::cerr};
  return vord::batch::RunBatchTool(arguments, streams, vord::platform::DataFolderForExecutable());
}
