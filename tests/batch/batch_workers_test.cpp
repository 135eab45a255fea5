/*
 * Checks the frames that carry lists of byte strings and the pool that runs jobs in worker
 * processes. The frame tests call EncodeFrame and ScanFrame directly on whole, cut and malformed
 * bytes. The pool tests give WorkerPool one function that does a job and another, LostAs, that
 * makes the result when a worker is lost, and then check that Next hands results back in the order
 * of submission. Misbehave lets a job choose how its worker fails.
 */
#include "batch/batch_workers.h"

#include <dirent.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_worker_frame.h"

namespace vord::batch {
namespace {

using Fields = WorkerPool::Fields;
using namespace std::chrono_literals;

// Every byte value, the frame's own length bytes among them.
std::string EveryByte() {
  std::string bytes;
  // The counter is an int because an 8-bit one would wrap before 256 and never end the loop.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// Four bytes, lowest first, as the frame's lengths and counts are written: 258 becomes 02 01 00
// 00.
std::string Number(std::uint32_t n) {
  std::string bytes;
  for (int i = 0; i < 4; ++i, n >>= 8U) bytes += static_cast<char>(n & 0xFFU);
  return bytes;
}

TEST(WorkerFrame, FieldsOfAnyBytesComeBackWhole) {
  // No fields and one empty field are different lists, and the frame has to keep them apart.
  const std::vector<Fields> cases = {
      {},
      {""},
      {"", "", ""},
      {EveryByte(), "\x1F", std::string(3, '\0'), "a\nb\r\n"},
      {std::string(100000, '\xFF')},
  };
  for (const Fields& fields : cases) {
    const std::optional<std::string> bytes =
        EncodeFrame({.kind = FrameKind::kResult, .fields = fields});
    ASSERT_TRUE(bytes.has_value());
    // The step grows with the cut (0, 1, 2, 3, 5, 7, 10, 14), which tries the first few bytes
    // closely and still crosses the 100,000-byte frame in few steps.
    for (std::size_t cut = 0; cut < bytes->size(); cut += 1 + cut / 3) {
      // A cut frame must count as short and not as broken, or a reader would give up on a message
      // that is still arriving.
      EXPECT_EQ(ScanFrame(std::string_view(*bytes).substr(0, cut)).state, FrameScan::State::kShort)
          << cut;
    }
    // The extra bytes stand for the start of a following message; used must stop exactly before
    // them.
    const FrameScan scan = ScanFrame(*bytes + "next");
    ASSERT_EQ(scan.state, FrameScan::State::kFrame) << scan.why;
    EXPECT_EQ(scan.frame.kind, FrameKind::kResult);
    EXPECT_EQ(scan.frame.fields, fields);
    EXPECT_EQ(scan.used, bytes->size());
  }
}

// The field alone fills the bound, so the kind, the count and the field's length push the payload
// past it.
TEST(WorkerFrame, EncodingRefusesAPayloadPastTheBound) {
  EXPECT_FALSE(
      EncodeFrame({.kind = FrameKind::kJob, .fields = {std::string(kMaxFramePayloadBytes, 'x')}})
          .has_value());
}

TEST(WorkerFrame, BrokenFramesAreRefused) {
  // A frame is a 4-byte length, then that many bytes: a kind, a 4-byte count, and for each field a
  // 4-byte length and its bytes. In "field longer than the message" the 10 bytes are 1 + 4 + 4 +
  // 1, and the field claims 2 bytes where 1 is left. The first two rows hold nothing but a length,
  // so the bound must be checked before waiting for the payload.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"length past the bound", Number(kMaxFramePayloadBytes + 1)},
      {"length past the bound, all ones", std::string(4, '\xFF')},
      {"no room for the count", Number(3) + std::string("K\0\0", 3)},
      {"unknown kind", Number(5) + "Z" + Number(0)},
      {"more fields than room", Number(5) + "K" + Number(1)},
      {"huge field count", Number(9) + "K" + Number(0xFFFFFFFFU) + Number(0)},
      {"field longer than the message", Number(10) + "K" + Number(1) + Number(2) + "a"},
      {"field length cut", Number(7) + "K" + Number(1) + "ab"},
      {"bytes after the last field", Number(11) + "K" + Number(1) + Number(1) + "ab"},
  };
  for (const auto& c : cases) {
    const FrameScan scan = ScanFrame(c.bytes);
    EXPECT_EQ(scan.state, FrameScan::State::kBroken) << c.name;
    EXPECT_FALSE(scan.why.empty()) << c.name;
  }
}

// Each job's fields come back reversed, with the job's count of fields first.
Fields Reverse(const Fields& job, bool* /*replace_me*/) {
  // A job {"a", "b"} gives {"2", "b", "a"}. The order shows that the fields stayed separate, and
  // the count that no empty one was dropped.
  Fields result(job.rbegin(), job.rend());
  result.insert(result.begin(), std::to_string(job.size()));
  return result;
}

// Keeps the job's fields after the reason, so a test can tell which job was lost.
Fields LostAs(const Fields& job, const std::string& why) {
  Fields result = {"lost", why};
  result.insert(result.end(), job.begin(), job.end());
  return result;
}

TEST(WorkerPool, AnyBytesTravelWholeAndInOrder) {
  WorkerPool pool(3, Reverse, LostAs, 10s, 4);
  std::vector<Fields> jobs;
  for (int i = 0; i < 40; ++i) {
    // The second field shrinks and the third grows with i, so no two jobs are alike and a swapped
    // result would show.
    jobs.push_back({std::to_string(i), EveryByte().substr(i), std::string(i, '\x1F'), ""});
  }
  std::vector<Fields> results;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // Results that need no worker must still wait for their turn among the jobs.
    if (i % 5 == 0) {
      pool.SubmitReady({"ready", std::to_string(i)});
    }
    pool.Submit(jobs[i]);
    while (std::optional<Fields> result = pool.Next(false)) results.push_back(*result);
  }
  while (std::optional<Fields> result = pool.Next(true)) results.push_back(*result);
  // Eight ready results join the 40 jobs, before jobs 0, 5, 10 and so on to 35.
  ASSERT_EQ(results.size(), jobs.size() + 8);
  std::size_t at = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (i % 5 == 0) {
      EXPECT_EQ(results[at++], (Fields{"ready", std::to_string(i)}));
    }
    Fields expected(jobs[i].rbegin(), jobs[i].rend());
    expected.insert(expected.begin(), "4");
    EXPECT_EQ(results[at++], expected) << i;
  }
}

