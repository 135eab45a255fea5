/*
 * Checks the decisions on typed answers without a screen or keys. KeyLetter reduces an answer to
 * its upper-cased first character, the form in which CommandOf knows S and Q. ChoosePolarity
 * settles the polarity and gives the letter that ApplyRules takes along with a prompt and a
 * number. ApplyRules then yields the value to store, with a default to echo where one applies, or
 * a message and a retry text on refusal.
 */
#include "entry/validation_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vord::entry {
namespace {

constexpr std::string_view kAgain = " Press <ENTER> to try again.";
constexpr std::string_view kAgian = " Press <ENTER> to try agian.";

// One call of ApplyRules and the whole result expected. Accepted cases have empty texts with
// widths of 0; rejected ones have no echo.
struct RuleCase {
  Prompt prompt;
  char polarity;
  float typed;
  bool accepted;
  // The typed number unless a rule replaces it: a PNP supply of -12 becomes 12, a frequency of 30
  // becomes 60. A rejected number comes back unchanged, -81 as -81.
  float stored;
  // Set only where a typed 0 takes a default, so that the field shows the number used. A frequency
  // of 30 also becomes 60 but has no echo.
  std::string_view echo;
  std::string_view message;
  // Not the length of the text: " Beyond design range." has 21 characters and a width of 65.
  int message_width;
  std::string_view retry;
  int retry_width;
  // The row of the prompt's cursor, given for accepted cases too. The retry text goes on the row
  // below, so the supply uses 7 and 8.
  int message_row;
};

// clang-format off
const RuleCase kRuleCases[] = {
    // NPN supply: 3 to 40 inclusive.
    {Prompt::kSupply, 'N', 3, true, 3, "", "", 0, "", 0, 7},
    {Prompt::kSupply, 'N', 40, true, 40, "", "", 0, "", 0, 7},
    {Prompt::kSupply, 'N', 12, true, 12, "", "", 0, "", 0, 7},
    {Prompt::kSupply, 'N', 2.99F, false, 2.99F, "", " Supply voltage should not less then 3 volts.", 56,
     kAgain, 28, 7},
    {Prompt::kSupply, 'N', 0, false, 0, "", " Supply voltage should not less then 3 volts.", 56,
     kAgain, 28, 7},
    {Prompt::kSupply, 'N', -5, false, -5, "", " NPN design requires +Vcc supply.", 56, kAgain, 28, 7},
    {Prompt::kSupply, 'N', 40.5F, false, 40.5F, "", " Must be 40 volts or less for this design.", 56,
     kAgain, 28, 7},
    {Prompt::kSupply, 'N', 3.402823466e38F, false, 3.402823466e38F, "",
     " Must be 40 volts or less for this design.", 56, kAgain, 28, 7},
    // PNP supply: -80 to -3 inclusive, stored as the magnitude.
    {Prompt::kSupply, 'P', -3, true, 3, "", "", 0, "", 0, 7},
    {Prompt::kSupply, 'P', -80, true, 80, "", "", 0, "", 0, 7},
    {Prompt::kSupply, 'P', -12, true, 12, "", "", 0, "", 0, 7},
    {Prompt::kSupply, 'P', 0, false, 0, "", " Supply voltage shouldn't be less then -3 volts.", 56,
     kAgain, 28, 7},
    {Prompt::kSupply, 'P', -2.5F, false, -2.5F, "", " Supply voltage shouldn't be less then -3 volts.",
     56, kAgain, 28, 7},
    {Prompt::kSupply, 'P', 5, false, 5, "", " PNP design requires -Vcc supply.", 56, kAgain, 28, 7},
    {Prompt::kSupply, 'P', -81, false, -81, "", " Must be -80 volts or less for this design.", 57,
     kAgain, 28, 7},
    // Frequency: 0 echoes the default, below 60 takes it silently.
    {Prompt::kFrequency, 'N', 0, true, 60, "60", "", 0, "", 0, 9},
    {Prompt::kFrequency, 'N', 30, true, 60, "", "", 0, "", 0, 9},
    {Prompt::kFrequency, 'N', 59.9F, true, 60, "", "", 0, "", 0, 9},
    {Prompt::kFrequency, 'N', 60, true, 60, "", "", 0, "", 0, 9},
    {Prompt::kFrequency, 'N', 2.5e8F, true, 2.5e8F, "", "", 0, "", 0, 9},
    {Prompt::kFrequency, 'N', 3e8F, false, 3e8F, "", " That frequency is inpractical for this design.",
     65, kAgain, 44, 9},
    {Prompt::kFrequency, 'N', -1, false, -1, "", " Frequency must be positive.", 65, kAgain, 44, 9},
    // Input signal: above 0, up to 1.
    {Prompt::kInput, 'N', 1, true, 1, "", "", 0, "", 0, 12},
    {Prompt::kInput, 'N', 0.001F, true, 0.001F, "", "", 0, "", 0, 12},
    {Prompt::kInput, 'N', 1.5F, false, 1.5F, "", " Beyond design range.", 65, kAgian, 28, 12},
    {Prompt::kInput, 'N', 0, false, 0, "", " The input signal can not be 0.", 65, kAgain, 33, 12},
    {Prompt::kInput, 'N', -0.2F, false, -0.2F, "", " The input signal must be a positive value.", 65,
     kAgian, 28, 12},
    // Load: 0 echoes the default, no upper limit.
    {Prompt::kLoad, 'N', 0, true, 1000, "1000", "", 0, "", 0, 14},
    {Prompt::kLoad, 'N', 1e7F, true, 1e7F, "", "", 0, "", 0, 14},
    {Prompt::kLoad, 'N', 3.402823466e38F, true, 3.402823466e38F, "", "", 0, "", 0, 14},
    {Prompt::kLoad, 'N', -50, false, -50, "", " The load must be a positive value.", 56, kAgian, 50, 14},
    // The polarity letter only matters at the supply.
    {Prompt::kLoad, 'P', 0, true, 1000, "1000", "", 0, "", 0, 14},
    // The tolerance is stored unchecked.
    {Prompt::kTolerance, 'N', 7, true, 7, "", "", 0, "", 0, 17},
    {Prompt::kTolerance, 'N', -3, true, -3, "", "", 0, "", 0, 17},
};
// clang-format on

TEST(ApplyRules, DecidesEachCaseWithItsMessage) {
  for (const RuleCase& c : kRuleCases) {
    SCOPED_TRACE(testing::Message() << "prompt " << static_cast<int>(c.prompt) << " " << c.polarity
                                    << " value " << c.typed);
    const RuleResult result = ApplyRules(c.prompt, c.polarity, c.typed);
    EXPECT_EQ(result.accepted, c.accepted);
    EXPECT_EQ(result.value, c.stored);
    EXPECT_EQ(result.echo, c.echo);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.message_width, c.message_width);
    EXPECT_EQ(result.retry, c.retry);
    EXPECT_EQ(result.retry_width, c.retry_width);
    EXPECT_EQ(result.message_row, c.message_row);
    EXPECT_EQ(result.retry_row(), c.message_row + 1);
  }
}

