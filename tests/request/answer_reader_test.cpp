// The answer lines of an input as every tool reads them: what is skipped,
// what is refused, the line numbers, and a line too long never held.
#include "request/answer_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vord::request {
namespace {

// Each line the reader gives, as "number kind text-or-error", then how it ended.
std::vector<std::string> ReadAll(const std::string& input) {
  platform::TextSource source(input);
  AnswerReader reader(source);
  std::vector<std::string> seen;
  while (true) {
    const InputLine line = reader.Next();
    const std::string number = std::to_string(line.number);
    switch (line.kind) {
      case InputLine::Kind::kAnswers:
        seen.push_back(number + " answers " + line.text + " [" + line.answers[1] + "]");
        continue;
      case InputLine::Kind::kRefused:
        seen.push_back(number + " refused " + line.error + " [" + line.text + "]");
        continue;
      case InputLine::Kind::kEnd:
        seen.push_back(number + " end");
        return seen;
      case InputLine::Kind::kFailed:
        seen.push_back(number + " failed");
        return seen;
      case InputLine::Kind::kEndless:
        seen.push_back(number + " endless");
        return seen;
    }
  }
}

TEST(AnswerReader, SkipsBlanksCommentsAndAFirstHeader) {
  const std::string too_long(kMaxLineBytes + 1, '5');
  const std::string longest = "N," + std::string(kMaxLineBytes - 2, ' ');
  const struct {
    std::string input;
    std::vector<std::string> seen;
  } kCases[] = {
      {"", {"0 end"}},
      {"N,12,60,0.1,1000,5", {"1 answers N,12,60,0.1,1000,5 [12]", "1 end"}},
      {"\n# c\npol,vcc,f,vin,rl,tol\r\nN,12,,,,\r\n", {"4 answers N,12,,,, [12]", "4 end"}},
      // Only the first line that is no blank or comment can be a header.
      {"N,12,,,,\npol,vcc,f,vin,rl,tol\n",
       {"1 answers N,12,,,, [12]", "2 answers pol,vcc,f,vin,rl,tol [vcc]", "2 end"}},
      {"N,12\nN,\"12\"x,,,,\n",
       {"1 refused expected 6 comma-separated answers, found 2 [N,12]",
        "2 refused answer 2 has text after its closing quote [N,\"12\"x,,,,]", "2 end"}},
      // Too long: refused without its text; a comment that long is skipped.
      {too_long + "\n# " + too_long + "\nN,3,,,,\n",
       {"1 refused line too long []", "3 answers N,3,,,, [3]", "3 end"}},
      // A carriage return before the end does not count towards the bound.
      {longest + "\r\n",
       {"1 refused expected 6 comma-separated answers, found 2 [" + longest + "]", "1 end"}},
      {too_long + "\r\n", {"1 refused line too long []", "1 end"}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ReadAll(c.input), c.seen) << c.input.substr(0, 40);
  }
}

}  // namespace
}  // namespace vord::request
