// The netlist of a design as built: golden texts for both polarities and the
// three design cases, and the SPICE3 rules every netlist keeps.
#include "simulate/netlist.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "design/design_view.h"
#include "simulate/amplifier.h"
#include "support/designed_line.h"

namespace vord::simulate {
namespace {

// One design and the netlist text it must give. The name picks the fixture file and also names the
// copy written when the texts differ.
struct GoldenCase {
  const char* name;  // fixtures/golden/netlists/<name>.cir
  const char* answers;
  float design_case;
};

constexpr GoldenCase kGoldenCases[] = {
    {"npn_case1", "N, 20, 1000, 0.01, 10000, 1", 1},
    {"npn_case2", "N, 5, 60, 0.05, 1000, 5", 2},
    {"npn_case3_worked_example", "N, 12, 60, 0.1, 1000, 5", 3},
    {"pnp_case1", "P, -9, 100, 0.003, 2000, 10", 1},
    {"pnp_case2", "P, -5, 60, 0.05, 4700, 5", 2},
    {"pnp_case3", "P, -24, , 0.05, 330, 10", 3},
};

design::DesignRecord Design(const char* answers) {
  return test_support::DesignedLine(answers);
}

// A finished record as built, through its typed view.
Amplifier AmplifierFromDesign(const design::DesignRecord& record) {
  return AmplifierFromView(design::ViewOfDesign(record));
}

// Reads in binary so that line ends are compared as they are stored. A file that cannot be opened
// gives an empty string, so a missing golden text shows up as a mismatch and the netlist made is
// still written out.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(AmplifierNetlist, MatchesTheGoldenTextForEachPolarityAndDesignCase) {
  for (const GoldenCase& c : kGoldenCases) {
    SCOPED_TRACE(c.name);
    const design::DesignRecord record = Design(c.answers);
    // Checked before the texts, so that a design which has moved to another case is reported as
    // that and not as a long text difference. Being an ASSERT, it ends the whole test, while the
    // text comparison below lets the next case run.
    ASSERT_EQ(record.designCase, c.design_case);
    const std::string netlist = AmplifierNetlist(AmplifierFromDesign(record));
    const std::string path =
        std::string(VORD_TEST_FIXTURES) + "/golden/netlists/" + c.name + ".cir";
    const std::string golden = ReadFile(path);
    // Keeps the netlist made, so that it can be compared with the fixture or take its place after
    // an intended change.
    if (netlist != golden) {
      std::ofstream(testing::TempDir() + c.name + ".cir") << netlist;
    }
    EXPECT_EQ(netlist, golden) << "the netlist made is in " << testing::TempDir() << c.name
                               << ".cir";
  }
}

// Every value on a part or source line is in exponent form: SPICE reads a
// trailing M as milli and LTspice and ngspice differ on other suffixes.
TEST(AmplifierNetlist, WritesEveryValueInExponentForm) {
  // Takes a resistor or capacitor line of exactly four fields: name, two nodes and value. In "RES
  // e m 1.47e+01" the first group is RES and the second, the one checked below, is 1.47e+01.
  const std::regex part_line(R"(^(R\w*|C\d) \w+ \w+ (\S+)$)");
  // One digit, an optional fraction, and a signed exponent of exactly two digits: 6e+02 and
  // 1.47e+01 match, 600 and 4.7k do not.
  const std::regex exponent_form(R"(^-?\d(\.\d+)?e[+-]\d\d$)");
  for (const GoldenCase& c : kGoldenCases) {
    SCOPED_TRACE(c.name);
    std::istringstream lines(AmplifierNetlist(AmplifierFromDesign(Design(c.answers))));
    std::string line;
    int parts = 0;
    while (std::getline(lines, line)) {
      std::smatch match;
      if (std::regex_match(line, match, part_line)) {
        ++parts;
        EXPECT_TRUE(std::regex_match(match[2].str(), exponent_form)) << line;
      }
    }
    // Without a least count the test would pass on a netlist in which no line matched the pattern.
    EXPECT_GE(parts, 8);
  }
}

TEST(AmplifierNetlist, NamesTheSwampedEmitterNodes) {
  // With a swamped emitter, node m divides the emitter resistance: RES runs from e to m, REB from
  // m to ground. C3 bypasses REB alone, so RES still acts on the signal. The newline at the start
  // of each text searched for ties the match to the start of a line.
  const std::string swamped =
      AmplifierNetlist(AmplifierFromDesign(Design("N, 12, 60, 0.1, 1000, 5")));
  EXPECT_NE(swamped.find("\nRES e m 1.47e+01\n"), std::string::npos);
  EXPECT_NE(swamped.find("\nREB m 0 6.65e+02\n"), std::string::npos);
  EXPECT_NE(swamped.find("\nC3 m 0 "), std::string::npos);
  const std::string plain =
      AmplifierNetlist(AmplifierFromDesign(Design("N, 20, 1000, 0.01, 10000, 1")));
  EXPECT_NE(plain.find("\nRE e 0 "), std::string::npos);
  EXPECT_NE(plain.find("\nC3 e 0 "), std::string::npos);
  EXPECT_EQ(plain.find(" m "), std::string::npos);
}

TEST(AmplifierNetlist, ASourceImpedanceSitsBetweenTheGeneratorAndC1) {
  Amplifier a = AmplifierFromDesign(Design("N, 12, 60, 0.1, 1000, 5"));
  const std::string ideal = AmplifierNetlist(a);
  // A source resistance adds node s: RS goes from in to s and C1 then starts at s. VIN stays at
  // in, so the generator's own voltage is still the one set.
  a.Rs = 600;
  const std::string with_source = AmplifierNetlist(a);
  EXPECT_EQ(ideal.find("\nRS "), std::string::npos);
  EXPECT_NE(ideal.find("\nC1 in b "), std::string::npos);
  EXPECT_NE(with_source.find("\nRS in s 6e+02\n"), std::string::npos) << with_source;
  EXPECT_NE(with_source.find("\nC1 s b "), std::string::npos);
  EXPECT_NE(with_source.find("\nVIN in 0 "), std::string::npos);
}

TEST(AmplifierNetlist, ForThePnpTheSupplyIsNegative) {
  const std::string netlist =
      AmplifierNetlist(AmplifierFromDesign(Design("P, -24, , 0.05, 330, 10")));
  // Amplifier holds Vcc as a magnitude for either polarity, as the Thevenin sum in the simulation
  // tests relies on. The minus sign comes in when the netlist is written.
  EXPECT_NE(netlist.find("\nVCC vcc 0 DC -2.4e+01\n"), std::string::npos);
  EXPECT_NE(netlist.find(".model 2N3906 PNP("), std::string::npos);
}

TEST(AmplifierNetlist, TheMinimumGainVariantNamesItsOwnCard) {
  Amplifier amplifier = AmplifierFromDesign(Design("N, 12, 60, 0.1, 1000, 5"));
  NetlistOptions options;
  options.variant = ModelVariant::kMinimumGain;
  options.analyses = false;
  const std::string netlist = AmplifierNetlist(amplifier, options);
  // The name on the Q1 line and on the card must be the same, _MIN included, or the simulator
  // would not find the model.
  EXPECT_NE(netlist.find("\nQ1 c b e 2N5089_MIN\n.model 2N5089_MIN NPN("), std::string::npos);
  EXPECT_EQ(netlist.find(".tran"), std::string::npos);
  EXPECT_TRUE(netlist.ends_with("\n.end\n"));
}

TEST(AmplifierNetlist, APartWithoutAModelSaysSo) {
  Amplifier amplifier = AmplifierFromDesign(Design("N, 12, 60, 0.1, 1000, 5"));
  // The part is changed after the design is made. The netlist is still written, with a comment
  // line where the card would be.
  amplifier.part = "BC547";
  const std::string netlist = AmplifierNetlist(amplifier);
  EXPECT_NE(netlist.find("\nQ1 c b e BC547\n* no model card for BC547\n"), std::string::npos);
}

// The resistor taken as RE depends on the design case: RE itself in case 1, REq in case 2, and REb
// in case 3, where RES is carried beside it. In case 1 RES must be 0, which leaves the emitter
// unswamped.
TEST(AmplifierFromView, TakesTheEmitterResistorThePanelShows) {
  const design::DesignRecord case1 = Design("N, 20, 1000, 0.01, 10000, 1");
  EXPECT_EQ(AmplifierFromDesign(case1).RE, case1.RE);
  EXPECT_EQ(AmplifierFromDesign(case1).RES, 0);
  const design::DesignRecord case2 = Design("N, 5, 60, 0.05, 1000, 5");
  EXPECT_EQ(AmplifierFromDesign(case2).RE, case2.REq);
  const design::DesignRecord case3 = Design("N, 12, 60, 0.1, 1000, 5");
  EXPECT_EQ(AmplifierFromDesign(case3).RE, case3.REb);
  EXPECT_EQ(AmplifierFromDesign(case3).RES, case3.RES);
}

}  // namespace
}  // namespace vord::simulate