TEST(ApplyRules, EchoesDefaultsAtTheFieldCursor) {
  const RuleResult frequency = ApplyRules(Prompt::kFrequency, 'N', 0);
  EXPECT_EQ(frequency.echo_row, 9);
  EXPECT_EQ(frequency.echo_column, 64);
  const RuleResult load = ApplyRules(Prompt::kLoad, 'N', 0);
  EXPECT_EQ(load.echo_row, 14);
  EXPECT_EQ(load.echo_column, 41);
}

TEST(ApplyRules, MessagesFitTheirWidthsInsideThePanel) {
  // Between them the values reach refusals on both sides: 2.99 and 40.5 for an NPN supply, -81 and
  // 5 for a PNP one, -1 and 3e8 for the frequency, 0 and 1.5 for the input.
  const float probes[] = {-1e9F, -81, -5, -1, -0.2F, 0, 1.5F, 2.99F, 5, 40.5F, 3e8F};
  const Prompt prompts[] = {Prompt::kSupply, Prompt::kFrequency, Prompt::kInput, Prompt::kLoad};
  for (const char polarity : {'N', 'P'}) {
    for (const Prompt prompt : prompts) {
      for (const float probe : probes) {
        const RuleResult result = ApplyRules(prompt, polarity, probe);
        // A number refused in one place may be accepted in another, as -5 is for PNP but not for
        // NPN. Accepted results carry no text, and front() on an empty view is undefined.
        if (result.accepted) continue;
        SCOPED_TRACE(std::string(result.message));
        EXPECT_LE(static_cast<int>(result.message.size()), result.message_width);
        EXPECT_LE(static_cast<int>(result.retry.size()), result.retry_width);
        // Column 72 is the last one allowed. The widest message, 65, fits only if the panel starts
        // at column 8 or further left.
        EXPECT_LE(kPanelColumn + result.message_width - 1, 72);
        EXPECT_EQ(result.message.front(), ' ');
        EXPECT_EQ(result.retry.front(), ' ');
      }
    }
  }
}

