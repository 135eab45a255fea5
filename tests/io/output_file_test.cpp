#include "io/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

namespace vord::platform {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards; the umask 022 while it runs.
class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "vord-output-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    folder_ = name;
    old_umask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(old_umask_);
    SetTemporaryNameSourceForTests(nullptr);
    std::error_code error;
    fs::remove_all(folder_, error);
  }

  static std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  static void Put(const fs::path& path, const std::string& text, fs::perms mode) {
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, mode);
  }
  static unsigned ModeOf(const fs::path& path) {
    struct stat entry {};
    EXPECT_EQ(::lstat(path.c_str(), &entry), 0);
    return entry.st_mode & 07777U;
  }
  // The names in the folder: nothing but what a test made, and the targets.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  fs::path folder_;
  mode_t old_umask_ = 0;
};

TEST_F(OutputFileTest, ANewFileHoldsAllOfItAndTheUmasksMode) {
  const fs::path target = folder_ / "page.html";
  Expected<OutputFile> file = OutputFile::Open(target);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->Write("<html>"), 0);
  EXPECT_EQ(file->Write("</html>\n"), 0);
  EXPECT_FALSE(fs::exists(target)) << "nothing at the target before Commit";
  ASSERT_TRUE(file->Commit());
  EXPECT_EQ(Read(target), "<html></html>\n");
  EXPECT_EQ(ModeOf(target), 0644U);
  EXPECT_EQ(Names(), std::set<std::string>{"page.html"});
}

// An existing file's content is replaced, its mode kept, whatever it was.
TEST_F(OutputFileTest, AnExistingFileKeepsItsMode) {
  for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0755)}) {
    const fs::path target = folder_ / "page.html";
    Put(target, "old page, longer than the new one", mode);
    ASSERT_TRUE(WriteOutputFile(target, "new"));
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(ModeOf(target), static_cast<unsigned>(mode));
    EXPECT_EQ(Names(), std::set<std::string>{"page.html"});
  }
}

TEST_F(OutputFileTest, DroppedWithoutCommitLeavesTheTargetAsItWas) {
  const fs::path target = folder_ / "page.html";
  Put(target, "old", fs::perms(0644));
  {
    Expected<OutputFile> file = OutputFile::Open(target);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Write("half a pa"), 0);
  }
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"page.html"});
}

// Targets that are not replaced: each is refused with its reason, and it
// and what it names stay as they were.
TEST_F(OutputFileTest, RefusesWhatIsNoRegularFileNorDevice) {
  Put(folder_ / "victim", "precious", fs::perms(0644));
  fs::create_symlink("victim", folder_ / "link");
  fs::create_symlink("nowhere", folder_ / "dangling");
  fs::create_directory(folder_ / "folder");
  struct Case {
    std::string name;
    std::string error;
  };
  const Case cases[] = {
      {"link", "it is a symbolic link; name the file it points to"},
      {"dangling", "it is a symbolic link; name the file it points to"},
      {"folder", "it is a folder"},
      {"folder/", "it names a folder"},
      {"missing/page.html", "No such file or directory"},
      {"victim/page.html", "Not a directory"},
  };
  for (const Case& c : cases) {
    const std::string target = (folder_ / c.name).string();
    const Status written = WriteOutputFile(target, "page");
    ASSERT_FALSE(written) << c.name;
    EXPECT_EQ(written.error(), "cannot write " + target + ": " + c.error);
  }
  EXPECT_EQ(Read(folder_ / "victim"), "precious");
  EXPECT_EQ(fs::read_symlink(folder_ / "link"), "victim");
  EXPECT_TRUE(fs::is_symlink(folder_ / "dangling"));
  EXPECT_FALSE(fs::exists(folder_ / "nowhere"));
  EXPECT_EQ(Names(), (std::set<std::string>{"victim", "link", "dangling", "folder"}));
}

