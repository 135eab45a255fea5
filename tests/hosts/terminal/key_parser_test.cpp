// The terminal's bytes as keys: known sequences are keys, unknown ones are
// swallowed whole (none of their bytes typed), replies are noted.
#include "hosts/terminal/key_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vord::platform::terminal {
namespace {

// Drains the parser: NextKey is called until it has no key to give, so a second call on the same
// parser returns only what later bytes produced.
std::vector<Key> KeysOf(KeyParser& parser) {
  std::vector<Key> keys;
  while (const std::optional<Key> key = parser.NextKey()) keys.push_back(*key);
  return keys;
}

// One key per byte. The cast to an unsigned byte keeps a character above 0x7F from turning
// negative where char is signed.
std::vector<Key> Typed(const std::string& text) {
  std::vector<Key> keys;
  for (const char c : text) keys.push_back(CharKey(static_cast<std::uint8_t>(c)));
  return keys;
}

// Each call has a parser of its own, so nothing pending leaks between cases. Timeout after Feed
// settles what is still open: a lone "\x1b" becomes Escape, while "\x1b[12" gives no key.
std::vector<Key> Parse(const std::string& bytes) {
  KeyParser parser(StandardKeySequences(), true);
  parser.Feed(bytes);
  parser.Timeout();
  return KeysOf(parser);
}

// Most swallowed sequences are followed by a plain character, which shows where the parser took
// the sequence to end. "\x1b[1;5A7" must give just 7: a parser stopping too early would type part
// of the sequence, one stopping too late would eat the 7. The X10 report is the odd one, as three
// more bytes (" !!") belong to it after the M.
TEST(KeyParserTest, BytesBecomeKeys) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
  } kCases[] = {
      {"plain text", "12", Typed("12")},
      {"Enter", "\r", {CharKey(kEnter)}},
      {"cursor up, normal and application mode",
       "\x1b[A\x1bOA",
       {ExtendedKey(Scan::kUp), ExtendedKey(Scan::kUp)}},
      {"F12 between letters", "a\x1b[24~b", {CharKey('a'), ExtendedKey(Scan::kF12), CharKey('b')}},
      {"UTF-8 e acute is code page 437's 130", "\xc3\xa9", {CharKey(130)}},
      {"a device attributes reply", "1\x1b[?1;2c2", Typed("12")},
      {"a mouse report", "\x1b[<0;1;1M5", Typed("5")},
      {"an X10 mouse report", "\x1b[M !!6", Typed("6")},
      {"the keypad in application mode",
       "\x1bOq\x1bOr\x1bOn\x1bOu\x1bOM",
       {CharKey('1'), CharKey('2'), CharKey('.'), CharKey('5'), CharKey(kEnter)}},
      {"bracketed paste markers", "\x1b[200~12\x1b[201~", Typed("12")},
      {"an unknown key with modifiers", "\x1b[1;5A7", Typed("7")},
      {"an OSC reply ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07x", Typed("x")},
      {"a DCS string ended by ST", "\x1bP>|xterm(1)\x1b\\y", Typed("y")},
      {"a kitty reply", "\x1b_Gi=31;OK\x1b\\z", Typed("z")},
      {"a lone Escape", "\x1b", {CharKey(kEscape)}},
      {"Escape twice", "\x1b\x1b", {CharKey(kEscape), CharKey(kEscape)}},
      {"Alt+x is Escape, then x", "\x1bx", {CharKey(kEscape), CharKey('x')}},
      {"an unfinished sequence is dropped", "\x1b[12", {}},
      {"a control character ends a sequence", "\x1b[1\r", {CharKey(kEnter)}},
  };
  for (const auto& c : kCases) EXPECT_EQ(Parse(c.bytes), c.keys) << c.name;
}

// No Timeout is called here, so an unfinished sequence has to wait for its remaining bytes,
// however the reads cut it up.
TEST(KeyParserTest, ASequenceSplitAcrossReadsIsOneKey) {
  KeyParser parser(StandardKeySequences(), true);
  parser.Feed("\x1b");
  EXPECT_TRUE(parser.Unfinished());
  // A lone "\x1b" may still be the start of a sequence, so no Escape key may come out yet.
  EXPECT_FALSE(parser.NextKey());
  parser.Feed("[");
  parser.Feed("B");
  EXPECT_EQ(KeysOf(parser), std::vector<Key>{ExtendedKey(Scan::kDown)});
  // These are the first two of three UTF-8 bytes; a character cut in the middle counts as
  // unfinished just as an escape sequence does.
  parser.Feed("\xe2\x94");
  EXPECT_TRUE(parser.Unfinished());
  parser.Feed("\x80");  // U+2500, code page 437's 196
  EXPECT_EQ(KeysOf(parser), std::vector<Key>{CharKey(196)});
}

TEST(KeyParserTest, AFloodOfUnknownSequencesTypesNothing) {
  std::string flood;
  // Four sequences a round, 20000 in all, with nothing between them. A single byte taken for text
  // would appear as a key before the final N.
  for (int i = 0; i < 5000; ++i) flood += "\x1b[?1;2c\x1b[<0;1;1M\x1b[200~\x1b[201~";
  EXPECT_EQ(Parse(flood + "N"), Typed("N"));
  // A sequence longer than any reply is still taken whole.
  EXPECT_EQ(Parse("\x1b]" + std::string(100000, 'a') + "\x07" + "Q"), Typed("Q"));
}

// The replies are checked straight after Feed, without taking keys or calling Timeout. A new
// parser for each case keeps one case's replies out of the next.
TEST(KeyParserTest, RepliesAreNoted) {
  // The two kitty flags differ: an answer of any kind sets the first, and only OK sets the second,
  // so a refusal gives true and false. In "?62;c" the empty parameter after the semicolon adds no
  // number, which leaves {62}.
  const struct {
    const char* name;
    std::string bytes;
    bool device_attributes;
    std::vector<int> attributes;
    bool kitty;
    bool kitty_ok;
  } kCases[] = {
      {"nothing", "abc", false, {}, false, false},
      {"xterm with sixel",
       "\x1b[?63;1;2;4;6;9;15;22c",
       true,
       {63, 1, 2, 4, 6, 9, 15, 22},
       false,
       false},
      {"tmux", "\x1b[?1;2c", true, {1, 2}, false, false},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, {62}, true, true},
      {"kitty refused", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;c", true, {62}, true, false},
  };
  for (const auto& c : kCases) {
    KeyParser parser(StandardKeySequences(), true);
    parser.Feed(c.bytes);
    EXPECT_EQ(parser.replies().device_attributes, c.device_attributes) << c.name;
    EXPECT_EQ(parser.replies().attributes, c.attributes) << c.name;
    EXPECT_EQ(parser.replies().kitty_graphics, c.kitty) << c.name;
    EXPECT_EQ(parser.replies().kitty_graphics_ok, c.kitty_ok) << c.name;
  }
}

TEST(KeyParserTest, TerminfoSequencesAreKnownToo) {
  std::vector<KeySequence> sequences = StandardKeySequences();
  sequences.push_back(KeySequence{"\x1b[Z9", ExtendedKey(Scan::kF9)});  // not CSI-shaped: unused
  // The table entry has to win over the general CSI form, in which the second "[" would already be
  // a final byte and M would be left over as text.
  sequences.push_back(KeySequence{"\x1b[[M", ExtendedKey(Scan::kF11)});
  KeyParser parser(sequences, true);
  parser.Feed("\x1b[[M");
  EXPECT_EQ(KeysOf(parser), std::vector<Key>{ExtendedKey(Scan::kF11)});
}

}  // namespace
}  // namespace vord::platform::terminal
