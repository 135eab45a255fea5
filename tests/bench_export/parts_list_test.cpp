// The parts list against the simulation: each corner's operating point as
// the corner run gives it equals a fresh run of the netlist with that
// corner's values; every rating is the smallest standard one with the
// margin over the worst corner; every electrolytic's positive lead is the
// higher node at every corner. Then the lists' own rules without a
// simulator: the bench's refusals, a polarity no corner agrees on, the
// grouping of identical parts and the value texts.
#include "bench_export/parts_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "bench_export/bench_cases.h"
#include "bench_export/bench_netlist.h"
#include "bench_export/dc_corners.h"
#include "bench_export/kicad_schematic.h"
#include "simulate/ngspice_simulator.h"

namespace vord::bench {
namespace {

simulate::Simulator& Sim() {
  const Expected<simulate::Simulator*> opened = simulate::ProcessSimulator();
  EXPECT_TRUE(opened) << (opened ? "" : opened.error());
  return **opened;
}

double Volts(const std::map<std::string, double>& volts, const std::string& net) {
  return net == "0" ? 0.0 : volts.at(net);
}

// The corner's operating point from a netlist of its own, the corner's
// values written into it.
std::map<std::string, double> FreshOperatingPoint(const Bench& bench, const DcCorner& corner) {
  Bench moved = bench;
  std::vector<std::string> vectors;
  for (BenchPart& part : moved.parts) {
    if (part.kind == PartKind::kResistor) part.value = ResistorAt(corner, part);
    for (const std::string& net : part.nets) {
      if (net != "0" &&
          std::find(vectors.begin(), vectors.end(), "v(" + net + ")") == vectors.end()) {
        vectors.push_back("v(" + net + ")");
      }
    }
  }
  const simulate::SimulationStep steps[] = {{"op", vectors}};
  const simulate::CircuitRun run = Sim().Run(
      BenchNetlist(moved, {.variant = corner.variant, .control = false, .positive_nodes = {}}),
      steps);
  EXPECT_TRUE(run.status) << (run.status ? "" : run.status.error());
  std::map<std::string, double> volts;
  if (run.steps.empty()) return volts;
  for (const std::string& name : vectors) {
    const simulate::Vector* v = simulate::FindVector(run.steps[0], name);
    volts[name.substr(2, name.size() - 3)] =
        v != nullptr && !v->values.empty() ? v->values[0] : 1e99;
  }
  return volts;
}

TEST(PartsList, RatingsAndPolaritiesHoldAtEveryCornerAsSimulatedAfresh) {
  int npn_polarities = 0, pnp_polarities = 0;
  for (const test_support::BenchCase& c : test_support::BenchCases()) {
    SCOPED_TRACE(c.name);
    const Expected<Bench> bench = test_support::BenchOf(c);
    ASSERT_TRUE(bench) << bench.error();
    const Expected<std::vector<DcCorner>> corners = SimulateDcCorners(Sim(), *bench);
    ASSERT_TRUE(corners) << corners.error();
    const Expected<PartsList> list = MakePartsList(*bench, *corners);
    ASSERT_TRUE(list) << list.error();

    std::size_t expected_corners = 0;
    for (int stage = 0; stage < static_cast<int>(bench->stages.size()); ++stage) {
      const auto resistors = std::count_if(bench->parts.begin(), bench->parts.end(), [&](auto& p) {
        return p.stage == stage && p.kind == PartKind::kResistor;
      });
      expected_corners += 2 * (std::size_t{1} << resistors);
    }
    ASSERT_EQ(corners->size(), expected_corners);

    std::map<std::string, double> worst_power, worst_volts;
    std::map<std::string, double> least_polar;  // positive lead less negative, lowest
    for (const DcCorner& corner : *corners) {
      const std::map<std::string, double> volts = FreshOperatingPoint(*bench, corner);
      for (const auto& [net, v] : corner.volts) {
        if (net != "0") {
          ASSERT_NEAR(v, volts.at(net), 1e-6 + 1e-6 * std::abs(v)) << net;
        }
      }
      for (const BenchPart& part : bench->parts) {
        if (part.kind != PartKind::kResistor && part.kind != PartKind::kCapacitor) continue;
        const double across = Volts(volts, part.nets[0]) - Volts(volts, part.nets[1]);
        double& power = worst_power[part.reference];
        power = std::max(power, across * across / ResistorAt(corner, part));
        double& dc = worst_volts[part.reference];
        dc = std::max(dc, std::abs(across));
      }
      for (const BomLine& line : list->lines) {
        if (line.part_class != PartClass::kElectrolytic) continue;
        const double polar = Volts(volts, line.positive_net) - Volts(volts, line.negative_net);
        auto [at, fresh] = least_polar.emplace(line.reference, polar);
        if (!fresh) at->second = std::min(at->second, polar);
      }
    }
    for (const BomLine& line : list->lines) {
      SCOPED_TRACE(line.reference);
      switch (line.part_class) {
        case PartClass::kMetalFilmResistor: {
          const double needed = 2 * worst_power.at(line.reference);
          EXPECT_GE(line.power_rating_W, needed);
          for (const double smaller : kPowerRatings_W) {
            if (smaller < line.power_rating_W) {
              EXPECT_LT(smaller, needed);
            }
          }
          break;
        }
        case PartClass::kElectrolytic:
          EXPECT_GE(least_polar.at(line.reference), 0);
          [[fallthrough]];
        case PartClass::kFilmCapacitor:
        case PartClass::kCeramicCapacitor: {
          const double needed = 1.5 * worst_volts.at(line.reference);
          EXPECT_GE(line.voltage_rating_V, needed);
          for (const double smaller : kVoltageRatings_V) {
            if (smaller < line.voltage_rating_V) {
              EXPECT_LT(smaller, needed);
            }
          }
          break;
        }
        case PartClass::kTransistor:
          // The BC parts' TO-92 leads run C-B-E, the 2N parts' E-B-C, the
          // BD parts' TO-126 E-C-B.
          EXPECT_EQ(line.package, line.part.starts_with("BD") ? "TO-126" : "TO-92") << line.part;
          EXPECT_EQ(line.pin_order, line.part.starts_with("BC")   ? "C-B-E"
                                    : line.part.starts_with("BD") ? "E-C-B"
                                                                  : "E-B-C")
              << line.part;
          break;
      }
    }
    // The input capacitor's positive lead: the base for NPN, the input for PNP.
    const auto c1 = std::find_if(list->lines.begin(), list->lines.end(),
                                 [](const BomLine& l) { return l.reference == "C1"; });
    ASSERT_NE(c1, list->lines.end());
    if (c1->part_class == PartClass::kElectrolytic) {
      EXPECT_EQ(c1->positive_net,
                bench->pnp ? (bench->Rs > 0 ? "s" : "in") : bench->StageNet("b", 0));
      ++(bench->pnp ? pnp_polarities : npn_polarities);
    }
  }
  EXPECT_GT(npn_polarities, 0);
  EXPECT_GT(pnp_polarities, 0);
}

TEST(PartsList, TheTransistorsSymbolIsItsOwnWhereKicadHasOne) {
  struct Case {
    const char* part;
    bool pnp;
    const char* symbol;
  };
  for (const Case& c :
       {Case{"2N3904", false, "Transistor_BJT:2N3904"},
        Case{"2N3906", true, "Transistor_BJT:2N3906"}, Case{"2N5089", false, "Device:Q_NPN_EBC"},
        Case{"MPSA56", true, "Device:Q_PNP_EBC"}, Case{"BC547B", false, "Device:Q_NPN_CBE"},
        Case{"BC327-25", true, "Device:Q_PNP_CBE"}, Case{"BD139", false, "Device:Q_NPN_ECB"},
        Case{"BD140", true, "Device:Q_PNP_ECB"}}) {
    EXPECT_EQ(TransistorSymbol(c.part, c.pnp), c.symbol) << c.part;
  }
}

simulate::Amplifier Stage(bool pnp, double Vcc) {
  simulate::Amplifier a;
  a.pnp = pnp;
  a.part = pnp ? "2N3906" : "2N3904";
  a.Vcc = Vcc;
  a.R1 = 100e3;
  a.R2 = 22e3;
  a.RC = 4.7e3;
  a.RE = 1e3;
  a.C1 = 10e-6;
  a.C2 = 10e-6;
  a.C3 = 100e-6;
  a.RL = 10e3;
  a.Vin = 0.01;
  a.fLow = 100;
  a.tol = 5;
  return a;
}

TEST(PartsList, AChainOfMixedStagesAndAMissingValueAreRefused) {
  EXPECT_FALSE(MakeBench({}));
  EXPECT_FALSE(MakeBench({Stage(false, 12), Stage(true, 12)}));
  EXPECT_FALSE(MakeBench({Stage(false, 12), Stage(false, 9)}));
  simulate::Amplifier empty = Stage(false, 12);
  empty.RC = 0;
  EXPECT_FALSE(MakeBench({empty}));
  EXPECT_TRUE(MakeBench({Stage(false, 12), Stage(false, 12)}));
}

TEST(PartsList, AnElectrolyticWhoseVoltageChangesSignHasNoPolarity) {
  const Expected<Bench> bench = MakeBench({Stage(false, 12)});
  ASSERT_TRUE(bench);
  EXPECT_FALSE(MakePartsList(*bench, {})) << "no corners";
  DcCorner low, high;
  for (DcCorner* c : {&low, &high}) {
    c->volts = {{"0", 0}, {"vcc", 12}, {"in", 0}, {"b", 2}, {"c", 4}, {"e", 1.3}, {"out", 0}};
  }
  high.volts["in"] = 3;  // above the base at this corner only
  const Expected<PartsList> list = MakePartsList(*bench, {low, high});
  ASSERT_FALSE(list);
  EXPECT_NE(list.error().find("C1"), std::string::npos) << list.error();
  const Expected<PartsList> agreed = MakePartsList(*bench, {low});
  ASSERT_TRUE(agreed) << agreed.error();
  const std::string csv = PartsListCsv(*agreed);
  // C1 and C2 are the same part; each keeps its own polarity.
  EXPECT_NE(csv.find("\nC1 C3,2,10u,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("C1 + to b, - to in; C3 + to c, - to out"), std::string::npos) << csv;
}

TEST(PartsList, ValuesReadAsABuilderWritesThem) {
  struct Case {
    double value;
    PartClass part_class;
    const char* text;
  };
  for (const Case& c : {Case{4700, PartClass::kMetalFilmResistor, "4.7k"},
                        Case{14.7, PartClass::kMetalFilmResistor, "14.7"},
                        Case{1e6, PartClass::kMetalFilmResistor, "1M"},
                        Case{6.8e-6, PartClass::kElectrolytic, "6.8u"},
                        Case{470e-9, PartClass::kFilmCapacitor, "470n"},
                        Case{22e-12, PartClass::kCeramicCapacitor, "22p"}}) {
    EXPECT_EQ(ValueText(c.value, c.part_class), c.text) << c.value;
  }
  EXPECT_EQ(PowerText(0.125), "1/8 W");
  EXPECT_EQ(PowerText(2), "2 W");
  EXPECT_EQ(PowerText(5), "5 W");
  EXPECT_EQ(PowerText(0), "over 5 W");
}

}  // namespace
}  // namespace vord::bench
