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

}  // namespace
}  // namespace vord::report
