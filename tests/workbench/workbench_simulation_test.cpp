// The workbench's simulated designs against vord-batch's own path through
// the request layer, and the plots of the classic design.
#include "workbench/workbench_simulation.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_stream.h"
#include "report/report_tool.h"
#include "request/outcome_json.h"
#include "simulate/ngspice_simulator.h"
#include "values/standard_value_table.h"
#include "workbench/workbench_report.h"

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
  ASSERT_EQ(plots.size(), 4U);
  EXPECT_EQ(plots[0]["id"], "frequency-response");
  EXPECT_TRUE(plots[0]["logX"]);
  EXPECT_EQ(plots[1]["id"], "waveform");
  EXPECT_EQ(plots[2]["id"], "load-lines");
  // The tolerance corners, with which end of its tolerance each resistor
  // takes at each corner under the axis.
  EXPECT_EQ(plots[3]["id"], "corners");
  ASSERT_FALSE(plots[3]["xRows"].empty());
  EXPECT_EQ(plots[3]["xRows"][0]["texts"].size(), plots[3]["series"][0]["x"].size());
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
  ASSERT_EQ(plots.size(), 4U);
  EXPECT_FALSE(plots[0]["series"][0]["x"].empty());
  const nlohmann::json bench = nlohmann::json::parse(sound.bench);
  for (const char* name : {"sound.cir", "sound.kicad_sch", "sound.bom.csv", "sound.lib"}) {
    EXPECT_TRUE(bench.contains(name) && !bench[name].get<std::string>().empty()) << name;
  }
}

// A sound design of two stages carries the report page's own schematic of
// the chain and its values table, the very ones vord-report's page holds;
// one stage carries none.
TEST(WorkbenchSimulationTest, ATwoStageSoundDesignCarriesTheReportsChainSchematic) {
  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  const std::string line = "N,12,100,0.01,8,5,gain=10";
  const nlohmann::json stages = nlohmann::json::parse(SoundJson(line, shelf).stages);
  ASSERT_TRUE(stages.is_object()) << stages;
  EXPECT_EQ(stages["stages"], nlohmann::json::array({"commonEmitter", "emitterFollower"}));
  const std::vector<std::string_view> arguments = {line, "--method", "sound"};
  platform::TextSource in("");
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(report::RunReportTool(arguments, in, out, err, VORD_TEST_DATA_FOLDER), 0) << err.str();
  const std::string page = out.str();
  EXPECT_NE(page.find(stages["svg"].get<std::string>()), std::string::npos);
  EXPECT_NE(page.find(stages["values"].get<std::string>()), std::string::npos);
  EXPECT_EQ(SoundJson("N,12,60,0.1,1000,5", shelf).stages, "null");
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
  EXPECT_EQ(refused.stages, "null");
}

// The report page the workbench offers is vord-report's, byte for byte, by
// either method; a line vord-report refuses gets its reason.
TEST(WorkbenchSimulationTest, TheReportPageIsVordReportsPage) {
  values::TableShelf shelf{VORD_TEST_DATA_FOLDER};
  const std::string line = "N,12,60,0.1,1000,5,gain=20,rs=600";
  for (const request::Method method : {request::Method::kClassic, request::Method::kSound}) {
    const std::string name(request::MethodName(method));
    const std::vector<std::string_view> arguments = {"--method", name, line};
    platform::TextSource in("");
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(report::RunReportTool(arguments, in, out, err, VORD_TEST_DATA_FOLDER), 0)
        << err.str();
    const nlohmann::json made = nlohmann::json::parse(ReportJson(line, method, shelf));
    ASSERT_TRUE(made.contains("html")) << made.dump();
    EXPECT_TRUE(made["html"] == out.str()) << name;
    EXPECT_EQ(made["name"], method == request::Method::kSound ? "vord-N_12_60_0.1_1000_5-sound.html"
                                                              : "vord-N_12_60_0.1_1000_5.html");
  }
  const nlohmann::json refused =
      nlohmann::json::parse(ReportJson("N,50,60,0.1,1000,5", request::Method::kClassic, shelf));
  EXPECT_EQ(refused["error"], "Must be 40 volts or less for this design.");
}

}  // namespace
}  // namespace vord::workbench
