// Many designs through the whole program on the scripted host (title screen,
// form, engine stages with tables from disk, schematic and results) and
// through the batch tool (tables in memory, REq rounded once): every field of
// every record agrees.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "control/main_loop.h"
#include "control/title_screen.h"
#include "design/swamp_emitter.h"
#include "hosts/scripted/scripted_host.h"
#include "pc/console.h"
#include "record/record_fields.h"
#include "request/answer_line.h"
#include "request/outcome.h"
#include "request/outcome_json.h"
#include "support/error_text.h"
#include "values/standard_value_table.h"

namespace vord::request {
namespace {

using design::IsControlCode;
using design::kNumericFields;
using design::RecordField;

constexpr unsigned kSeed = 20261224U;
constexpr int kRandomDesigns = 160;

// Designs every run holds, whatever the random ones turn out to be: the
// worked example, a centring whose rounded values pass each other (313
// steps), the longest centring (8,332 steps), and the three ways a swamped
// emitter cannot be built (gain below 0, gain exactly 0, REScalc above REq).
const std::vector<Answers> kFixedDesigns = {
    {"N", "12", "", "0.1", "", "5"},     {"N", "4", "60", "0.1", "4000", "5"},
    {"P", "-3", "60", "0.1", "10", "1"}, {"N", "12", "60", "0.1", "1", "5"},
    {"N", "3", "60", "0.5", "47", "5"},  {"N", "3", "60", "0.1", "10", "5"},
};

// Answers over the ranges the form takes, defaults included.
std::vector<Answers> RandomDesigns(int count) {
  std::mt19937 random(kSeed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const char* const kFrequencies[] = {"", "20", "60", "1000", "20000"};
  const char* const kTolerances[] = {"", "1", "5", "10", "7"};
  const auto text = [](double value) {
    char buffer[32] = {};
    std::snprintf(buffer, sizeof buffer, "%.4g", value);
    return std::string(buffer);
  };
  std::vector<Answers> designs;
  for (int i = 0; i < count; ++i) {
    const bool pnp = unit(random) < 0.5;
    const double supply = 3 + (pnp ? 77 : 37) * unit(random) * unit(random);
    const double input = std::pow(10.0, -3 + 3 * unit(random));
    const double load = std::pow(10.0, 6 * unit(random));
    designs.push_back({pnp ? "P" : "N", text(pnp ? -supply : supply),
                       kFrequencies[random() % std::size(kFrequencies)], text(input),
                       unit(random) < 0.1 ? "" : text(load),
                       kTolerances[random() % std::size(kTolerances)]});
  }
  return designs;
}

std::string LineOf(const Answers& answers) {
  std::string line;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (i > 0) line += ", ";
    line += answers[i];
  }
  return line;
}

std::string Name(const Answers& answers) {
  return "design \"" + LineOf(answers) + "\"";
}

TEST(ProgramVersusBatch, EveryFieldOfEveryRecordAgrees) {
  values::TableShelf memory(VORD_TEST_DATA_FOLDER);
  ASSERT_TRUE(memory.Preload());

  // The designs the form takes without asking again (the batch tool names the
  // first refused answer), and what the batch tool makes of each.
  std::vector<Answers> designs;
  std::vector<Design> batch;
  std::vector<Answers> candidates = kFixedDesigns;
  for (const Answers& answers : RandomDesigns(kRandomDesigns)) candidates.push_back(answers);
  int cannot_build = 0;
  int swamped = 0;
  for (const Answers& answers : candidates) {
    Design design = DesignFromAnswers(answers, memory);
    const bool failed = test_support::ErrorText(design.status) == design::kCannotBuildNotice;
    if (!test_support::ErrorText(design.status).empty() && !failed) continue;
    cannot_build += failed ? 1 : 0;
    swamped += design.record.swamped == 1.0F ? 1 : 0;
    designs.push_back(answers);
    batch.push_back(std::move(design));
  }
  ASSERT_GE(designs.size(), 100U);
  EXPECT_GE(cannot_build, 3);
  EXPECT_GT(swamped, 0);

  // One program session: the title, then every design, each ended with y at
  // the closing question or with Enter at the swamp failure's notice.
  platform::Keys keys;
  keys.Enter();
  for (std::size_t i = 0; i < designs.size(); ++i) {
    for (const std::string& answer : designs[i]) keys.Line(answer);
    if (test_support::ErrorText(batch[i].status).empty()) {
      keys.Type("y");
    } else {
      keys.Enter();
    }
  }
  platform::ScriptedHost host(keys);
  platform::Screen screen;
  platform::Console console(screen, host);
  values::TableShelf disk(VORD_TEST_DATA_FOLDER);
  control::ShowTitleScreen(console);
  design::DesignRecord program;

  for (std::size_t i = 0; i < designs.size(); ++i) {
    SCOPED_TRACE(Name(designs[i]));
    try {
      control::RunOnePass(console, program, disk);
    } catch (const platform::ProgramExit&) {
      FAIL() << "the program ended: it took a key meant for another question, so it and the "
                "batch tool disagree on whether this design can be built";
    }
    const design::DesignRecord& expected = batch[i].record;
    for (const RecordField& field : kNumericFields) {
      EXPECT_EQ(program.*(field.member), expected.*(field.member)) << field.name;
    }
    EXPECT_EQ(program.polarity, expected.polarity);
    EXPECT_EQ(program.Q1, expected.Q1);
    // The program starts over after the notice; the batch tool reports it.
    EXPECT_EQ(program.restart,
              test_support::ErrorText(batch[i].status).empty() ? "" : design::kRestartPending);

    // The tool's own output line holds the same numbers.
    const std::optional<std::string> line =
        AnswerJson(LineOf(designs[i]), static_cast<std::int64_t>(i + 1), memory);
    ASSERT_TRUE(line.has_value());
    const nlohmann::json json = nlohmann::json::parse(*line);
    if (!test_support::ErrorText(batch[i].status).empty()) {
      EXPECT_EQ(json.value("error", ""), test_support::ErrorText(batch[i].status));
      continue;
    }
    EXPECT_EQ(json.at("Q1").get<std::string>(), program.Q1);
    EXPECT_EQ(json.at("centringSteps").get<int>(), batch[i].centring_steps);
    for (const RecordField& field : kNumericFields) {
      const nlohmann::json& value = json.at(std::string(field.name));
      if (IsControlCode(field.name)) {
        EXPECT_EQ(value.get<int>(), static_cast<int>(program.*(field.member))) << field.name;
      } else {
        EXPECT_EQ(value.get<float>(), program.*(field.member)) << field.name;
      }
    }
  }
  EXPECT_EQ(host.keys_left(), 0U);
}

}  // namespace
}  // namespace vord::request