TEST(KeyLetter, IsTheFirstCharacterUpperCased) {
  EXPECT_EQ(KeyLetter(""), '\0');
  EXPECT_EQ(KeyLetter("s"), 'S');
  EXPECT_EQ(KeyLetter("Sixty"), 'S');
  EXPECT_EQ(KeyLetter("quit"), 'Q');
  EXPECT_EQ(KeyLetter("12"), '1');
  // A byte above 127 comes back as it is. Where char is signed it is negative, which std::toupper
  // does not accept without a cast to unsigned char.
  EXPECT_EQ(KeyLetter("\x82"), '\x82');
}

TEST(CommandOf, OnlySAndQAreCommands) {
  EXPECT_EQ(CommandOf('S'), Command::kRestart);
  EXPECT_EQ(CommandOf('Q'), Command::kQuit);
  // CommandOf does not fold case itself, so a caller has to pass the answer through KeyLetter
  // first.
  EXPECT_EQ(CommandOf('s'), Command::kNone);
  EXPECT_EQ(CommandOf('\0'), Command::kNone);
  EXPECT_EQ(CommandOf('N'), Command::kNone);
}

// The first letter decides, so "pnp" and "Pnp" both give PNP. The other answers, the empty one
// included, become NPN, and only this fallback sets an echo; a recognised answer needs none.
TEST(ChoosePolarity, FallsBackToNpnWithAnEcho) {
  struct {
    std::string_view answer;
    std::string_view polarity;
    char key_letter;
    std::string_view echo;
  } const cases[] = {
      {"N", "NPN", 'N', ""},   {"n", "NPN", 'N', ""},    {"npn", "NPN", 'N', ""},
      {"P", "PNP", 'P', ""},   {"pnp", "PNP", 'P', ""},  {"Pnp", "PNP", 'P', ""},
      {"", "NPN", 'N', "NPN"}, {"x", "NPN", 'N', "NPN"}, {"1", "NPN", 'N', "NPN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer));
    const PolarityChoice choice = ChoosePolarity(c.answer);
    EXPECT_EQ(choice.polarity, c.polarity);
    EXPECT_EQ(choice.key_letter, c.key_letter);
    EXPECT_EQ(choice.echo, c.echo);
    if (!c.echo.empty()) {
      EXPECT_EQ(choice.echo_row, 4);
      EXPECT_EQ(choice.echo_column, 46);
    }
  }
}

}  // namespace
}  // namespace vord::entry