// In a worker: writes `bytes` to every socket it holds (its stream to the
// pool is its only one).
void WriteToOwnSocket(const std::string& bytes) {
  // Starts past the three standard streams; numbers that are not open fail fstat and are passed
  // over.
  for (int fd = 3; fd < 1024; ++fd) {
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode)) {
      (void)!write(fd, bytes.data(), bytes.size());
    }
  }
}

// Does what the job's first field says, then answers as Reverse does.
Fields Misbehave(const Fields& job, bool* replace_me) {
  // The job must have at least one field, since front() of an empty list is undefined.
  const std::string& what = job.front();
  if (what == "kill") raise(SIGKILL);
  // _exit skips the exit handlers and buffered output that the worker inherited from the test
  // process.
  if (what == "exit") _exit(7);
  // A stopped process has not ended, so only the time limit can uncover it.
  if (what == "stop") raise(SIGSTOP);
  if (what == "hang") std::this_thread::sleep_for(30s);
  // Read as a length, four 0xFF bytes are 4294967295, which is past the frame's bound.
  if (what == "garbage") WriteToOwnSocket(std::string(4, '\xFF'));
  if (what == "trailing") {
    // A whole, valid answer and one byte more go out in a single write. The sleep holds back the
    // worker's real answer, so the stray byte is what the pool finds.
    WriteToOwnSocket(*EncodeFrame({.kind = FrameKind::kResult, .fields = {"early"}}) + "x");
    std::this_thread::sleep_for(30s);
  }
  if (what == "throw") throw std::runtime_error("boom");
  return Reverse(job, replace_me);
}

