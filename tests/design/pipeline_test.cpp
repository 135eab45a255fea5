// Whole designs through the engine, the way the main loop runs the stages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "design/compute_values.h"
#include "design/engine_pass.h"
#include "design/q_point.h"
#include "design/swamp_emitter.h"
#include "design/transistor.h"
#include "record/record_fields.h"
#include "values/rounding.h"
#include "values/standard_value_table.h"

namespace vord::design {
namespace {

struct Parameters {
  const char* polarity;
  float Vcc;
  float fLow;
  float Vin;
  float RL;
  float tol;
};

struct DesignRun {
  std::int64_t centring_steps = 0;
  bool swamp_ran = false;
  bool built = false;  // false: the swamped emitter could not be built
};

void Enter(DesignRecord& record, const Parameters& p) {
  record.polarity = p.polarity;
  record.Vcc = p.Vcc;
  ChooseTransistor(record);
  record.fLow = p.fLow;
  record.Vin = p.Vin;
  record.RL = p.RL;
  record.tol = p.tol;
}

// The engine pass; the stages it ran are seen through its hook.
DesignRun Design(DesignRecord& record, values::TableShelf& shelf) {
  DesignRun run;
  const EngineOptions options{
      .centring_rounding = CentringRounding::kEveryStep,
      .before_stage =
          [&run](EngineStage stage) {
            if (stage == EngineStage::kSwampEmitter) run.swamp_ran = true;
          },
  };
  const Expected<EngineRun> engine = RunEngine(record, shelf, options);
  run.built = engine.ok();
  if (engine) run.centring_steps = engine->centring_steps;
  return run;
}

void ExpectSameRecord(const DesignRecord& got, const DesignRecord& expected) {
  for (const design::RecordField& field : design::kNumericFields) {
    EXPECT_EQ(got.*(field.member), expected.*(field.member)) << field.name;
  }
  EXPECT_EQ(got.polarity, expected.polarity);
  EXPECT_EQ(got.Q1, expected.Q1);
  EXPECT_EQ(got.restart, expected.restart);
}

long RoundedHalfEven(float v) {
  return std::lrint(v);
}

class PipelineTest : public ::testing::Test {
 protected:
  values::TableShelf shelf_{VORD_TEST_DATA_FOLDER};
  DesignRecord record_;
};

TEST_F(PipelineTest, ASmallSignalStandsAsFirstDesigned) {
  Enter(record_, {"NPN", 12, 60, 0.01F, 1000, 5});
  const DesignRun run = Design(record_, shelf_);
  EXPECT_EQ(record_.designCase, 1.0F);
  EXPECT_EQ(run.centring_steps, 0);
  EXPECT_FALSE(run.swamp_ran);
  EXPECT_EQ(record_.swamped, 0.0F);
  EXPECT_EQ(record_.IC, 0.001F);
  EXPECT_EQ(record_.REq, 0.0F);
  EXPECT_LE(record_.Vout, 2 * record_.ICQrC);
  EXPECT_GT(record_.C1, 0.0F);
  EXPECT_GT(record_.C3, 0.0F);
}

TEST_F(PipelineTest, ACentringWhoseFirstStepMeetsRunsOneStep) {
  Enter(record_, {"NPN", 3, 60, 0.1F, 1000, 5});
  ComputeValues(record_, shelf_);
  ASSERT_EQ(record_.designCase, 2.0F);
  CalculateQPoint(record_, shelf_);
  EXPECT_TRUE(CentringDone(record_));
  EXPECT_EQ(RoundedHalfEven(record_.VCEQ), RoundedHalfEven(record_.ICQrC));
}

TEST_F(PipelineTest, ACentringWhoseRoundedValuesPassEachOtherEnds) {
  // VCEQ and ICQrC cross 1.5 V within the same step.
  Enter(record_, {"NPN", 4, 60, 0.1F, 4000, 5});
  ComputeValues(record_, shelf_);
  int steps = 0;
  do {
    CalculateQPoint(record_, shelf_);
    ++steps;
  } while (!CentringDone(record_));
  EXPECT_EQ(steps, 313);
  EXPECT_NE(RoundedHalfEven(record_.VCEQ), RoundedHalfEven(record_.ICQrC));
  EXPECT_LE(record_.VCEQ, record_.ICQrC);
  // Within one step of each other, REq from the last step.
  const double one_step = 0.000001 * (double{record_.RCcalc} + double{record_.Zout});
  EXPECT_LT(double{record_.ICQrC} - double{record_.VCEQ}, one_step);
  // REq from the last step: the resistor that keeps VE at its design value.
  EXPECT_NEAR(double{record_.REqcalc} * record_.IC, record_.VE, 1e-6);
}

struct Failure {
  const char* what;
  Parameters parameters;
  float AV;  // the gain the reduction ends with
};

TEST_F(PipelineTest, ASwampThatCannotBeBuiltRoundsNoEmitter) {
  const Failure kFailures[] = {
      {"gain below 0", {"NPN", 12, 60, 0.1F, 1, 5}, -0.914178F},
      {"gain exactly 0", {"NPN", 3, 60, 0.5F, 47, 5}, 0.0F},
      {"REScalc above REq", {"NPN", 3, 60, 0.1F, 10, 5}, 0.146594F},
  };
  for (const Failure& f : kFailures) {
    SCOPED_TRACE(f.what);
    DesignRecord record;
    Enter(record, f.parameters);
    values::TableCounters before_swamp;
    const Expected<EngineRun> engine =
        RunEngine(record, shelf_,
                  {.centring_rounding = CentringRounding::kEveryStep,
                   .before_stage = [this, &before_swamp](EngineStage stage) {
                     if (stage == EngineStage::kSwampEmitter) before_swamp = shelf_.counters();
                   }});
    ASSERT_EQ(record.designCase, 3.0F);
    ASSERT_FALSE(engine.ok());
    EXPECT_EQ(engine.error(), kCannotBuildNotice);
    EXPECT_NEAR(record.AV, f.AV, 1e-5);
    // Neither the swamp nor the capacitors opened a table.
    EXPECT_GT(before_swamp.opens, 0U);
    EXPECT_EQ(shelf_.counters().opens, before_swamp.opens);
    EXPECT_EQ(record.RES, 0.0F);
    EXPECT_EQ(record.REb, 0.0F);
    EXPECT_TRUE(std::isfinite(record.REScalc));
  }
}

TEST_F(PipelineTest, WithARestartPendingNoStageOpensATableOrChangesAField) {
  Enter(record_, {"NPN", 12, 60, 0.1F, 1000, 7});
  record_.restart = kRestartPending;
  const DesignRecord before = record_;
  ChooseTransistor(record_);
  ComputeValues(record_, shelf_);
  CalculateQPoint(record_, shelf_);
  EXPECT_TRUE(SwampEmitter(record_, shelf_));  // a restart pending is no failure
  values::SelectCapacitors(record_, shelf_);
  ExpectSameRecord(record_, before);
  EXPECT_EQ(shelf_.counters().opens, 0U);
  EXPECT_EQ(shelf_.counters().reads, 0U);

  // The whole pass: no stage is announced, none runs.
  int announced = 0;
  const Expected<EngineRun> run =
      RunEngine(record_, shelf_,
                {.centring_rounding = CentringRounding::kEveryStep,
                 .before_stage = [&announced](EngineStage) { ++announced; }});
  ASSERT_TRUE(run);
  EXPECT_EQ(run->centring_steps, 0);
  EXPECT_EQ(announced, 0);
  ExpectSameRecord(record_, before);
  EXPECT_EQ(shelf_.counters().opens, 0U);
}

// The pass announces its stages in their order: the bias network once, each
// of the worked example's 813 centring steps, the swamped emitter, the
// capacitors; rounded once at the end, the centring opens one table instead
// of 813 and leaves the same resistors.
TEST_F(PipelineTest, ThePassRunsItsStagesInOrder) {
  for (const CentringRounding rounding :
       {CentringRounding::kEveryStep, CentringRounding::kLastStep}) {
    SCOPED_TRACE(rounding == CentringRounding::kEveryStep ? "every step" : "last step");
    DesignRecord record;
    Enter(record, {"NPN", 12, 60, 0.1F, 1000, 5});
    values::TableShelf shelf(VORD_TEST_DATA_FOLDER);
    std::vector<EngineStage> stages;
    const Expected<EngineRun> run =
        RunEngine(record, shelf,
                  {.centring_rounding = rounding,
                   .before_stage = [&stages](EngineStage stage) { stages.push_back(stage); }});
    ASSERT_TRUE(run);
    EXPECT_EQ(run->centring_steps, 813);
    ASSERT_EQ(stages.size(), 816U);
    EXPECT_EQ(stages.front(), EngineStage::kComputeValues);
    for (std::size_t i = 1; i <= 813; ++i) {
      ASSERT_EQ(stages[i], EngineStage::kCalculateQPoint) << i;
    }
    EXPECT_EQ(stages[814], EngineStage::kSwampEmitter);
    EXPECT_EQ(stages[815], EngineStage::kSelectCapacitors);
    // A table opened by the bias network, by every centring step or once
    // after the last, by the swamp and by the capacitors.
    EXPECT_EQ(shelf.counters().opens, rounding == CentringRounding::kEveryStep ? 816U : 4U);
    EXPECT_EQ(record.RES, 14.7F);
    EXPECT_EQ(record.REb, 665.0F);
    EXPECT_EQ(record.REq, 680.0F);
  }
}

TEST_F(PipelineTest, NothingOfOneDesignReachesTheNext) {
  Enter(record_, {"PNP", 12, 60, 0.1F, 1000, 10});
  const DesignRun first = Design(record_, shelf_);
  ASSERT_TRUE(first.swamp_ran);
  ASSERT_TRUE(first.built);
  ASSERT_EQ(record_.swamped, 1.0F);
  ASSERT_EQ(record_.pnp, 1.0F);

  record_.reset();
  EXPECT_EQ(record_.designCase, 0.0F);
  EXPECT_EQ(record_.swamped, 0.0F);
  EXPECT_EQ(record_.pnp, 0.0F);
  EXPECT_EQ(record_.Q1, "");
  const Parameters second = {"NPN", 12, 60, 0.01F, 1000, 7};
  Enter(record_, second);
  Design(record_, shelf_);

  DesignRecord fresh;
  Enter(fresh, second);
  Design(fresh, shelf_);
  ExpectSameRecord(record_, fresh);
  EXPECT_EQ(record_.tol, 1.0F);
}

}  // namespace
}  // namespace vord::design
