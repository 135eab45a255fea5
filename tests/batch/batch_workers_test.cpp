#include "batch/batch_workers.h"

#include <gtest/gtest.h>

#include <chrono>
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
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

std::string Number(std::uint32_t n) {
  std::string bytes;
  for (int i = 0; i < 4; ++i, n >>= 8U) bytes += static_cast<char>(n & 0xFFU);
  return bytes;
}

TEST(WorkerFrame, FieldsOfAnyBytesComeBackWhole) {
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
    for (std::size_t cut = 0; cut < bytes->size(); cut += 1 + cut / 3) {
      EXPECT_EQ(ScanFrame(std::string_view(*bytes).substr(0, cut)).state, FrameScan::State::kShort)
          << cut;
    }
    const FrameScan scan = ScanFrame(*bytes + "next");
    ASSERT_EQ(scan.state, FrameScan::State::kFrame) << scan.why;
    EXPECT_EQ(scan.frame.kind, FrameKind::kResult);
    EXPECT_EQ(scan.frame.fields, fields);
    EXPECT_EQ(scan.used, bytes->size());
  }
}

TEST(WorkerFrame, EncodingRefusesAPayloadPastTheBound) {
  EXPECT_FALSE(
      EncodeFrame({.kind = FrameKind::kJob, .fields = {std::string(kMaxFramePayloadBytes, 'x')}})
          .has_value());
}

TEST(WorkerFrame, BrokenFramesAreRefused) {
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
  Fields result(job.rbegin(), job.rend());
  result.insert(result.begin(), std::to_string(job.size()));
  return result;
}

Fields LostAs(const Fields& job, const std::string& why) {
  Fields result = {"lost", why};
  result.insert(result.end(), job.begin(), job.end());
  return result;
}

TEST(WorkerPool, AnyBytesTravelWholeAndInOrder) {
  WorkerPool pool(3, Reverse, LostAs, 10s, 4);
  std::vector<Fields> jobs;
  for (int i = 0; i < 40; ++i) {
    jobs.push_back({std::to_string(i), EveryByte().substr(i), std::string(i, '\x1F'), ""});
  }
  std::vector<Fields> results;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (i % 5 == 0) {
      pool.SubmitReady({"ready", std::to_string(i)});
    }
    pool.Submit(jobs[i]);
    while (std::optional<Fields> result = pool.Next(false)) results.push_back(*result);
  }
  while (std::optional<Fields> result = pool.Next(true)) results.push_back(*result);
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

}  // namespace
}  // namespace vord::batch
