// A program run beside this one: its standard input given at the start, its
// standard output read as it comes without ever blocking, its standard error
// discarded. The child is ended and reaped when the object goes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"

namespace vord::verdict {

class ChildProcess {
 public:
  // Starts `program` with `arguments` (argv[1] on) and hands it `input` on
  // its standard input, which is then closed. Fails, saying why, when the
  // program cannot be started.
  static Expected<ChildProcess> Start(const std::filesystem::path& program,
                                      const std::vector<std::string>& arguments, std::string input);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // The descriptor to wait on (poll for reading) while the child runs; -1
  // once its output has ended.
  [[nodiscard]] int output_fd() const { return output_fd_; }

  // Reads what the child wrote since the last call and returns each line
  // completed meanwhile (without its line end). Never blocks.
  std::vector<std::string> ReadLines();

  // Whether the child's output has ended (it closed it or it ended).
  [[nodiscard]] bool finished() const { return output_fd_ < 0; }

 private:
  ChildProcess(pid_t pid, int input_fd, int output_fd, std::string input);
  void WriteInput();
  void Close();

  pid_t pid_ = -1;
  int input_fd_ = -1;
  int output_fd_ = -1;
  std::string input_;         // not yet written
  std::string partial_line_;  // bytes after the last line end read
};

}  // namespace vord::verdict
