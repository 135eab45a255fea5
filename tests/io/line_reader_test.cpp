#include "io/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace vord::platform {
namespace {

// Gives its text at most `piece` bytes a read, then fails with `error_number`
// (or ends, when it is 0).
class PieceSource : public ByteSource {
 public:
  PieceSource(std::string text, std::size_t piece, int error_number = 0)
      : text_(std::move(text)), piece_(piece), error_number_(error_number) {}
  ReadResult Read(std::span<char> buffer) override {
    if (position_ == text_.size()) return {.bytes = 0, .error_number = error_number_};
    const std::size_t count = std::min({buffer.size(), piece_, text_.size() - position_});
    std::copy_n(text_.data() + position_, count, buffer.data());
    position_ += count;
    return {.bytes = count, .error_number = 0};
  }

 private:
  std::string text_;
  std::size_t piece_;
  int error_number_;
  std::size_t position_ = 0;
};

// Each status with its line text, up to and including the first final one.
std::vector<std::pair<LineStatus, std::string>> ReadAll(ByteSource& source, std::size_t max_bytes,
                                                        std::uint64_t skip_limit_bytes = 1000) {
  LineReader reader(source, max_bytes, skip_limit_bytes);
  std::vector<std::pair<LineStatus, std::string>> read;
  std::string line;
  while (true) {
    const LineStatus status = reader.Next(line);
    read.emplace_back(status, line);
    if (status != LineStatus::kLine && status != LineStatus::kTooLong) break;
  }
  // A final status repeats.
  EXPECT_EQ(reader.Next(line), read.back().first);
  return read;
}

using Read = std::vector<std::pair<LineStatus, std::string>>;
constexpr LineStatus kLine = LineStatus::kLine;
constexpr LineStatus kTooLong = LineStatus::kTooLong;
constexpr LineStatus kEnd = LineStatus::kEnd;

TEST(LineReaderTest, LinesUpToTheBoundWholeLongerOnesCutAndPassed) {
  struct Case {
    const char* text;
    Read expected;
  };
  const Case kCases[] = {
      {"", {{kEnd, ""}}},
      {"\n", {{kLine, ""}, {kEnd, ""}}},
      {"ab\ncd", {{kLine, "ab"}, {kLine, "cd"}, {kEnd, ""}}},
      {"abcd\n\nabcde\nabcdefgh\nx\n",
       {{kLine, "abcd"},
        {kLine, ""},
        {kTooLong, "abcd"},
        {kTooLong, "abcd"},
        {kLine, "x"},
        {kEnd, ""}}},
      {"abcdefgh", {{kTooLong, "abcd"}, {kEnd, ""}}},
  };
  for (const Case& c : kCases) {
    // Whole, and a byte a read: the pieces the input comes in do not matter.
    for (const std::size_t piece : {std::size_t{1000}, std::size_t{1}}) {
      SCOPED_TRACE(std::string(c.text) + " in pieces of " + std::to_string(piece));
      PieceSource source(c.text, piece);
      EXPECT_EQ(ReadAll(source, 4), c.expected);
    }
  }
}

TEST(LineReaderTest, AFailureComesAfterTheLinesBeforeIt) {
  PieceSource source("ab\ncd", 1, EIO);
  LineReader reader(source, 4, 1000);
  std::string line;
  EXPECT_EQ(reader.Next(line), kLine);
  EXPECT_EQ(line, "ab");
  EXPECT_EQ(reader.Next(line), LineStatus::kFailed);
  EXPECT_EQ(reader.error_number(), EIO);

  // Met while passing a long line: first the long line, then the failure.
  PieceSource long_line("abcdefgh", 3, EIO);
  EXPECT_EQ(ReadAll(long_line, 4), (Read{{kTooLong, "abcd"}, {LineStatus::kFailed, ""}}));
}

TEST(LineReaderTest, ALineWithoutEndPastTheSkipLimitEndsTheInput) {
  PieceSource source(std::string(5000, 'a') + "\nnext\n", 100);
  EXPECT_EQ(ReadAll(source, 4, 1000), (Read{{kTooLong, "aaaa"}, {LineStatus::kEndless, ""}}));
  PieceSource shorter(std::string(900, 'a') + "\nnext\n", 100);
  EXPECT_EQ(ReadAll(shorter, 4, 1000), (Read{{kTooLong, "aaaa"}, {kLine, "next"}, {kEnd, ""}}));
}

}  // namespace
}  // namespace vord::platform