// The shell's `>` refuses a file its user may not write; so does the writer
// (root may write it, and so the writer replaces it for root).
TEST_F(OutputFileTest, AReadOnlyFileIsRefusedAsTheShellRefusesIt) {
  const fs::path target = folder_ / "page.html";
  Put(target, "old", fs::perms(0444));
  const bool shell_may_write = ::access(target.c_str(), W_OK) == 0;
  const Status written = WriteOutputFile(target, "new");
  if (shell_may_write) {
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(Read(target), "new");
  } else {
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "cannot write " + target.string() + ": Permission denied");
    EXPECT_EQ(Read(target), "old");
  }
  EXPECT_EQ(ModeOf(target), 0444U);
  EXPECT_EQ(Names(), std::set<std::string>{"page.html"});
}

// A link planted at the very name the writer tries first is neither followed
// nor replaced: the temporary file is made with O_EXCL|O_NOFOLLOW, so a name
// that is taken, by a link too, is passed over for another.
TEST_F(OutputFileTest, ALinkPlantedAtTheTemporaryNameIsNotFollowed) {
  static int calls = 0;
  calls = 0;
  SetTemporaryNameSourceForTests([]() -> std::string { return ++calls == 1 ? "first" : "next"; });
  Put(folder_ / "victim", "precious", fs::perms(0644));
  fs::create_symlink("victim", folder_ / ".page.html.first");
  fs::create_symlink("nowhere", folder_ / ".page.html.next");
  const Status written = WriteOutputFile(folder_ / "page.html", "page");
  // Both names taken: the writer gives up rather than follow either link.
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "cannot write " + (folder_ / "page.html").string() +
                                 ": no temporary file in its folder: every name was taken");
  EXPECT_EQ(Read(folder_ / "victim"), "precious");
  EXPECT_FALSE(fs::exists(folder_ / "nowhere"));

  calls = 0;
  fs::remove(folder_ / ".page.html.next");
  ASSERT_TRUE(WriteOutputFile(folder_ / "page.html", "page"));
  EXPECT_EQ(Read(folder_ / "page.html"), "page");
  EXPECT_EQ(Read(folder_ / "victim"), "precious");
  EXPECT_EQ(fs::read_symlink(folder_ / ".page.html.first"), "victim");
  EXPECT_EQ(Names(), (std::set<std::string>{"victim", ".page.html.first", "page.html"}));
}

// A device is written into, and stays the device; so is one a link names,
// and the link stays. Root writes to devices of its own making: a writer
// that replaced its target would replace the system's for every user.
TEST_F(OutputFileTest, ADeviceIsWrittenIntoDirectly) {
  fs::path null_device = "/dev/null";
  fs::path full_device = "/dev/full";
  if (::geteuid() == 0) {
    null_device = folder_ / "null";
    full_device = folder_ / "full";
    if (::mknod(null_device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        ::mknod(full_device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
      GTEST_SKIP() << "root, but no devices of its own: " << std::strerror(errno);
    }
  }
  ASSERT_TRUE(WriteOutputFile(null_device, "page"));
  EXPECT_TRUE(fs::is_character_file(null_device));
  fs::create_symlink(null_device, folder_ / "to-null");
  ASSERT_TRUE(WriteOutputFile(folder_ / "to-null", "page"));
  EXPECT_EQ(fs::read_symlink(folder_ / "to-null"), null_device);
  const Status full = WriteOutputFile(full_device, "page");
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), "cannot write " + full_device.string() + ": No space left on device");
  EXPECT_TRUE(fs::is_character_file(full_device));
}

TEST_F(OutputFileTest, AFifoIsWrittenIntoAndStaysAFifo) {
  const fs::path fifo = folder_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = Read(fifo); });
  const Status written = WriteOutputFile(fifo, "through the pipe");
  reader.join();
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(got, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Names(), std::set<std::string>{"pipe"});
}

