// Output files: a temporary file beside the target, renamed over it.
#include "io/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace vord::platform {

namespace {

// How many names the temporary file tries before the folder is taken to be
// one where no new file can be made.
constexpr int kTemporaryNameTries = 100;
// Random letters in a temporary file's name: 62^10, about 2^59 names.
constexpr std::size_t kRandomLetters = 10;
// The target's name in the temporary file's stays within NAME_MAX with its
// dots and the random letters.
constexpr std::size_t kKeptNameBytes = 200;

std::string CannotWrite(const std::string& shown, const std::string& why) {
  return "cannot write " + shown + ": " + why;
}

// The process's umask, read without changing it (Linux 4.7 and later shows
// it in /proc/self/status); 022 when it cannot be read.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    constexpr std::string_view kField = "Umask:";
    if (line.starts_with(kField)) {
      try {
        return static_cast<mode_t>(std::stoul(line.substr(kField.size()), nullptr, 8));
      } catch (...) {
        break;
      }
    }
  }
  return 022;
}

// `count` letters and digits from the kernel's random source, or nothing
// when it cannot give them.
std::optional<std::string> RandomLetters(std::size_t count) {
  constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, kRandomLetters> bytes{};
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = getrandom(bytes.data() + got, count - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    got += static_cast<std::size_t>(n);
  }
  std::string letters;
  for (std::size_t i = 0; i < count; ++i) letters += kLetters[bytes[i] % kLetters.size()];
  return letters;
}

// Why an entry of this kind is not written.
std::string NotWritten(mode_t mode, bool direct_allowed) {
  if (S_ISLNK(mode)) {
    return direct_allowed ? "it is a symbolic link; name the file it points to"
                          : "it is a symbolic link; left as it is";
  }
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file; left as it is";
  if (S_ISCHR(mode)) return "it is a character device, not a regular file; left as it is";
  if (S_ISBLK(mode)) return "it is a block device; left as it is";
  if (S_ISSOCK(mode)) return "it is a socket; left as it is";
  return "it is not a regular file; left as it is";
}

TemporaryNameSource test_names = nullptr;

// Whether the link `name` in the folder ends at a character device or a FIFO.
bool LinksToDeviceOrFifo(int folder_fd, const std::string& name) {
  struct stat named {};
  return ::fstatat(folder_fd, name.c_str(), &named, 0) == 0 &&
         (S_ISCHR(named.st_mode) || S_ISFIFO(named.st_mode));
}

int CloseChecked(int fd) {
  // The descriptor is gone after close whatever it says (Linux); EINTR is
  // not a failure to write.
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

// The descriptor a name of one of the process's own open descriptors stands
// for ("/dev/stdout", "/dev/fd/3"), or nothing for any other name.
std::optional<int> OwnDescriptor(const std::string& name) {
  if (name == kStandardOutputName || name == "/dev/stdout") return STDOUT_FILENO;
  if (name == "/dev/stderr") return STDERR_FILENO;
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!name.starts_with(folder)) continue;
    const std::string digits = name.substr(folder.size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    return std::stoi(digits);
  }
  return std::nullopt;
}

}  // namespace

Expected<OutputFile> OutputFile::Open(const std::filesystem::path& target) {
  const std::string shown = target.string();
  if (const std::optional<int> own = OwnDescriptor(shown)) {
    // Written into as it is, whatever it is (a file the shell opened with >
    // too), as the shell writes to /dev/stdout.
    OutputFile file;
    file.kind_ = Kind::kStandardOutput;
    file.fd_ = *own;
    file.shown_ = *own == STDOUT_FILENO ? "standard output" : shown;
    if (::fcntl(*own, F_GETFL) < 0) return Error{CannotWrite(file.shown_, ErrorText(errno))};
    return file;
  }
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") {
    return Error{CannotWrite(shown, "it names a folder")};
  }
  const std::filesystem::path parent = target.has_parent_path() ? target.parent_path() : ".";
  const int folder_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return Error{CannotWrite(shown, ErrorText(errno))};
  return OpenIn(folder_fd, name, shown, true);
}

