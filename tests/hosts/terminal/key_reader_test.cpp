// The key reader on a pipe: keys as they come, a lone Escape once the escape
// delay has passed, the end of input, and keys that arrive while replies are
// awaited kept for later.
#include "hosts/terminal/key_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string_view>

namespace vord::platform::terminal {
namespace {

using std::chrono::milliseconds;
using Outcome = KeyReader::Outcome;

class KeyReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Hang() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  KeyReader Reader() {
    return KeyReader(fds_[0], KeyParser(StandardKeySequences(), true), milliseconds(25));
  }
  int fds_[2] = {-1, -1};
};

TEST_F(KeyReaderTest, KeysComeInOrderAndNothingWhenNoneWaits) {
  KeyReader reader = Reader();
  Type("N\x1b[A");
  KeyReader::Result read = reader.Read(milliseconds(100));
  ASSERT_EQ(read.outcome, Outcome::kKey);
  EXPECT_EQ(read.key, CharKey('N'));
  read = reader.Read(milliseconds(100));
  ASSERT_EQ(read.outcome, Outcome::kKey);
  EXPECT_EQ(read.key, ExtendedKey(Scan::kUp));
  EXPECT_EQ(reader.Read(milliseconds(0)).outcome, Outcome::kNothing);
  EXPECT_EQ(reader.Read(milliseconds(30)).outcome, Outcome::kNothing);
}

TEST_F(KeyReaderTest, ALoneEscapeIsTheEscapeKeyAfterTheDelay) {
  KeyReader reader = Reader();
  Type("\x1b");
  // Polling right away finds nothing yet: more of a sequence may follow.
  EXPECT_EQ(reader.Read(milliseconds(0)).outcome, Outcome::kNothing);
  const KeyReader::Result read = reader.Read(milliseconds(-1));
  ASSERT_EQ(read.outcome, Outcome::kKey);
  EXPECT_EQ(read.key, CharKey(kEscape));
}

TEST_F(KeyReaderTest, TheEndOfInputEndsAndStaysEnded) {
  KeyReader reader = Reader();
  Type("5");
  Hang();
  EXPECT_EQ(reader.Read(milliseconds(-1)).key, CharKey('5'));
  EXPECT_EQ(reader.Read(milliseconds(-1)).outcome, Outcome::kEnded);
  EXPECT_EQ(reader.Read(milliseconds(0)).outcome, Outcome::kEnded);
}

TEST_F(KeyReaderTest, KeysTypedWhileRepliesAreAwaitedAreKept) {
  KeyReader reader = Reader();
  Type("\r12\x1b[?62;4c");
  EXPECT_TRUE(reader.ReadReplies(milliseconds(500),
                                 [](const TerminalReplies& r) { return r.device_attributes; }));
  EXPECT_EQ(reader.replies().attributes, (std::vector<int>{62, 4}));
  EXPECT_EQ(reader.Read(milliseconds(0)).key, CharKey(kEnter));
  EXPECT_EQ(reader.Read(milliseconds(0)).key, CharKey('1'));
  EXPECT_EQ(reader.Read(milliseconds(0)).key, CharKey('2'));
  // No answer at all: the wait ends at its time.
  KeyReader silent = Reader();
  EXPECT_FALSE(silent.ReadReplies(milliseconds(30),
                                  [](const TerminalReplies& r) { return r.kitty_graphics; }));
}

}  // namespace
}  // namespace vord::platform::terminal
