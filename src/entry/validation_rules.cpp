/*
 * Decides about answers by walking constant rule tables. ApplyRules takes the table of the prompt,
 * stops at the first rule whose test holds and copies its outcome into a RuleResult, with screen
 * positions from the prompt's layout. Nothing is printed or stored here: the caller writes the
 * value back and shows the echo or message. ChoosePolarity has to run before the supply is
 * checked, since its key letter chooses between the NPN and PNP tables.
 */
#include "entry/validation_rules.h"

#include <array>
#include <cmath>
#include <span>
#include <string>

#include "pc/console.h"

namespace vord::entry {
namespace {

// The value stands on the left of each test, so kLess means value < limit. A kAlways rule closes
// each table, so a number that passes the checks still meets a rule.
enum class Test { kLess, kEqual, kGreater, kAlways };
enum class Outcome { kReject, kReplace, kAccept, kAcceptMagnitude };

// One rule: when `value <test> limit` holds, `outcome` decides. A
// replacement puts `replacement` in the field and prints `echo` unless empty.
struct Rule {
  Test test = Test::kAlways;
  float limit = 0;
  Outcome outcome = Outcome::kAccept;
  // Read only for kReplace, as is `echo`; the message and retry members are read only for kReject.
  float replacement = 0;
  std::string_view echo;
  std::string_view message;
  int message_width = 0;
  std::string_view retry;
  int retry_width = 0;
};

constexpr std::string_view kTryAgain = " Press <ENTER> to try again.";
constexpr std::string_view kTryAgainMisspelt = " Press <ENTER> to try agian.";

// clang-format off
constexpr std::array<Rule, 4> kNpnSupplyRules = {{
    {Test::kLess, 0, Outcome::kReject, 0, "", " NPN design requires +Vcc supply.", 56, kTryAgain, 28},
    {Test::kLess, 3, Outcome::kReject, 0, "", " Supply voltage should not less then 3 volts.", 56,
     kTryAgain, 28},
    {Test::kGreater, 40, Outcome::kReject, 0, "", " Must be 40 volts or less for this design.", 56,
     kTryAgain, 28},
    {Test::kAlways, 0, Outcome::kAccept, 0, "", "", 0, "", 0},
}};

// PNP supplies are entered as negative numbers, so the tests are mirrored. 5 stops at the first
// rule; 0 and -2 stop at the second, being greater than -3; -90 stops at the third; -12 passes and
// is stored as 12.
constexpr std::array<Rule, 4> kPnpSupplyRules = {{
    {Test::kGreater, 0, Outcome::kReject, 0, "", " PNP design requires -Vcc supply.", 56, kTryAgain,
     28},
    {Test::kGreater, -3, Outcome::kReject, 0, "",
     " Supply voltage shouldn't be less then -3 volts.", 56, kTryAgain, 28},
    {Test::kLess, -80, Outcome::kReject, 0, "", " Must be -80 volts or less for this design.", 57,
     kTryAgain, 28},
    {Test::kAlways, 0, Outcome::kAcceptMagnitude, 0, "", "", 0, "", 0},
}};

// The test for 0 must precede the one for less than 60, which 0 also meets: 0 becomes 60 with an
// echo, while 25 becomes 60 silently.
constexpr std::array<Rule, 5> kFrequencyRules = {{
    {Test::kLess, 0, Outcome::kReject, 0, "", " Frequency must be positive.", 65, kTryAgain, 44},
    {Test::kEqual, 0, Outcome::kReplace, 60, "60", "", 0, "", 0},
    {Test::kLess, 60, Outcome::kReplace, 60, "", "", 0, "", 0},
    {Test::kGreater, 2.5e8F, Outcome::kReject, 0, "",
     " That frequency is inpractical for this design.", 65, kTryAgain, 44},
    {Test::kAlways, 0, Outcome::kAccept, 0, "", "", 0, "", 0},
}};

// Unlike the frequency and load, a 0 here has no default and is rejected. Exactly 1 is still
// accepted.
constexpr std::array<Rule, 4> kInputRules = {{
    {Test::kLess, 0, Outcome::kReject, 0, "", " The input signal must be a positive value.", 65,
     kTryAgainMisspelt, 28},
    {Test::kEqual, 0, Outcome::kReject, 0, "", " The input signal can not be 0.", 65, kTryAgain, 33},
    {Test::kGreater, 1, Outcome::kReject, 0, "", " Beyond design range.", 65, kTryAgainMisspelt, 28},
    {Test::kAlways, 0, Outcome::kAccept, 0, "", "", 0, "", 0},
}};

constexpr std::array<Rule, 3> kLoadRules = {{
    {Test::kEqual, 0, Outcome::kReplace, 1000, "1000", "", 0, "", 0},
    {Test::kLess, 0, Outcome::kReject, 0, "", " The load must be a positive value.", 56,
     kTryAgainMisspelt, 50},
    {Test::kAlways, 0, Outcome::kAccept, 0, "", "", 0, "", 0},
}};

// Lets prompts without checks go through the same walk as the others, so ApplyRules needs no
// special case.
constexpr std::array<Rule, 1> kNoRules = {{
    {Test::kAlways, 0, Outcome::kAccept, 0, "", "", 0, "", 0},
}};
// clang-format on

std::span<const Rule> RulesOf(Prompt prompt, char polarity_key_letter) {
  switch (prompt) {
    case Prompt::kSupply:
      // Compares with upper case only, which is the form ChoosePolarity hands out.
      if (polarity_key_letter == 'P') return kPnpSupplyRules;
      return kNpnSupplyRules;
    case Prompt::kFrequency:
      return kFrequencyRules;
    case Prompt::kInput:
      return kInputRules;
    case Prompt::kLoad:
      return kLoadRules;
    case Prompt::kPolarity:
    case Prompt::kTolerance:
      break;
  }
  return kNoRules;
}

bool Holds(const Rule& rule, float value) {
  switch (rule.test) {
    case Test::kLess:
      return value < rule.limit;
    case Test::kEqual:
      // An exact comparison is enough: the tables use it only with 0, and SingleValue has already
      // turned numbers too small for a float into 0.
      return value == rule.limit;
    case Test::kGreater:
      return value > rule.limit;
    case Test::kAlways:
      return true;
  }
  return false;
}

}  // namespace

char KeyLetter(std::string_view answer) {
  // Calling front() on an empty string is undefined, so the empty answer leaves first.
  if (answer.empty()) return '\0';
  return platform::UpperCase(answer.substr(0, 1)).front();
}

// Expects a letter already upper-cased by KeyLetter. Only the first character counts, so "quit"
// works like "q".
Command CommandOf(char key_letter) {
  if (key_letter == 'S') return Command::kRestart;
  if (key_letter == 'Q') return Command::kQuit;
  return Command::kNone;
}

PolarityChoice ChoosePolarity(std::string_view answer) {
  const char key_letter = KeyLetter(answer);
  if (key_letter == 'P') return PolarityChoice{"PNP", 'P', "", 0, 0};
  if (key_letter == 'N') return PolarityChoice{"NPN", 'N', "", 0, 0};
  // Only the fallback is echoed, one column inside the polarity field (row 4, column 46), to show
  // which polarity was taken.
  const PromptLayout& layout = LayoutOf(Prompt::kPolarity);
  return PolarityChoice{"NPN", 'N', "NPN", layout.cursor_row(), layout.cursor_column()};
}

RuleResult ApplyRules(Prompt prompt, char polarity_key_letter, float value) {
  const PromptLayout& layout = LayoutOf(prompt);
  RuleResult result;
  result.value = value;
  // Set for accepted numbers too. The retry row follows from it: a supply message on row 7 puts
  // the retry text on row 8.
  result.message_row = layout.prompt_row;
  for (const Rule& rule : RulesOf(prompt, polarity_key_letter)) {
    if (!Holds(rule, value)) continue;
    switch (rule.outcome) {
      case Outcome::kReject:
        result.accepted = false;
        result.message = rule.message;
        result.message_width = rule.message_width;
        result.retry = rule.retry;
        result.retry_width = rule.retry_width;
        break;
      case Outcome::kReplace:
        result.value = rule.replacement;
        result.echo = rule.echo;
        if (!rule.echo.empty()) {
          result.echo_row = layout.cursor_row();
          result.echo_column = layout.cursor_column();
        }
        break;
      case Outcome::kAcceptMagnitude:
        result.value = std::fabs(value);
        break;
      case Outcome::kAccept:
        break;
    }
    // The breaks above leave only the switch; this one ends the walk. Without it a PNP supply of 5
    // would have its message overwritten by the -3 volt rule.
    break;
  }
  return result;
}

}  // namespace vord::entry
