#include "pc/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace vord::platform {
namespace {

// Every scalar value written and read back is itself, in the shortest form.
TEST(Utf8, EveryCodePointReadsBackAsWritten) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // surrogates are no scalar values
    std::string text;
    AppendUtf8(c, text);
    const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    ASSERT_EQ(text.size(), length) << std::hex << static_cast<unsigned>(c);
    const auto read = DecodeUtf8At(text, 0);
    ASSERT_TRUE(read.has_value()) << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(read->code_point, c);
    ASSERT_EQ(read->length_bytes, length);
  }
}

TEST(Utf8, WritesTheKnownForms) {
  std::string text;
  AppendUtf8(U'\u00B5', text);  // micro sign
  AppendUtf8(U'\u2126', text);  // ohm sign
  AppendUtf8(U'\U0001F600', text);
  EXPECT_EQ(text, "\xC2\xB5\xE2\x84\xA6\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace vord::platform