Expected<OutputFile> OutputFile::OpenIn(int folder_fd, const std::string& name, std::string shown,
                                        bool direct_allowed) {
  OutputFile file;  // owns folder_fd from here on
  file.folder_fd_ = folder_fd;
  file.name_ = name;
  file.shown_ = std::move(shown);
  struct stat entry {};
  if (::fstatat(folder_fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return Error{CannotWrite(file.shown_, ErrorText(errno))};
    file.mode_ = 0666U & ~CurrentUmask();
  } else if (S_ISREG(entry.st_mode)) {
    // Opened for writing without truncating it: refused as `>` would refuse
    // it (a file the user may not write), without waiting on anything.
    const int probe = ::openat(folder_fd, name.c_str(),
                               O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return Error{CannotWrite(file.shown_, ErrorText(errno))};
    struct stat opened {};
    const int stat_result = ::fstat(probe, &opened);
    const int stat_error = errno;
    if (const int closed = CloseChecked(probe); closed != 0) {
      return Error{CannotWrite(file.shown_, ErrorText(closed))};
    }
    if (stat_result != 0) return Error{CannotWrite(file.shown_, ErrorText(stat_error))};
    if (!S_ISREG(opened.st_mode)) {
      return Error{CannotWrite(file.shown_, NotWritten(opened.st_mode, direct_allowed))};
    }
    file.mode_ = opened.st_mode & 07777U;
    file.keep_owner_ = opened.st_uid != ::geteuid() || opened.st_gid != ::getegid();
    file.owner_ = opened.st_uid;
    file.group_ = opened.st_gid;
  } else if (direct_allowed && (S_ISCHR(entry.st_mode) || S_ISFIFO(entry.st_mode) ||
                                (S_ISLNK(entry.st_mode) && LinksToDeviceOrFifo(folder_fd, name)))) {
    // Written into, as `>` would: a FIFO waits here for its reader. A link
    // is followed only to a device or a FIFO (checked again once open): no
    // file is replaced through it.
    const int follow = S_ISLNK(entry.st_mode) ? 0 : O_NOFOLLOW;
    const int fd = ::openat(folder_fd, name.c_str(), O_WRONLY | follow | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Error{CannotWrite(file.shown_, ErrorText(errno))};
    file.fd_ = fd;
    file.kind_ = Kind::kDirect;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) return Error{CannotWrite(file.shown_, ErrorText(errno))};
    if (!S_ISCHR(opened.st_mode) && !S_ISFIFO(opened.st_mode)) {
      return Error{CannotWrite(file.shown_, NotWritten(opened.st_mode, direct_allowed))};
    }
    return file;
  } else {
    return Error{CannotWrite(file.shown_, NotWritten(entry.st_mode, direct_allowed))};
  }

  const std::string kept = name.substr(0, kKeptNameBytes);
  for (int attempt = 0; attempt < kTemporaryNameTries && file.fd_ < 0; ++attempt) {
    const std::optional<std::string> letters =
        test_names != nullptr ? test_names() : RandomLetters(kRandomLetters);
    if (!letters) {
      return Error{
          CannotWrite(file.shown_, "no random name for its temporary file: " + ErrorText(errno))};
    }
    std::string temporary = "." + kept + "." + *letters;
    const int fd = ::openat(folder_fd, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      file.fd_ = fd;
      file.temporary_ = std::move(temporary);
    } else if (errno != EEXIST) {
      return Error{
          CannotWrite(file.shown_, "no temporary file in its folder: " + ErrorText(errno))};
    }
  }
  if (file.fd_ < 0) {
    return Error{CannotWrite(file.shown_, "no temporary file in its folder: every name was taken")};
  }
  // The old file's owner first (a change of owner clears set-id bits), then
  // its mode; a file whose owner cannot be kept is not replaced.
  if (file.keep_owner_ && ::fchown(file.fd_, file.owner_, file.group_) != 0) {
    return Error{CannotWrite(file.shown_, "its owner cannot be kept: " + ErrorText(errno))};
  }
  if (::fchmod(file.fd_, file.mode_) != 0) {
    return Error{CannotWrite(file.shown_, "its mode cannot be kept: " + ErrorText(errno))};
  }
  return file;
}

OutputFile::~OutputFile() {
  Discard();
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : kind_(other.kind_),
      folder_fd_(std::exchange(other.folder_fd_, -1)),
      fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      temporary_(std::exchange(other.temporary_, {})),
      shown_(std::move(other.shown_)),
      write_error_(other.write_error_),
      mode_(other.mode_),
      sync_(other.sync_),
      keep_owner_(other.keep_owner_),
      owner_(other.owner_),
      group_(other.group_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    Discard();
    if (folder_fd_ >= 0) ::close(folder_fd_);
    kind_ = other.kind_;
    folder_fd_ = std::exchange(other.folder_fd_, -1);
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    temporary_ = std::exchange(other.temporary_, {});
    shown_ = std::move(other.shown_);
    write_error_ = other.write_error_;
    mode_ = other.mode_;
    sync_ = other.sync_;
    keep_owner_ = other.keep_owner_;
    owner_ = other.owner_;
    group_ = other.group_;
  }
  return *this;
}

void OutputFile::Discard() {
  if (fd_ >= 0 && kind_ != Kind::kStandardOutput) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    // Nothing more can be done when even this fails; the name is random and
    // begins with a dot.
    (void)::unlinkat(folder_fd_, temporary_.c_str(), 0);
    temporary_.clear();
  }
}

Status OutputFile::Failed(const std::string& what, int error_number) {
  Discard();
  return Error{CannotWrite(shown_, what + ErrorText(error_number))};
}

int OutputFile::Write(std::string_view bytes) {
  if (write_error_ != 0) return write_error_;
  if (fd_ < 0) return write_error_ = EBADF;
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd_, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      return write_error_ = errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return 0;
}

Status OutputFile::Commit() {
  if (fd_ < 0) return Error{CannotWrite(shown_, "it was already closed")};
  if (write_error_ != 0) return Failed("", write_error_);
  if (kind_ == Kind::kStandardOutput) {
    fd_ = -1;
    return {};
  }
  if (kind_ == Kind::kDirect) {
    const int closed = CloseChecked(std::exchange(fd_, -1));
    if (closed != 0) return Failed("", closed);
    return {};
  }
  if (sync_ && ::fsync(fd_) != 0) return Failed("", errno);
  if (const int closed = CloseChecked(std::exchange(fd_, -1)); closed != 0) {
    return Failed("", closed);
  }
  if (::renameat(folder_fd_, temporary_.c_str(), folder_fd_, name_.c_str()) != 0) {
    return Failed("", errno);
  }
  temporary_.clear();
  // The rename made lasting; a file system that cannot sync a folder says
  // EINVAL and has nothing to sync.
  if (sync_ && ::fsync(folder_fd_) != 0 && errno != EINVAL) {
    return Error{
        CannotWrite(shown_, "written, but its folder could not be synced: " + ErrorText(errno))};
  }
  return {};
}

void SetTemporaryNameSourceForTests(TemporaryNameSource source) {
  test_names = source;
}

Status WriteOutputFile(const std::filesystem::path& target, std::string_view bytes) {
  Expected<OutputFile> file = OutputFile::Open(target);
  if (!file) return Error{file.error()};
  file->Write(bytes);
  return file->Commit();
}

Expected<OutputFolder> OutputFolder::Open(const std::filesystem::path& folder) {
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) return Error{"cannot make the folder " + folder.string() + ": " + made.message()};
  OutputFolder opened;
  opened.path_ = folder;
  opened.fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened.fd_ < 0) {
    return Error{"cannot open the folder " + folder.string() + ": " + ErrorText(errno)};
  }
  return opened;
}

OutputFolder::~OutputFolder() {
  if (fd_ >= 0) ::close(fd_);
}

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

OutputFolder& OutputFolder::operator=(OutputFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

Status OutputFolder::Write(const std::string& name, std::string_view bytes) {
  const std::string shown = (path_ / name).string();
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    return Error{CannotWrite(shown, "not a name of a file in the folder")};
  }
  const int folder_fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (folder_fd < 0) return Error{CannotWrite(shown, ErrorText(errno))};
  Expected<OutputFile> file = OutputFile::OpenIn(folder_fd, name, shown, false);
  if (!file) return Error{file.error()};
  file->sync_ = false;  // the folder syncs once, in Sync
  file->Write(bytes);
  return file->Commit();
}

Status OutputFolder::Sync() {
#ifndef __EMSCRIPTEN__
  if (::syncfs(fd_) != 0) {
    return Error{"cannot write the folder " + path_.string() + ": " + ErrorText(errno)};
  }
#endif
  if (::fsync(fd_) != 0 && errno != EINVAL) {
    return Error{"cannot write the folder " + path_.string() + ": " + ErrorText(errno)};
  }
  return {};
}

}  // namespace vord::platform
