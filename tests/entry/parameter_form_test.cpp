// The form driven key by key through the scripted host: what each typed
// answer leaves in the design record, which messages it draws, and what S and
// Q do at every prompt.
#include "entry/parameter_form.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "pc/console.h"
#include "pc/screen.h"
#include "record/design_record.h"

namespace vord::entry {
namespace {

using platform::Keys;

// Every rejection message, to recognise one on a snapshot of the screen.
constexpr std::string_view kMessages[] = {
    " NPN design requires +Vcc supply.",
    " Supply voltage should not less then 3 volts.",
    " Must be 40 volts or less for this design.",
    " PNP design requires -Vcc supply.",
    " Supply voltage shouldn't be less then -3 volts.",
    " Must be -80 volts or less for this design.",
    " Frequency must be positive.",
    " That frequency is inpractical for this design.",
    " The input signal must be a positive value.",
    " The input signal can not be 0.",
    " Beyond design range.",
    " The load must be a positive value.",
};

// Text of `row` from `column` to column 72, trailing blanks removed.
std::string TextFrom(const platform::Screen& screen, int row, int column) {
  // Columns count from 1 and the string from 0, so column 8 starts at index 7 and takes 73 - 8 =
  // 65 characters, ending with column 72.
  std::string text = screen.RowText(row).substr(static_cast<std::size_t>(column - 1), 73 - column);
  // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased and the result is empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// What one scripted run leaves behind, kept so that it outlives the host and the console. A run
// ends in one of two ways: returned is true, or exit_status holds a value because ProgramExit was
// thrown.
struct FormRun {
  design::DesignRecord record;
  bool returned = false;
  // Empty unless ProgramExit was caught. A typed Q and the end of the keys both throw it, so
  // script_ran_out is needed to tell them apart.
  std::optional<int> exit_status;
  // True when even the spare line was consumed, which means that the form asked for more answers
  // than the case supplied.
  bool script_ran_out = false;
  int bells = 0;
  // Rejection messages on the screen while the form waited, in order.
  std::vector<std::string> messages;
  // The screen as the form left it.
  platform::Screen screen;
  // Filled only with keep_waits. Entry n is the screen as it stood after n keys had been taken.
  std::vector<platform::Screen> waits;
};

// Types each answer followed by Enter; one spare line after the last answer
// tells a form that returned from one that ran out of keys.
FormRun RunForm(const std::vector<std::string>& answers, bool keep_waits = false) {
  Keys keys;
  for (const std::string& answer : answers) keys.Line(answer);
  keys.Line("spare");
  FormRun run;
  platform::ScriptedHost host(keys);
  platform::Console console(run.screen, host);
  // Must be set before EnterParameters starts, or the first waits would go unseen. The callback
  // holds run by reference, so it must not be called once this function has returned.
  host.set_on_wait([&run, keep_waits](const platform::Screen& screen) {
    if (keep_waits) run.waits.push_back(screen);
    std::string seen;
    for (int row = 1; row <= platform::kTextRows && seen.empty(); ++row) {
      // Column 8 is where a message starts, its leading blank included. The match is exact over
      // columns 8 to 72, so a message with remains of the prompt behind it is not recognised and
      // the case fails on the missing message.
      const std::string text = TextFrom(screen, row, 8);
      for (const std::string_view message : kMessages) {
        if (text == message) seen = text;
      }
    }
    if (seen.empty()) {
      // The empty entry marks a wait without a message and so separates two showings of the same
      // text. The waits for the single keys of a retry answer such as "Quit" add up to one entry,
      // but the same refusal after a new attempt counts again.
      run.messages.push_back("");
    } else if (run.messages.empty() || run.messages.back() != seen) {
      run.messages.push_back(seen);
    }
  });
  // Only ProgramExit is caught. It skips the assignment to returned, and the results of the run
  // are still gathered below.
  try {
    EnterParameters(console, run.record);
    run.returned = true;
  } catch (const platform::ProgramExit& exit) {
    run.exit_status = exit.status;
  }
  run.script_ran_out = host.keys_left() == 0;
  run.bells = host.bells();
  std::erase(run.messages, "");
  return run;
}

// Both ends return normally from EnterParameters and differ in record.restart. Quitting has no
// value here because it throws, and it has its own test.
enum class End { kFilled, kRestart };

// One script and the record expected after it. Six answers are the straight road: polarity,
// supply, frequency, input, load, tolerance. A rejection costs two more: in N, 2.99, "", 15, "",
// 0.1, "", 5 the 2.99 is refused, the first "" ends the wait behind the message, 15 goes in as the
// supply and the next "" takes the default frequency of 60.
struct FormCase {
  const char* name;
  std::vector<std::string> answers;
  End end;
  const char* polarity;
  // Expected with the sign as stored: an accepted PNP supply of -12 is 12 here, while a rejected
  // -5 followed by S stays -5.
  float Vcc;
  float fLow;
  float Vin;
  float RL;
  float tol;
  // Chosen from the supply once that is accepted: with N, 15 volts gives 2N5089 and 15.5 gives
  // 2N3904. Empty when the form ends before that.
  const char* Q1;
  std::vector<std::string> messages;
  // What the polarity, frequency and load fields show afterwards, from the
  // cursor column; nullptr where it does not matter.
  const char* shown_polarity;
  // Compared apart from fLow because the two can differ: a typed 0 is overwritten on the screen
  // with 60, but a typed 30 stays visible although 60 is stored.
  const char* shown_frequency;
  const char* shown_load;
};

// clang-format off
const FormCase kFormCases[] = {
    {"road of one design", {"N", "12", "", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {}, "N", "60", "1000"},
    // Supply, NPN.
    {"npn 3 V", {"N", "3", "60", "1", "1000", "1"}, End::kFilled,
     "NPN", 3, 60, 1, 1000, 1, "2N918", {}, nullptr, "60", "1000"},
    {"npn 40 V", {"N", "40", "60", "1", "1000", "10"}, End::kFilled,
     "NPN", 40, 60, 1, 1000, 10, "2N3904", {}, nullptr, nullptr, nullptr},
    {"npn 2.99 V", {"N", "2.99", "", "15", "", "0.1", "", "5"}, End::kFilled,
     "NPN", 15, 60, 0.1F, 1000, 5, "2N5089",
     {" Supply voltage should not less then 3 volts."}, nullptr, nullptr, nullptr},
    {"npn empty supply twice", {"N", "", "", "volts", "", "12", "", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089",
     {" Supply voltage should not less then 3 volts.",
      " Supply voltage should not less then 3 volts."}, nullptr, nullptr, nullptr},
    {"npn -5 V", {"N", "-5", "", "12", "", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {" NPN design requires +Vcc supply."},
     nullptr, nullptr, nullptr},
    {"npn 40.5 V", {"N", "40.5", "", "15.5", "", "0.1", "", "5"}, End::kFilled,
     "NPN", 15.5F, 60, 0.1F, 1000, 5, "2N3904", {" Must be 40 volts or less for this design."},
     nullptr, nullptr, nullptr},
    {"npn 1E39 V", {"N", "1E39", "", "12", "", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {" Must be 40 volts or less for this design."},
     nullptr, nullptr, nullptr},
    {"12 volts", {"N", "12 volts", "", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {}, nullptr, nullptr, nullptr},
    // Supply, PNP: stored as the magnitude before the transistor is chosen.
    {"pnp -3 V", {"P", "-3", "", "0.1", "", "5"}, End::kFilled,
     "PNP", 3, 60, 0.1F, 1000, 5, "MPSA56", {}, "P", nullptr, nullptr},
    {"pnp -12 V", {"pnp", "-12", "", "0.1", "", "5"}, End::kFilled,
     "PNP", 12, 60, 0.1F, 1000, 5, "2N5087", {}, "pnp", nullptr, nullptr},
    {"pnp -80 V", {"Pnp", "-80", "", "0.1", "", "5"}, End::kFilled,
     "PNP", 80, 60, 0.1F, 1000, 5, "2N3906", {}, "Pnp", nullptr, nullptr},
    {"pnp 0 V", {"P", "0", "", "-12", "", "0.1", "", "5"}, End::kFilled,
     "PNP", 12, 60, 0.1F, 1000, 5, "2N5087",
     {" Supply voltage shouldn't be less then -3 volts."}, nullptr, nullptr, nullptr},
    {"pnp 5 V", {"P", "5", "", "-12", "", "0.1", "", "5"}, End::kFilled,
     "PNP", 12, 60, 0.1F, 1000, 5, "2N5087", {" PNP design requires -Vcc supply."},
     nullptr, nullptr, nullptr},
    {"pnp -81 V", {"P", "-81", "", "-12", "", "0.1", "", "5"}, End::kFilled,
     "PNP", 12, 60, 0.1F, 1000, 5, "2N5087", {" Must be -80 volts or less for this design."},
     nullptr, nullptr, nullptr},
    // Polarity fallback.
    {"polarity n", {"n", "12", "", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {}, "n", nullptr, nullptr},
    {"polarity x", {"x", "12", "", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {}, "NPN", nullptr, nullptr},
    {"polarity empty", {"", "12", "", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {}, "NPN", nullptr, nullptr},
    {"fallback takes npn rules", {"x", "-12", "", "12", "", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {" NPN design requires +Vcc supply."},
     "NPN", nullptr, nullptr},
    // Frequency.
    {"frequency 0", {"N", "12", "0", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {}, nullptr, "60", nullptr},
    {"frequency 30", {"N", "12", "30", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {}, nullptr, "30", nullptr},
    {"frequency 250000000", {"N", "12", "250000000", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 2.5e8F, 0.1F, 1000, 5, "2N5089", {}, nullptr, "250000000", nullptr},
    {"frequency 300000000", {"N", "12", "300000000", "", "1000", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 1000, 0.1F, 1000, 5, "2N5089",
     {" That frequency is inpractical for this design."}, nullptr, "1000", nullptr},
    {"frequency -1", {"N", "12", "-1", "", "", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {" Frequency must be positive."},
     nullptr, "60", nullptr},
    // Input signal.
    {"input 1", {"N", "12", "", "1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 1, 1000, 5, "2N5089", {}, nullptr, nullptr, nullptr},
    {"input 0.001", {"N", "12", "", "0.001", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.001F, 1000, 5, "2N5089", {}, nullptr, nullptr, nullptr},
    {"input 0", {"N", "12", "", "0", "", "0.5", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.5F, 1000, 5, "2N5089", {" The input signal can not be 0."},
     nullptr, nullptr, nullptr},
    {"input 1E-50", {"N", "12", "", "1E-50", "", "0.5", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.5F, 1000, 5, "2N5089", {" The input signal can not be 0."},
     nullptr, nullptr, nullptr},
    {"input 1.5", {"N", "12", "", "1.5", "", "0.5", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.5F, 1000, 5, "2N5089", {" Beyond design range."}, nullptr, nullptr, nullptr},
    {"input -0.2", {"N", "12", "", "-0.2", "", "0.2", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.2F, 1000, 5, "2N5089", {" The input signal must be a positive value."},
     nullptr, nullptr, nullptr},
    // Load.
    {"load 0", {"N", "12", "", "0.1", "0", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {}, nullptr, nullptr, "1000"},
    {"load 10000000", {"N", "12", "", "0.1", "10000000", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1e7F, 5, "2N5089", {}, nullptr, nullptr, "10000000"},
    {"load 1 000", {"N", "12", "", "0.1", "1 000", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {}, nullptr, nullptr, "1 000"},
    {"load 1E39", {"N", "12", "", "0.1", "1E39", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, FLT_MAX, 5, "2N5089", {}, nullptr, nullptr, "1E39"},
    {"load -50", {"N", "12", "", "0.1", "-50", "", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {" The load must be a positive value."},
     nullptr, nullptr, "1000"},
    // Scale letters right after the digits; after a blank they are text.
    {"scale letters", {"N", "12", "20k", "100m", "10k", "5"}, End::kFilled,
     "NPN", 12, 20000, 0.1F, 10000, 5, "2N5089", {}, nullptr, "20k", "10k"},
    {"micro sign", {"P", "-12", "", "470\xE6", "1M", "5m"}, End::kFilled,
     "PNP", 12, 60, 470e-6F, 1e6F, 0.005F, "2N5087", {}, nullptr, nullptr, "1M"},
    {"blank before m", {"N", "12", "", "100 m", "", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {" Beyond design range."}, nullptr, nullptr,
     nullptr},
    // Tolerance, stored unchecked.
    {"tolerance empty", {"N", "12", "", "0.1", "", ""}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 0, "2N5089", {}, nullptr, nullptr, nullptr},
    {"tolerance 7", {"N", "12", "", "0.1", "", "7"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 7, "2N5089", {}, nullptr, nullptr, nullptr},
    // Whatever is typed behind the retry text only ends the wait.
    {"retry S ignored", {"N", "-5", "S", "12", "", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {" NPN design requires +Vcc supply."},
     nullptr, nullptr, nullptr},
    {"retry Q ignored", {"N", "12", "-1", "Quit", "", "0.1", "", "5"}, End::kFilled,
     "NPN", 12, 60, 0.1F, 1000, 5, "2N5089", {" Frequency must be positive."},
     nullptr, nullptr, nullptr},
    // A rejected number stays stored when S follows.
    {"S after a rejection", {"N", "-5", "", "s"}, End::kRestart,
     "NPN", -5, 0, 0, 0, 0, "", {" NPN design requires +Vcc supply."}, nullptr, nullptr, nullptr},
};
// clang-format on

TEST(EnterParameters, StoresWhatEachAnswerMeans) {
  for (const FormCase& c : kFormCases) {
    SCOPED_TRACE(c.name);
    const FormRun run = RunForm(c.answers);
    // Checked first because running out of keys also ends the form and would otherwise show up as
    // a list of wrong fields.
    ASSERT_FALSE(run.script_ran_out);
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(run.record.restart, c.end == End::kRestart ? "TRUE" : "");
    EXPECT_EQ(run.record.polarity, c.polarity);
    EXPECT_EQ(run.record.Vcc, c.Vcc);
    EXPECT_EQ(run.record.fLow, c.fLow);
    // The comparisons are exact, so "100m" has to give the very single that 0.1F is, not a
    // neighbour of it.
    EXPECT_EQ(run.record.Vin, c.Vin);
    EXPECT_EQ(run.record.RL, c.RL);
    EXPECT_EQ(run.record.tol, c.tol);
    EXPECT_EQ(run.record.Q1, c.Q1);
    // && binds tighter than ?:, so 1 is expected only for PNP with a transistor chosen. *c.Q1 is
    // the first character, which is the terminating zero for an empty name.
    EXPECT_EQ(run.record.pnp, std::string_view(c.polarity) == "PNP" && *c.Q1 ? 1.0F : 0.0F);
    EXPECT_EQ(run.messages, c.messages);
    // One bell for each rejection, and none when a default is filled in.
    EXPECT_EQ(run.bells, static_cast<int>(c.messages.size()));
    if (c.shown_polarity) {
      EXPECT_EQ(TextFrom(run.screen, 4, 46), c.shown_polarity);
    }
    if (c.shown_frequency) {
      // Columns 64 to 72 are nine characters, exactly the length of 250000000; a longer number in
      // a case would be cut off before the comparison.
      EXPECT_EQ(TextFrom(run.screen, 9, 64), c.shown_frequency);
    }
    if (c.shown_load) {
      EXPECT_EQ(TextFrom(run.screen, 14, 41), c.shown_load);
    }
  }
}

// Answers that get every prompt before `prompt` accepted.
std::vector<std::string> AnswersBefore(int prompt) {
  const std::vector<std::string> accepted = {"P", "-12", "", "0.1", "", "5"};
  // prompt may run from 0, which gives an empty list, to 6; beyond that the iterator would pass
  // the end. Prompt 2 gives P and -12, so the frequency is the next question.
  return {accepted.begin(), accepted.begin() + prompt};
}

constexpr int kPromptCount = 6;

// Only the first letter counts, in either case, so "Sixty" restarts too. The spare line has to be
// left over, which shows that the form asked nothing more after the answer, not even for a
// confirmation.
TEST(EnterParameters, SRestartsAtOnceAtEveryPrompt) {
  for (int prompt = 0; prompt < kPromptCount; ++prompt) {
    for (const char* answer : {"s", "S", "start", "Sixty"}) {
      SCOPED_TRACE(testing::Message() << "prompt " << prompt << " answer " << answer);
      std::vector<std::string> answers = AnswersBefore(prompt);
      answers.emplace_back(answer);
      const FormRun run = RunForm(answers);
      ASSERT_FALSE(run.script_ran_out);
      ASSERT_TRUE(run.returned);
      EXPECT_EQ(run.record.restart, "TRUE");
      // The prompt's field and all later ones are as the reset left them.
      EXPECT_EQ(run.record.polarity, prompt > 0 ? "PNP" : "");
      // Prompt 0 is the polarity and 1 the supply, so the supply is on record from prompt 2 on. It
      // is 12, not -12, because an accepted PNP supply is stored as its magnitude.
      EXPECT_EQ(run.record.Vcc, prompt > 1 ? 12.0F : 0.0F);
      EXPECT_EQ(run.record.Q1, prompt > 1 ? "2N5087" : "");
      EXPECT_EQ(run.record.fLow, prompt > 2 ? 60.0F : 0.0F);
      EXPECT_EQ(run.record.Vin, prompt > 3 ? 0.1F : 0.0F);
      EXPECT_EQ(run.record.RL, prompt > 4 ? 1000.0F : 0.0F);
      EXPECT_EQ(run.record.tol, 0.0F);
    }
  }
}

TEST(EnterParameters, QQuitsAtOnceAtEveryPromptClearingInTheCurrentColours) {
  for (int prompt = 0; prompt < kPromptCount; ++prompt) {
    for (const char* answer : {"q", "Q", "Quit"}) {
      SCOPED_TRACE(testing::Message() << "prompt " << prompt << " answer " << answer);
      std::vector<std::string> answers = AnswersBefore(prompt);
      answers.emplace_back(answer);
      const FormRun run = RunForm(answers);
      // The end of the keys throws ProgramExit as well; the unused spare line shows that it was Q.
      ASSERT_FALSE(run.script_ran_out);
      ASSERT_FALSE(run.returned);
      EXPECT_EQ(run.exit_status, std::optional<int>(0));
      EXPECT_EQ(run.record.restart, "");
      // The clearing uses the background in force at that moment, which is white at prompts 0 to 4
      // and blue at the last one, 5.
      const int background = prompt == kPromptCount - 1 ? platform::kBlue : platform::kWhite;
      for (int row = 1; row <= platform::kTextRows; ++row) {
        for (int column = 1; column <= platform::kTextColumns; ++column) {
          const platform::TextCell& cell = run.screen.CellAt(row, column);
          ASSERT_EQ(cell.character, ' ') << row << "," << column;
          ASSERT_EQ(cell.background, background) << row << "," << column;
        }
      }
    }
  }
}

// Compares whole screens from before and after a rejection, so leftovers of the message, of the
// typed -1 or of the retry text would show as a differing cell.
TEST(EnterParameters, RejectedPromptIsDrawnAgainInFull) {
  // One wait before each key: the frequency is first asked after "N", "12"
  // and their Enters, and again after "-1", its Enter and the retry's Enter.
  const FormRun run = RunForm({"N", "12", "-1", "", "", "0.1", "", "5"}, true);
  ASSERT_TRUE(run.returned);
  // 2 keys for N and its Enter and 3 for 12 and its Enter: five keys are gone, so index 5 is the
  // screen before the sixth. The rejection adds 3 + 1 keys and leads to index 9.
  const std::size_t first_ask = 2 + 3;
  const std::size_t second_ask = first_ask + 3 + 1;
  ASSERT_GT(run.waits.size(), second_ask);
  const platform::Screen& before = run.waits[first_ask];
  const platform::Screen& again = run.waits[second_ask];
  EXPECT_EQ(again.cursor_row(), 9);
  EXPECT_EQ(again.cursor_column(), 64);
  for (int row = 1; row <= platform::kTextRows; ++row) {
    for (int column = 1; column <= platform::kTextColumns; ++column) {
      ASSERT_EQ(again.CellAt(row, column), before.CellAt(row, column)) << row << "," << column;
    }
  }
}

// The N is typed without Enter, so the answer is not complete when the keys end. The form has to
// leave by ProgramExit without taking the half-typed N as a polarity.
TEST(EnterParameters, EndOfInputEndsTheProgramWithoutStoringAnything) {
  platform::Screen screen;
  platform::ScriptedHost host(Keys().Type("N"));
  platform::Console console(screen, host);
  design::DesignRecord record;
  EXPECT_THROW(EnterParameters(console, record), platform::ProgramExit);
  EXPECT_EQ(record.polarity, "");
}

}  // namespace
}  // namespace vord::entry
