// Files the tools write, written whole or not at all, and never where a link
// or a planted name would take them.
//
// A regular file (or a new one) is written to a temporary file in its own
// folder, created with O_CREAT|O_EXCL|O_NOFOLLOW under a name no one can
// guess (as mkstemp makes it, retried on a clash), synced, given the old
// file's mode and owner (a new one: 0666 less the umask), and renamed over the
// target; the target holds its old content or all of the new. A target that
// is a character device or a FIFO (/dev/null, a pipe someone reads), or a
// symbolic link that ends at one, is written into directly, as the shell's
// `>` would; "-", /dev/stdout, /dev/stderr and /dev/fd/N are the process's
// own descriptors, written into whatever they are. Everything else is
// refused and left as it is: a symbolic link to a file or to nothing (the
// file is not replaced through it: name that file), a folder, a block
// device, a socket.
// A regular file the user may not write (mode 444) is refused with
// "Permission denied", as `>` refuses it. On any failure the temporary file
// is removed and the message gives the reason.
//
//   auto file = OutputFile::Open("amp.html");          // or "-": standard output
//   if (!file) return Error{file.error()};
//   file->Write(page);                                 // as often as needed
//   if (Status done = file->Commit(); !done) ...       // the reason, nothing left
//
// An OutputFile dropped without Commit leaves the target as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "io/byte_stream.h"

namespace vord::platform {

// The name that stands for standard output where a tool takes a file name.
inline constexpr std::string_view kStandardOutputName = "-";

class OutputFile final : public ByteSink {
 public:
  // Opens `target` to be given new content; "-" is standard output (a file of
  // that name is "./-"). Errors: "<target>: <why>".
  static Expected<OutputFile> Open(const std::filesystem::path& target);

  ~OutputFile() override;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes all of `bytes`: 0, or the errno of the failure (kept: once a
  // write failed, nothing more is written and Commit reports it).
  int Write(std::string_view bytes) override;

  // Makes what was written the target's content. A failure names the target
  // and says why; the target then holds what it held before (a device or
  // FIFO what reached it) and no temporary file is left.
  Status Commit();

  // What messages call the target.
  [[nodiscard]] const std::string& shown() const { return shown_; }

 private:
  friend class OutputFolder;
  enum class Kind { kReplace, kDirect, kStandardOutput };
  // Where `name` in the folder `folder_fd` (owned from here on) is written,
  // called `shown`; devices and FIFOs are written into when `direct_allowed`.
  static Expected<OutputFile> OpenIn(int folder_fd, const std::string& name, std::string shown,
                                     bool direct_allowed);
  OutputFile() = default;
  void Discard();
  Status Failed(const std::string& what, int error_number);

  Kind kind_ = Kind::kReplace;
  int folder_fd_ = -1;
  int fd_ = -1;
  std::string name_;       // the target's name in its folder
  std::string temporary_;  // the temporary file's, while there is one
  std::string shown_;
  int write_error_ = 0;
  unsigned mode_ = 0;  // what the new file is given
  bool sync_ = true;   // synced before the rename (a folder's files: by the folder)
  bool keep_owner_ = false;
  unsigned owner_ = 0;
  unsigned group_ = 0;
};

// `bytes` as the whole new content of `target` (or standard output for "-"),
// through an OutputFile.
Status WriteOutputFile(const std::filesystem::path& target, std::string_view bytes);

// A folder a tool fills with files of its own naming (vord-batch's
// netlists). Each file is written as an OutputFile there, opened relative to
// the folder: no name inside it follows a symbolic link, and an entry that
// is not a regular file (a link, a FIFO, a folder) is refused, never opened
// or replaced. The folder itself may be a link the user made.
class OutputFolder {
 public:
  // Makes the folder (and its parents) when it is missing, and opens it.
  static Expected<OutputFolder> Open(const std::filesystem::path& folder);

  ~OutputFolder();
  OutputFolder(OutputFolder&& other) noexcept;
  OutputFolder& operator=(OutputFolder&& other) noexcept;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Writes `bytes` as the file `name` (one path component) in the folder,
  // whole or not at all, as an OutputFile does, but not synced on its own:
  // a folder of many small files syncs once, in Sync (one sync a file would
  // take longer than designing and simulating them).
  // Errors: "cannot write <folder>/<name>: <why>".
  Status Write(const std::string& name, std::string_view bytes);

  // Makes every file written so far lasting (syncfs, then the folder itself).
  // Errors: "cannot write the folder <folder>: <why>".
  Status Sync();

 private:
  OutputFolder() = default;
  int fd_ = -1;
  std::filesystem::path path_;
};

// Tests only: where temporary names come from (nullptr: the random ones), so
// that a test can plant a link at the very name the writer will try first.
using TemporaryNameSource = std::string (*)();
void SetTemporaryNameSourceForTests(TemporaryNameSource source);

}  // namespace vord::platform
