#include "report/html_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vord::report {
namespace {

TEST(HtmlTextTest, EscapesEveryMarkupCharacter) {
  EXPECT_EQ(EscapeHtml(R"(<a href="x">R&D 'ok'</a>)"),
            "&lt;a href=&quot;x&quot;&gt;R&amp;D &#39;ok&#39;&lt;/a&gt;");
  EXPECT_EQ(EscapeHtml("14.7 \u03a9"), "14.7 \u03a9");
}

TEST(HtmlTextTest, Base64MatchesTheStandardsVectors) {
  const struct {
    std::string_view text;
    std::string_view base64;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"},
               {"\xff\xfe", "//4="}};
  for (const auto& c : cases) EXPECT_EQ(Base64(c.text), c.base64) << c.text;
}

TEST(HtmlTextTest, JsonCannotEndItsScriptElement) {
  EXPECT_EQ(ScriptSafeJson(R"({"a":"</script><b>"})"), R"({"a":"<\/script><b>"})");
  EXPECT_EQ(ScriptSafeJson("<<//"), "<<\\//");
}

TEST(HtmlTextTest, TableCellEscapesItsText) {
  EXPECT_EQ(TableCell("a<b"), "<td>a&lt;b</td>");
  EXPECT_EQ(TableCell("1", "num"), "<td class=\"num\">1</td>");
}

// A figure and its unit stay on one line; other words, and a number that
// only starts a word, are left to wrap.
TEST(HtmlTextTest, AFigureKeepsItsUnit) {
  const struct {
    std::string_view text;
    std::string_view html;
  } cases[] = {
      {"THD is 31.4 %, above the limit of 10 %",
       "THD is <span class=\"figure\">31.4 %</span>, above the limit of "
       "<span class=\"figure\">10 %</span>"},
      {"VCE falls to 0.0787 V at 1.5e-3 s",
       "VCE falls to <span class=\"figure\">0.0787 V</span> "
       "at <span class=\"figure\">1.5e-3 s</span>"},
      {"-3 dB at 11.8 Hz, R 4.7 k\u03a9",
       "<span class=\"figure\">-3 dB</span> at <span class=\"figure\">11.8 Hz</span>, R "
       "<span class=\"figure\">4.7 k\u03a9</span>"},
      {"R1 -5 %, 2 Volts", "R1 <span class=\"figure\">-5 %</span>, 2 Volts"},
      {"a < 3 V", "a &lt; <span class=\"figure\">3 V</span>"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeHtmlKeepingFigures(c.text), c.html) << c.text;
}

}  // namespace
}  // namespace vord::report
