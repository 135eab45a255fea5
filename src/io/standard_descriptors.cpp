#include "io/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace vord::platform {
namespace {

// Whether `fd` is closed; if so, /dev/null now holds its number.
bool ReserveIfClosed(int fd) {
  if (::fcntl(fd, F_GETFD) != -1) return false;
  // The lowest free number is taken, which is `fd` when those below are open.
  const int opened = ::open("/dev/null", O_RDWR);
  if (opened >= 0 && opened != fd) {
    // When dup2 fails, `fd` stays closed (as reported) and the copy is kept.
    if (::dup2(opened, fd) == fd) ::close(opened);
  }
  return true;
}

}  // namespace

ClosedStandardDescriptors ReserveStandardDescriptors() {
  ClosedStandardDescriptors closed;
  closed.input = ReserveIfClosed(STDIN_FILENO);
  closed.output = ReserveIfClosed(STDOUT_FILENO);
  closed.error = ReserveIfClosed(STDERR_FILENO);
  return closed;
}

}  // namespace vord::platform