// "-" and the names of the process's own descriptors are those descriptors,
// written into whatever they are (here a pipe).
TEST_F(OutputFileTest, DashAndDevStdoutAreStandardOutput) {
  for (const char* name : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    std::array<int, 2> pipe_fds{};
    ASSERT_EQ(::pipe(pipe_fds.data()), 0);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    const Status written = WriteOutputFile(name, "to standard output");
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(pipe_fds[1]);
    std::array<char, 64> bytes{};
    const ssize_t got = ::read(pipe_fds[0], bytes.data(), bytes.size());
    ::close(pipe_fds[0]);
    ASSERT_TRUE(written) << name << ": " << written.error();
    EXPECT_EQ(std::string(bytes.data(), static_cast<std::size_t>(std::max<ssize_t>(got, 0))),
              "to standard output")
        << name;
  }
  EXPECT_FALSE(fs::exists("-"));
  const Status closed = WriteOutputFile("/dev/fd/987", "nowhere");
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error(), "cannot write /dev/fd/987: Bad file descriptor");
}

// A write that fails (here the file size limit, as on a full disk) leaves
// the old file and no temporary one, and says why.
TEST_F(OutputFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  const fs::path target = folder_ / "page.html";
  Put(target, "old", fs::perms(0600));
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Status written = WriteOutputFile(target, std::string(100, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "cannot write " + target.string() + ": File too large");
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"page.html"});
}

// In a folder the tool fills, no entry is followed or opened unless it is a
// regular file: a link, a FIFO (opening it would wait for ever) and a folder
// are refused and left as they are.
TEST_F(OutputFileTest, AFolderWritesOnlyRegularFilesOfItsOwn) {
  const fs::path outside = folder_ / "outside";
  Put(outside, "precious", fs::perms(0644));
  Expected<OutputFolder> nets = OutputFolder::Open(folder_ / "nets" / "deeper");
  ASSERT_TRUE(nets) << nets.error();
  const fs::path inside = folder_ / "nets" / "deeper";
  fs::create_symlink(outside, inside / "1.cir");
  ASSERT_EQ(::mkfifo((inside / "2.cir").c_str(), 0600), 0);
  fs::create_directory(inside / "3.cir");
  Put(inside / "4.cir", "old netlist", fs::perms(0600));
  struct Case {
    std::string name;
    std::string error;  // empty: written
  };
  const Case cases[] = {
      {"1.cir", "it is a symbolic link; left as it is"},
      {"2.cir", "it is a FIFO, not a regular file; left as it is"},
      {"3.cir", "it is a folder"},
      {"4.cir", ""},
      {"5.cir", ""},
      {"../6.cir", "not a name of a file in the folder"},
      {"..", "not a name of a file in the folder"},
  };
  for (const Case& c : cases) {
    const Status written = nets->Write(c.name, "* netlist\n");
    if (c.error.empty()) {
      EXPECT_TRUE(written) << c.name << ": " << written.error();
      EXPECT_EQ(Read(inside / c.name), "* netlist\n");
    } else {
      ASSERT_FALSE(written) << c.name;
      EXPECT_EQ(written.error(), "cannot write " + (inside / c.name).string() + ": " + c.error);
    }
  }
  EXPECT_EQ(Read(outside), "precious");
  EXPECT_TRUE(fs::is_symlink(inside / "1.cir"));
  EXPECT_TRUE(fs::is_fifo(inside / "2.cir"));
  EXPECT_EQ(ModeOf(inside / "4.cir"), 0600U);
  EXPECT_EQ(ModeOf(inside / "5.cir"), 0644U);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(inside)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"1.cir", "2.cir", "3.cir", "4.cir", "5.cir"}));
}

TEST_F(OutputFileTest, AFolderThatCannotBeMadeSaysWhy) {
  Put(folder_ / "file", "", fs::perms(0644));
  const Expected<OutputFolder> nets = OutputFolder::Open(folder_ / "file");
  ASSERT_FALSE(nets);
  EXPECT_EQ(nets.error(),
            "cannot make the folder " + (folder_ / "file").string() + ": Not a directory");
}

}  // namespace
}  // namespace vord::platform
