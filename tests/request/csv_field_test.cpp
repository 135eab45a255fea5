#include <gtest/gtest.h>

#include <string>

#include "request/outcome_csv.h"

namespace vord::request {
namespace {

TEST(CsvField, QuotesSeparatorsAndEscapesControlBytes) {
  const struct {
    std::string text;
    std::string field;
  } cases[] = {
      {"N, 12", "\"N, 12\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"plain text", "plain text"},
      {"a\x1F"
       "b",
       "a\\x1Fb"},
      {std::string("\0\x01\x7F", 3), "\\x00\\x01\\x7F"},
      {"cut\r\nhere", "cut\\x0D\\x0Ahere"},
      {"x\x1F,\"", "\"x\\x1F,\"\"\""},
      {"tab\tkept", "tab\tkept"},
      {"\xC3\xA9\xFF", "\xC3\xA9\xFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CsvField(c.text), c.field) << c.text;
  }
}

}  // namespace
}  // namespace vord::request
