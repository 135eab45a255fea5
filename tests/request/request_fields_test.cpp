// The fields after the six answers: each taken as the form takes a number,
// engineering letters included, or refused with a message naming it; a
// header line names the columns of bare values.
#include <gtest/gtest.h>

#include <string>

#include "io/byte_stream.h"
#include "request/answer_reader.h"
#include "request/request.h"

namespace vord::request {
namespace {

// A line the parser refuses and a value TakeAnswers refuses both come back as the error of one
// Expected, so the tests need not know which step refused.
Expected<Request> Take(const std::string& line) {
  const ParsedLine parsed = ParseAnswerLine(line);
  if (parsed.kind != LineKind::kAnswers) return Error{parsed.error};
  return TakeAnswers(parsed.answers, Method::kSound, 1, parsed.fields);
}

TEST(RequestFieldsTest, EachFieldIsTakenWithItsEngineeringLetters) {
  const Expected<Request> taken =
      Take("N,12,60,0.1,1000,5,gain=20,RS=600,zin=10k,fhigh=20k,ilimit=15m,part=2n3904");
  ASSERT_TRUE(taken) << taken.error();
  const Asked& asked = taken->asked;
  EXPECT_EQ(asked.gain, 20);
  EXPECT_EQ(asked.rs, 600);
  EXPECT_EQ(asked.zin, 10000);
  EXPECT_EQ(asked.fhigh, 20000);
  // Compared to within a few units in the last place, since scaling 15 by a thousandth need not
  // give exactly the double nearest 0.015.
  EXPECT_DOUBLE_EQ(asked.ilimit, 0.015);
  EXPECT_EQ(asked.part, "2N3904");  // as the catalogue names it
  EXPECT_EQ(asked.fields.size(), 6U);
  // Typed as RS and kept as rs, in second place as on the line: names are lowered and the order of
  // the fields is kept.
  EXPECT_EQ(asked.fields[1].name, "rs");
  const Expected<Request> most = Take("N,12,60,0.1,1000,5,gain=most");
  ASSERT_TRUE(most) << most.error();
  // A gain of "most" is stored as 0, so the number alone does not tell it from a line that asks
  // for no gain; any() does.
  EXPECT_EQ(most->asked.gain, 0);
  EXPECT_TRUE(most->asked.any());
  const Expected<Request> none = Take("N,12,60,0.1,1000,5");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->asked.any());
  // The band has a top even when fhigh is not given: 600 here, ten times the 60 Hz entered as the
  // lowest frequency.
  EXPECT_EQ(BandTopOf(none->asked, none->entered), 600);
}

TEST(RequestFieldsTest, ARefusedValueNamesItsField) {
  // Messages quote the value as typed, an empty one included. The fhigh limit depends on the
  // line's own answers: 50 is refused because the lowest frequency is 60.
  const struct {
    const char* fields;
    const char* error;
  } cases[] = {
      {"gain=0.5", "gain: a gain of 1 to 10000, or most, not \"0.5\""},
      {"gain=lots", "gain: a gain of 1 to 10000, or most, not \"lots\""},
      {"rs=-1", "rs: a source impedance of 0 to 100M ohm, not \"-1\""},
      {"zin=", "zin: an input impedance of 0 to 100M ohm, not \"\""},
      {"fhigh=50",
       "fhigh: a frequency above the lowest, 60 Hz, and at most 250000000 Hz, not \"50\""},
      {"ilimit=0", "ilimit: a supply current above 0 and at most 10 A, not \"0\""},
      {"part=BC999", "part: no transistor \"BC999\" in the catalogue ("},
      {"gain=20,gain=30", "gain: given twice"},
      {"volume=11",
       "unknown field \"volume\": the fields after the six answers are gain, rs, zin, fhigh, "
       "ilimit and part"},
      {"20", "field 7 has no name: write it as name=value, or name its column in a header line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    const Expected<Request> taken = Take(std::string("N,12,60,0.1,1000,5,") + c.fields);
    ASSERT_FALSE(taken);
    // Compares the start of the message only, because the part message goes on after its bracket.
    EXPECT_EQ(taken.error().rfind(c.error, 0), 0U) << taken.error();
  }
  // The six answers are judged first.
  const Expected<Request> bad_supply = Take("N,1,60,0.1,1000,5,volume=11");
  ASSERT_FALSE(bad_supply);
  EXPECT_EQ(bad_supply.error(), "Supply voltage should not less then 3 volts.");
}

TEST(RequestFieldsTest, AHeaderLineNamesTheColumnsOfBareValues) {
  // Columns 7 and 8 get their names from the header. The second data line adds a field that names
  // itself, and the third adds a bare ninth value that no column name covers.
  platform::TextSource text(
      "polarity,Vcc,fLow,Vin,RL,tol,gain,rs\n"
      "N,12,60,0.1,1000,5,20,600\n"
      "N,12,60,0.1,1000,5,20,600,zin=5k\n"
      "N,12,60,0.1,1000,5,20,600,7\n");
  AnswerReader reader(text);
  const InputLine first = reader.Next();
  ASSERT_EQ(first.kind, InputLine::Kind::kAnswers);
  EXPECT_EQ(first.number, 2);
  // An entry holds the column, the name and the text as typed; turning "20" into a number is left
  // to TakeAnswers.
  const FieldList named = {{7, "gain", "20"}, {8, "rs", "600"}};
  EXPECT_EQ(first.fields, named);
  const InputLine second = reader.Next();
  ASSERT_EQ(second.fields.size(), 3U);
  EXPECT_EQ(second.fields[2].name, "zin");
  const InputLine third = reader.Next();
  // The reader passes the nameless ninth value on, and the refusal comes from here.
  const Expected<Request> taken = TakeAnswers(third.answers, Method::kClassic, 10, third.fields);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().rfind("field 9 has no name", 0), 0U);
}

TEST(RequestFieldsTest, ACircuitIsTakenWithCheckOnly) {
  // Parsing does not depend on the method, so this one parsed line is taken twice: accepted for a
  // check, then refused for a design.
  const ParsedLine line = ParseAnswerLine(
      "N,12,60,0.1,1000,5,gain=20,Q=2n3904,R1=100k,R2=18k,RC=4.7k,RE=680,RES=15,C1=6.8u,"
      "C2=4.7u,C3=680u");
  const Expected<Request> checked = TakeAnswers(line.answers, Method::kCheck, 1, line.fields);
  ASSERT_TRUE(checked) << checked.error();
  const sound::Circuit& circuit = checked->asked.circuit;
  EXPECT_EQ(circuit.part, "2N3904");
  EXPECT_EQ(circuit.R1, 100000);
  EXPECT_EQ(circuit.RC, 4700);
  EXPECT_EQ(circuit.RES, 15);
  EXPECT_DOUBLE_EQ(circuit.C3, 680e-6);
  EXPECT_EQ(checked->asked.gain, 20);
  const Expected<Request> designed = TakeAnswers(line.answers, Method::kSound, 1, line.fields);
  ASSERT_FALSE(designed);
  // The refusal names the first circuit field on the line, Q, although gain=20 before it is
  // allowed with either method.
  EXPECT_EQ(designed.error(), "Q: a circuit's values are taken with --check only");
  // The second to fourth cases are incomplete circuits too, yet the bad value is reported and not
  // the missing fields. RES is not listed as missing, since a circuit may do without it. Names
  // match in any case, and the message for a repeated one uses the later spelling, r1.
  const struct {
    const char* fields;
    const char* error;
  } cases[] = {
      {"Q=2N3904,R1=100k",
       "--check needs the circuit's Q, R1, R2, RC, RE, C1, C2 and C3 (RES "
       "when the emitter is split) as fields name=value; missing R2, RC, RE, "
       "C1, C2, C3"},
      {"Q=BC999", "Q: no transistor \"BC999\" in the catalogue"},
      {"R1=0", "R1: a resistance above 0 and at most 100M ohm, not \"0\""},
      {"C2=2", "C2: a capacitance above 0 and at most 1 F, not \"2\""},
      {"R1=1k,r1=2k", "r1: given twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    const ParsedLine bad = ParseAnswerLine(std::string("N,12,60,0.1,1000,5,") + c.fields);
    const Expected<Request> taken = TakeAnswers(bad.answers, Method::kCheck, 1, bad.fields);
    ASSERT_FALSE(taken);
    // The whole message must match here, so the refusal of Q ends at "catalogue", where the one
    // for part goes on with a bracket.
    EXPECT_EQ(taken.error(), c.error);
  }
}

}  // namespace
}  // namespace vord::request
