/*
 * Takes six typed answers through DesignFromAnswers and checks the refusal messages, the numbers
 * that odd or scaled text is read as, and that the finished record is the one the engine gives
 * when run directly. For the last of these a form record is rebuilt from the batch result and run
 * through RunEngine by MainLoopDesign, and the numeric fields are compared exactly. Both paths use
 * the fixture's shelf, so a difference comes from how the answers or steps are handled and not
 * from the tables.
 */
#include <gtest/gtest.h>

#include <string>

#include "design/engine_pass.h"
#include "design/swamp_emitter.h"
#include "design/transistor.h"
#include "record/record_fields.h"
#include "request/outcome.h"
#include "support/error_text.h"

namespace vord::request {
namespace {

class BatchDesignTest : public ::testing::Test {
 protected:
  // This method hides the type of the same name inside the fixture and its tests, which is why the
  // type is written request::Design there.
  request::Design Design(const Answers& answers) { return DesignFromAnswers(answers, shelf_); }

  values::TableShelf shelf_{VORD_TEST_DATA_FOLDER};
};

struct Rejection {
  Answers answers;
  const char* error;
};

TEST_F(BatchDesignTest, ARejectedAnswerGivesItsRulesMessage) {
  // The cases sit close to the limits: 2.99 against 3, 40.5 against 40 and -81 against -80. An
  // empty polarity is judged by the NPN rules and an empty supply as too low. In the last case the
  // answers themselves pass, and the refusal is the design's own notice that it cannot be built
  // with a load of 1.
  const Rejection kCases[] = {
      {{"N", "-5", "60", "0.1", "1000", "5"}, "NPN design requires +Vcc supply."},
      {{"N", "2.99", "60", "0.1", "1000", "5"}, "Supply voltage should not less then 3 volts."},
      {{"", "", "60", "0.1", "1000", "5"}, "Supply voltage should not less then 3 volts."},
      {{"N", "40.5", "60", "0.1", "1000", "5"}, "Must be 40 volts or less for this design."},
      {{"P", "5", "60", "0.1", "1000", "5"}, "PNP design requires -Vcc supply."},
      {{"P", "0", "60", "0.1", "1000", "5"}, "Supply voltage shouldn't be less then -3 volts."},
      {{"P", "-81", "60", "0.1", "1000", "5"}, "Must be -80 volts or less for this design."},
      {{"N", "12", "-1", "0.1", "1000", "5"}, "Frequency must be positive."},
      {{"N", "12", "3e8", "0.1", "1000", "5"}, "That frequency is inpractical for this design."},
      {{"N", "12", "60", "-0.2", "1000", "5"}, "The input signal must be a positive value."},
      {{"N", "12", "60", "", "1000", "5"}, "The input signal can not be 0."},
      {{"N", "12", "60", "1.5", "1000", "5"}, "Beyond design range."},
      {{"N", "12", "60", "0.1", "-50", "5"}, "The load must be a positive value."},
      // The first rejected answer decides.
      {{"N", "50", "-1", "2", "-50", "5"}, "Must be 40 volts or less for this design."},
      {{"N", "12", "60", "0.1", "1", "5"}, design::kCannotBuildNotice},
  };
  for (const Rejection& c : kCases) {
    EXPECT_EQ(test_support::ErrorText(Design(c.answers).status), c.error)
        << c.answers[1] << " " << c.answers[2];
  }
}

TEST_F(BatchDesignTest, AnswersAreTakenAsTheFormTakesThem) {
  // S and Q are plain text: S falls back to NPN, "Sixty" reads as 0 (so 60),
  // Q at the tolerance reads as 0 (so 1 %).
  request::Design d = Design({"S", "12 volts", "Sixty", "0.1", "", "Q"});
  ASSERT_EQ(test_support::ErrorText(d.status), "");
  EXPECT_EQ(d.record.polarity, "NPN");
  EXPECT_EQ(d.record.Vcc, 12.0F);
  EXPECT_EQ(d.record.fLow, 60.0F);
  EXPECT_EQ(d.record.RL, 1000.0F);
  EXPECT_EQ(d.record.tol, 1.0F);

  // A frequency of 30 is raised to 60, and "1 000" is read as 1000, its blank not ending the
  // number. The supply is stored as a positive 12, with the polarity and the pnp flag carrying the
  // sign.
  d = Design({"pnp", "-12", "30", ".1", "1 000", "10"});
  ASSERT_EQ(test_support::ErrorText(d.status), "");
  EXPECT_EQ(d.record.polarity, "PNP");
  EXPECT_EQ(d.record.pnp, 1.0F);
  EXPECT_EQ(d.record.Vcc, 12.0F);
  EXPECT_EQ(d.record.Q1, "2N5087");
  EXPECT_EQ(d.record.fLow, 60.0F);
  EXPECT_EQ(d.record.RL, 1000.0F);
  EXPECT_EQ(d.record.tol, 10.0F);

  // 1e39 does not fit a single, so the load becomes the largest finite one instead of infinity.
  d = Design({"P", "-3", "60", "1", "1e39", "5"});
  EXPECT_EQ(d.record.Vcc, 3.0F);
  EXPECT_EQ(d.record.Q1, "MPSA56");
  EXPECT_EQ(d.record.RL, 3.4028235e38F);
}

// Scale letters as the form reads them; the micro sign in either of its
// UTF-8 spellings.
TEST_F(BatchDesignTest, AnswersReadTheirScaleLetters) {
  // The case of the letter matters: 100m is 0.1 here, while 1M below is a million.
  request::Design d = Design({"N", "12", "20k", "100m", "10k", "5"});
  ASSERT_EQ(test_support::ErrorText(d.status), "");
  EXPECT_EQ(d.record.fLow, 20000.0F);
  EXPECT_EQ(d.record.Vin, 0.1F);
  EXPECT_EQ(d.record.RL, 10000.0F);

  for (const char* micro : {"\u00b5", "\u03bc"}) {
    d = Design({"N", "12", "60", std::string("470") + micro, "1M", "5"});
    ASSERT_EQ(test_support::ErrorText(d.status), "") << micro;
    EXPECT_EQ(d.record.Vin, 470e-6F) << micro;
    EXPECT_EQ(d.record.RL, 1e6F) << micro;
  }
  // A blank before the letter: the letter is text, and 100 V is refused.
  d = Design({"N", "12", "60", "100 m", "1000", "5"});
  EXPECT_EQ(test_support::ErrorText(d.status), "Beyond design range.");
}

// The engine as the main loop runs it, rounding REq at every step.
design::DesignRecord MainLoopDesign(design::DesignRecord record, values::TableShelf& shelf,
                                    int* steps) {
  // The engine works on this function's own copy of the record, so the caller's form stays as it
  // was and the finished design is what is returned. A failed run sets the steps to -1.
  const Expected<design::EngineRun> run = design::RunEngine(record, shelf);
  *steps = run ? static_cast<int>(run->centring_steps) : -1;
  return record;
}

TEST_F(BatchDesignTest, EqualsTheMainLoopsDesign) {
  const Answers kDesigns[] = {
      {"N", "12", "60", "0.1", "1000", "5"}, {"N", "12", "60", "0.01", "1000", "5"},
      {"N", "4", "60", "0.1", "4000", "5"},  {"P", "-3", "60", "0.2", "10", "10"},
      {"P", "-80", "1e8", "1", "1e6", "1"},  {"N", "40", "", "0.05", "", ""},
      {"N", "3", "60", "0.1", "1000", "7"},  {"P", "-24", "60", "0.05", "330", "5"},
  };
  for (const Answers& answers : kDesigns) {
    SCOPED_TRACE(answers[0] + "," + answers[1] + "," + answers[3] + "," + answers[4]);
    const request::Design batch = Design(answers);
    ASSERT_EQ(test_support::ErrorText(batch.status), "");
    // The finished record already holds the answers as read, with empty ones filled in, such as
    // 1000 for an empty load; only these entered fields are copied, so the engine has to work out
    // the rest again.
    design::DesignRecord entered = batch.record;
    // Back to the record as the form left it.
    design::DesignRecord form;
    form.polarity = entered.polarity;
    form.Vcc = entered.Vcc;
    // Must follow the polarity and the supply, the two fields set so far, since the choice can
    // rest on nothing else in the form.
    design::ChooseTransistor(form);
    form.fLow = entered.fLow;
    form.Vin = entered.Vin;
    form.RL = entered.RL;
    // Taken from the typed answer, because the finished record may hold a settled value: a
    // tolerance read as 0 ends as 1 %. An empty answer goes in as 0 to be settled by the engine
    // again.
    form.tol = answers[5].empty() ? 0.0F : std::stof(answers[5]);
    int steps = 0;
    const design::DesignRecord expected = MainLoopDesign(form, shelf_, &steps);
    EXPECT_EQ(batch.centring_steps, steps);
    for (const design::RecordField& field : design::kNumericFields) {
      // Exact equality, with no tolerance: both paths must do the same single-precision steps in
      // the same order, so a change in rounding on one side shows here by field name.
      EXPECT_EQ(batch.record.*(field.member), expected.*(field.member)) << field.name;
    }
    EXPECT_EQ(batch.record.Q1, expected.Q1);
  }
}

}  // namespace
}  // namespace vord::request
