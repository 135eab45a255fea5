// Typed text from the desktop (UTF-8) as code page 437 character keys.
#include "pc/text_input_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace vord::platform {
namespace {

struct Case {
  std::string_view utf8;
  std::vector<std::uint8_t> characters;
};

TEST(TextInputKeys, CodePointsBecomeCodePage437Keys) {
  const Case cases[] = {
      {"N", {'N'}},
      {"0.1", {'0', '.', '1'}},
      {"\xCE\xA9", {234}},      // Greek capital omega
      {"\xE2\x84\xA6", {234}},  // the ohm sign
      {"\xC3\xA9", {130}},      // e acute
      {"\xC2\xB5", {230}},      // micro sign
      {"\xCE\xBC", {230}},      // Greek small mu, typed for the micro sign
      {"\xC2\xBD", {171}},      // one half
      {"a\xC3\xB1"
       "b",
       {'a', 164, 'b'}},         // n tilde between letters
      {"\xE2\x82\xAC", {}},      // the euro sign: not in code page 437
      {"\xF0\x9F\x98\x80", {}},  // an emoji
      {"\t\r\x7F", {}},          // control characters come as key presses
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<Key> expected;
    for (const std::uint8_t character : c.characters) expected.push_back(CharKey(character));
    EXPECT_EQ(TextInputKeys(c.utf8), expected) << c.utf8;
  }
}

TEST(TextInputKeys, MalformedUtf8IsSkippedWithoutLosingWhatFollows) {
  const Case cases[] = {
      {"\xFF"
       "A",
       {'A'}},  // not a lead byte
      {"\x80"
       "A",
       {'A'}},           // a stray continuation byte
      {"A\xCE", {'A'}},  // cut short at the end
      {"\xCE"
       "A",
       {'A'}},  // a lead byte without its continuation
      {"\xC0\xAF"
       "A",
       {'A'}},  // an overlong '/'
      {"\xED\xA0\x80"
       "A",
       {'A'}},  // a surrogate
      {"\xF4\x90\x80\x80"
       "A",
       {'A'}},  // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    std::vector<Key> expected;
    for (const std::uint8_t character : c.characters) expected.push_back(CharKey(character));
    EXPECT_EQ(TextInputKeys(c.utf8), expected) << testing::PrintToString(c.utf8);
  }
}

}  // namespace
}  // namespace vord::platform
