// The workbench's simulated designs against vord-batch's own path through
// the request layer, and the plots of the classic design.
#include "workbench/workbench_simulation.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "request/outcome_json.h"
#include "simulate/ngspice_simulator.h"
#include "values/standard_value_table.h"

namespace vord::workbench {
namespace {

TEST(WorkbenchSimulationTest, TheClassicDesignIsVordBatchsSimulatedLineWithItsPlots) {
  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  const Expected<simulate::Simulator*> simulator = simulate::ProcessSimulator();
  ASSERT_TRUE(simulator.ok()) << simulator.error();
  const std::string line = "N,12,60,0.1,1000,5";
  const SimulatedJson simulated = SimulatedClassicJson(line, shelf);
  EXPECT_EQ(simulated.outcome, *request::AnswerJson(line, 1, shelf, *simulator));
  const nlohmann::json plots = nlohmann::json::parse(simulated.plots);
  ASSERT_EQ(plots.size(), 3U);
  EXPECT_EQ(plots[0]["id"], "frequency-response");
  EXPECT_TRUE(plots[0]["logX"]);
  EXPECT_EQ(plots[1]["id"], "waveform");
  EXPECT_EQ(plots[2]["id"], "load-lines");
  for (const nlohmann::json& plot : plots) {
    for (const nlohmann::json& series : plot["series"]) {
      EXPECT_FALSE(series["x"].empty()) << plot["id"] << " " << series["name"];
      EXPECT_EQ(series["x"].size(), series["y"].size()) << plot["id"] << " " << series["name"];
    }
  }
}

TEST(WorkbenchSimulationTest, TheSoundDesignIsVordBatchsLineWithThePlotsOfItsDesignAsBuilt) {
  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  const SimulatedJson sound = SoundJson("N,12,60,0.1,1000,5", shelf);
  const nlohmann::json outcome = nlohmann::json::parse(sound.outcome);
  EXPECT_EQ(outcome["method"], "sound");
  EXPECT_FALSE(outcome.contains("simulation"));  // as vord-batch --method sound writes it
  const nlohmann::json plots = nlohmann::json::parse(sound.plots);
  ASSERT_EQ(plots.size(), 3U);
  EXPECT_FALSE(plots[0]["series"][0]["x"].empty());
  const nlohmann::json bench = nlohmann::json::parse(sound.bench);
  for (const char* name : {"sound.cir", "sound.kicad_sch", "sound.bom.csv", "sound.lib"}) {
    EXPECT_TRUE(bench.contains(name) && !bench[name].get<std::string>().empty()) << name;
  }
}

TEST(WorkbenchSimulationTest, ARefusedLineHasNoPlotsAndTheSoundMethodRefusesItToo) {
  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  const std::string line = "N,50,60,0.1,1000,5";
  const SimulatedJson simulated = SimulatedClassicJson(line, shelf);
  EXPECT_EQ(simulated.plots, "[]");
  const nlohmann::json classic = nlohmann::json::parse(simulated.outcome);
  const SimulatedJson refused = SoundJson(line, shelf);
  EXPECT_EQ(refused.plots, "[]");
  const nlohmann::json sound = nlohmann::json::parse(refused.outcome);
  EXPECT_EQ(classic["error"], "Must be 40 volts or less for this design.");
  EXPECT_EQ(sound["error"], classic["error"]);
  EXPECT_EQ(sound["input"], line);
  EXPECT_EQ(simulated.bench, "null");
  EXPECT_EQ(refused.bench, "null");
}

}  // namespace
}  // namespace vord::workbench
