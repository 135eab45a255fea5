/*
 * Checks the verdict that VerdictLine gives for one answer line: the sentences under "aside" with
 * their tones, the short "summary", and the "error" of a refused line. VerdictOf parses the line,
 * has it judged with the process's simulator and parses the JSON that comes back; AllText joins
 * the sentences for searching. The tests that look for simulated findings first assert that there
 * is a simulator.
 */
#include "batch/batch_verdict.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "request/answer_line.h"
#include "simulate/ngspice_simulator.h"

namespace vord::batch {
namespace {

// The verdict of one answer line, simulated in this process.
nlohmann::json VerdictOf(const std::string& line) {
  values::TableShelf shelf(VORD_TEST_DATA_FOLDER);
  const request::ParsedLine parsed = request::ParseAnswerLine(line);
  // A fatal ASSERT cannot be used in a function that returns a value, so a wrong kind is recorded
  // and the run goes on.
  EXPECT_EQ(parsed.kind, request::LineKind::kAnswers) << line;
  return nlohmann::json::parse(
      VerdictLine(parsed.answers, line, shelf, simulate::ProcessSimulator()));
}

// Call this only on a verdict that has "aside": reading a missing key of a const JSON object is
// undefined, and a refused line has none.
std::string AllText(const nlohmann::json& verdict) {
  std::string text;
  for (const nlohmann::json& line : verdict["aside"])
    text += line["text"].get<std::string>() + "\n";
  return text;
}

TEST(Verdict, EachFaultHasItsSentence) {
  ASSERT_TRUE(simulate::ProcessSimulator()) << "no simulator";
  // Each sentence is only a fragment, so a small shift in a simulated number does not break the
  // test. A line listed twice must hold both fragments.
  const struct {
    const char* line;
    const char* sentence;
  } cases[] = {
      // The worked example distorts 42 % at its largest input.
      {"N,12,60,0.1,1000,5", "it distorts"},
      {"N,12,60,0.1,1000,5", "(the output clips at +"},
      // A finished panel whose VCEQ is negative.
      {"P,-13.21,71.69,0.1857,30.1,10", "The panel's VCEQ is -"},
      // A stage that attenuates.
      {"N,12,250M,0.1,1000,5", ": the output is smaller than the input."},
  };
  for (const auto& c : cases) {
    const nlohmann::json verdict = VerdictOf(c.line);
    EXPECT_NE(AllText(verdict).find(c.sentence), std::string::npos)
        << c.line << " wants \"" << c.sentence << "\" in:\n"
        << AllText(verdict);
  }
}

TEST(Verdict, TheSoundDesignInOneLineAndTheSummaryInAFewWords) {
  ASSERT_TRUE(simulate::ProcessSimulator()) << "no simulator";
  const nlohmann::json verdict = VerdictOf("N,12,60,0.1,1000,5");
  // Entries 0 and 1 are read below, so a shorter list must stop the test here.
  ASSERT_GE(verdict["aside"].size(), 2U);
  EXPECT_EQ(verdict["aside"][0]["tone"], "bad");
  const std::string sound = verdict["aside"][1]["text"];
  EXPECT_EQ(sound.rfind("Sound design: ", 0), 0U) << sound;
  EXPECT_EQ(verdict["aside"][1]["tone"], "good");
  const std::string summary = verdict["summary"];
  EXPECT_EQ(summary.rfind("distorts (THD ", 0), 0U) << summary;
  EXPECT_NE(summary.find("design meets it"), std::string::npos) << summary;
}

// A negative supply for an N design still parses into answers; the refusal comes out of
// VerdictLine.
TEST(Verdict, ARefusedLineIsAnError) {
  values::TableShelf shelf(VORD_TEST_DATA_FOLDER);
  const request::ParsedLine parsed = request::ParseAnswerLine("N,-12,60,0.1,1000,5");
  const nlohmann::json verdict = nlohmann::json::parse(
      VerdictLine(parsed.answers, "N,-12,60,0.1,1000,5", shelf, simulate::ProcessSimulator()));
  ASSERT_TRUE(verdict.contains("error"));
  EXPECT_FALSE(verdict.contains("aside"));
}

}  // namespace
}  // namespace vord::batch
