// Standard input, output and error when the program was started with some of
// them closed.
#pragma once

namespace vord::platform {

struct ClosedStandardDescriptors {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no
// file the program opens later takes its number (and reads or writes meant
// for the standard stream go to that file). Says which ones were closed; the
// caller treats those as closed from then on.
ClosedStandardDescriptors ReserveStandardDescriptors();

}  // namespace vord::platform