TEST(WorkerPool, ALostWorkersLineSaysWhatHappenedInItsTurn) {
  const struct {
    const char* job;
    const char* why;
  } cases[] = {
      {"kill", "the worker designing this line ended by signal 9 (Killed)"},
      {"exit", "the worker designing this line ended with exit status 7"},
      {"stop",
       "the worker designing this line was stopped by signal 19 (Stopped (signal)) past "
       "the time limit of 300 ms"},
      {"hang", "the worker designing this line ran past the time limit of 300 ms"},
      {"garbage",
       "the worker designing this line sent a broken message: a message of 4294967295 "
       "bytes, past the bound of 16777216"},
      {"trailing", "the worker designing this line sent a broken message: bytes after its answer"},
      {"throw", "the worker designing this line failed: boom"},
  };
  for (const auto& c : cases) {
    // A new pool for each case, so one failure cannot affect the next; 300 ms keeps the cases that
    // must time out short.
    WorkerPool pool(2, Misbehave, LostAs, 300ms, 100);
    constexpr int kJobs = 8;
    constexpr int kBad = 3;
    for (int i = 0; i < kJobs; ++i) {
      pool.Submit({i == kBad ? c.job : "fine", std::to_string(i)});
    }
    for (int i = 0; i < kJobs; ++i) {
      const std::optional<Fields> result = pool.Next(true);
      ASSERT_TRUE(result.has_value()) << c.job;
      if (i == kBad) {
        // The bad job's result comes fourth, in its own place, and the jobs before and after it
        // are answered as usual.
        EXPECT_EQ(*result, (Fields{"lost", c.why, c.job, std::to_string(i)}));
      } else {
        EXPECT_EQ(*result, (Fields{"2", std::to_string(i), "fine"})) << c.job;
      }
    }
    // With nothing left to hand out, Next(true) returns empty instead of waiting.
    EXPECT_FALSE(pool.Next(true).has_value());
  }
}

// While one worker stands stopped, a submission waits once `window` results
// wait behind its job: the caller reads no further ahead.
TEST(WorkerPool, ReadingAheadStopsBehindAStoppedWorker) {
  int lost = 0;
  constexpr std::size_t kWindow = 4;
  WorkerPool pool(
      2, Misbehave,
      [&lost](const Fields& job, const std::string& why) {
        // This runs in the test's own process, not in a worker; otherwise the count would not
        // change here.
        ++lost;
        return LostAs(job, why);
      },
      2s, 100, kWindow);
  pool.Submit({"stop", "0"});
  // Jobs 1 to 3 and ready result 4 make four results behind the stopped job, which just fills the
  // window. Result 5 would be the fifth, so its submission waits until the 2 s limit gives up job
  // 0.
  for (std::size_t i = 1; i < kWindow; ++i) pool.Submit({"fine", std::to_string(i)});
  pool.SubmitReady({"ready", "4"});
  EXPECT_EQ(lost, 0) << "the window waited too soon";
  pool.SubmitReady({"ready", "5"});
  EXPECT_EQ(lost, 1) << "the window let a result past";
  // Job 0 was already lost during the last submission, so its result is there without waiting.
  const std::optional<Fields> first = pool.Next(false);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ((*first)[0], "lost");
  for (const char* expected : {"1", "2", "3", "4", "5"}) {
    const std::optional<Fields> result = pool.Next(true);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ((*result)[1], expected);
  }
}

// In a child: two jobs under a process limit that leaves no room for a
// worker; their reasons on standard error, exit status 0 when both were lost.
[[noreturn]] void SubmitWithoutRoomForWorkers() {
  if (geteuid() == 0) {
    // The limit binds no one with root's powers: the child becomes nobody.
    const gid_t nobody = 65534;
    // The groups go before the user, because after setuid the process no longer has the right to
    // change them.
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) {
      std::fprintf(stderr, "cannot become nobody\n");
      std::_Exit(2);
    }
  }
  // The limit counts the user's processes, and this one already makes one, so the next fork fails
  // with EAGAIN.
  const rlimit one{.rlim_cur = 1, .rlim_max = 1};
  setrlimit(RLIMIT_NPROC, &one);
  WorkerPool pool(2, Reverse, LostAs, 10s, 4);
  pool.Submit({"a"});
  pool.Submit({"b"});
  for (const char* job : {"a", "b"}) {
    const std::optional<Fields> result = pool.Next(true);
    // A lost one-field job gives three fields: "lost", the reason and the job's own text.
    if (!result || result->size() != 3 || (*result)[0] != "lost" || (*result)[2] != job) {
      std::_Exit(1);
    }
    std::fprintf(stderr, "%s\n", (*result)[1].c_str());
  }
  // Ends at once, without the pool's destructor or the exit handlers copied from the parent.
  std::_Exit(0);
}

// Each job is lost at once with the reason (the limit is set in a child, where
// it cannot stay with the other tests).
TEST(WorkerPool, AWorkerThatCannotStartSaysWhy) {
  // The last argument is a pattern for the child's standard error, hence the escaped parentheses;
  // it holds the reason twice, once for each job.
  EXPECT_EXIT(SubmitWithoutRoomForWorkers(), testing::ExitedWithCode(0),
              "no worker process could be started \\(fork: Resource temporarily unavailable\\)\n"
              "no worker process could be started \\(fork: Resource temporarily unavailable\\)");
}

}  // namespace
}  // namespace vord::batch
