// What the parameter form decides about an answer, as pure functions over
// data tables: the key letter and its commands, the polarity fallback, and
// the ordered rules that accept, replace or reject the four checked numbers.
// The form and the batch tool share them; neither screen nor host is touched.
#pragma once

#include <string_view>

#include "entry/prompt_table.h"

namespace vord::entry {

// The key letter of an answer: its first character with a to z upper-cased;
// '\0' for an empty answer, which matches nothing.
char KeyLetter(std::string_view answer);

// What a key letter asks for at any of the six prompts.
enum class Command { kNone, kRestart, kQuit };
Command CommandOf(char key_letter);

// The polarity an answer selects. `key_letter` (N or P) later selects the
// supply rules. A non-empty `echo` is printed at (`echo_row`, `echo_column`)
// in bright white on blue: the fallback to NPN for any answer whose key
// letter is neither N nor P, the empty answer included.
struct PolarityChoice {
  std::string_view polarity;  // "NPN" or "PNP"
  char key_letter = 'N';
  std::string_view echo;
  int echo_row = 0;
  int echo_column = 0;
};
// For an answer whose command is kNone.
PolarityChoice ChoosePolarity(std::string_view answer);

// The outcome of a prompt's rules for one stored number.
// Accepted: `value` is what the field holds from now on (the number itself,
// a default, or the PNP supply's magnitude); a non-empty `echo` is printed at
// (`echo_row`, `echo_column`) in bright white on blue.
// Rejected: `value` is the number unchanged; `message` padded with blanks to
// `message_width` goes at column kPanelColumn of `message_row`, and `retry`
// padded to `retry_width` is the prompt of the line input at column
// kPanelColumn of `retry_row()`, both in black on white.
struct RuleResult {
  bool accepted = true;
  float value = 0;
  std::string_view echo;
  int echo_row = 0;
  int echo_column = 0;
  std::string_view message;
  int message_width = 0;
  std::string_view retry;
  int retry_width = 0;
  int message_row = 0;

  [[nodiscard]] int retry_row() const { return message_row + 1; }
};

// Walks the rules of `prompt` in order; the first test that holds decides.
// For the supply, `polarity_key_letter` P selects the PNP rules and anything
// else the NPN rules. The polarity and tolerance prompts have no rules: the
// value is accepted as it is.
RuleResult ApplyRules(Prompt prompt, char polarity_key_letter, float value);

}  // namespace vord::entry
