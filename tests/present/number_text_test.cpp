/*
 * Checks the exact text that each number form gives for a float: plain, resistor, capacitor,
 * collector current, whole and fixed field. A table names a form, a value and the expected text;
 * Render picks the function for the form, and Shown makes blanks and the ohm sign visible before
 * the comparison. NaN and infinity have a test of their own.
 */
#include "present/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "present/unit_rules.h"

namespace vord::present {
namespace {

// '.' in the expected texts below is the point; blanks are written as "·" and
// the ohm sign as "Ω" so the cases read as they appear on screen.
std::string Shown(const std::string& cp437) {
  std::string out;
  for (char c : cp437) {
    if (c == ' ') {
      out += "·";
    } else if (c == kOhmSign) {
      // kOhmSign is a single code page 437 byte; the UTF-8 text put in its place is longer.
      out += "Ω";
    } else {
      out += c;
    }
  }
  return out;
}

enum class Form { kPlain, kResistor, kCapacitor, kCurrent, kWhole, kField2, kField3, kFieldPnp };

std::string Render(Form form, float v) {
  switch (form) {
    case Form::kPlain:
      return PlainNumber(v);
    case Form::kResistor:
      return ResistorText(v);
    case Form::kCapacitor:
      return CapacitorText(v);
    case Form::kCurrent:
      return CollectorCurrentText(v);
    case Form::kWhole:
      return WholeNumber(v);
    case Form::kField2:
      return FieldNumber(v, "##.##");
    case Form::kField3:
      return FieldNumber(v, "###.##");
    case Form::kFieldPnp:
      // The minus is a fixed character in front of the field, for voltages held as magnitudes: 6
      // gives "- 6.00".
      return FieldNumber(v, "-##.##");
  }
  return {};
}

struct NumberCase {
  Form form;
  // A float, because the expected digits depend on its rounding: 2.675f is really 2.67499995 and
  // shows as 2.67, while 12.345f lies just above 12.345 and shows as 12.35.
  float value;
  std::string_view expected;
};

constexpr NumberCase kCases[] = {
    // Resistors, with the unit of the seventh digit that 0.001f leaves.
    {Form::kResistor, 998, "·998·Ω"},
    {Form::kResistor, 998.9f, "·998.9·Ω"},
    {Form::kResistor, 999, "·.9990001·KΩ"},
    {Form::kResistor, 1000, "·1·KΩ"},
    {Form::kResistor, 4700, "·4.7·KΩ"},
    {Form::kResistor, 8200, "·8.200001·KΩ"},
    {Form::kResistor, 82000, "·82.00001·KΩ"},
    {Form::kResistor, 680000, "·680.0001·KΩ"},
    {Form::kResistor, 999999, "·999.999·KΩ"},
    {Form::kResistor, 1000000, "·1·MΩ"},
    {Form::kResistor, 22099998, "·22.1·MΩ"},
    {Form::kResistor, 22100000, "·2.21E+07·Ω"},
    {Form::kResistor, 0, "·0·Ω"},
    // Capacitors: the 9e-9 and 0.01 bounds belong to the lower range.
    {Form::kCapacitor, 0.0000000001f, "·100·pf"},
    {Form::kCapacitor, 0.0000000047f, "·4700·pf"},
    {Form::kCapacitor, 9e-9f, "·9000·pf"},
    {Form::kCapacitor, 0.00000001f, "·.01·uf"},
    {Form::kCapacitor, 0.00022f, "·220·uf"},
    {Form::kCapacitor, 0.0000047f, "·4.7·uf"},
    {Form::kCapacitor, 0.01f, "·10000·uf"},
    {Form::kCapacitor, 0.022f, "·.022·farads"},
    // Collector current: 1 ampere is shown in amps.
    {Form::kCurrent, 0.001f, "·1·ma"},
    {Form::kCurrent, 0.0123f, "·12.3·ma"},
    {Form::kCurrent, 0.99f, "·990·ma"},
    {Form::kCurrent, 1, "·1·amps"},
    {Form::kCurrent, 1.5f, "·1.5·amps"},
    // Plain numbers: Vin, AV, the sign position, both notations.
    {Form::kPlain, 0.5f, "·.5·"},
    {Form::kPlain, 45.12345f, "·45.12345·"},
    {Form::kPlain, 4.7f, "·4.7·"},
    {Form::kPlain, -3, "-3·"},
    {Form::kPlain, 0, "·0·"},
    {Form::kPlain, -0.0f, "·0·"},
    {Form::kPlain, 12, "·12·"},
    {Form::kPlain, 999.999f, "·999.999·"},
    {Form::kPlain, 0.022f, "·.022·"},
    {Form::kPlain, 0.0000001f, "·.0000001·"},
    {Form::kPlain, 0.000000015f, "·1.5E-08·"},
    {Form::kPlain, 0.00000012f, "·1.2E-07·"},
    {Form::kPlain, 22100000, "·2.21E+07·"},
    {Form::kPlain, 9999999, "·9999999·"},
    {Form::kPlain, 12345678, "·1.234568E+07·"},
    {Form::kPlain, 99999.99609375f, "·100000·"},
    {Form::kPlain, -0.000000015f, "-1.5E-08·"},
    // Fields: rounding from the decimal expansion, alignment, overflow.
    {Form::kField2, 2.675f, "·2.67"},
    {Form::kField2, 12.345f, "12.35"},
    {Form::kField2, 6, "·6.00"},
    {Form::kField2, 0.5f, "·0.50"},
    {Form::kField2, -0.5f, "-0.50"},
    {Form::kField2, 0, "·0.00"},
    {Form::kField2, 0.005f, "·0.00"},
    {Form::kField2, 0.0051f, "·0.01"},
    {Form::kField2, 99.995f, "%100.00"},
    {Form::kField2, 123.456f, "%123.46"},
    {Form::kField2, -12.5f, "%-12.50"},
    {Form::kField3, 5.5f, "··5.50"},
    {Form::kField3, 123.456f, "123.46"},
    {Form::kField3, -12.5f, "-12.50"},
    {Form::kFieldPnp, 6, "-·6.00"},
    {Form::kFieldPnp, 11.5f, "-11.50"},
    // Whole numbers: halves to the even neighbour.
    {Form::kWhole, 4523.4f, "·4523·"},
    {Form::kWhole, 4523.5f, "·4524·"},
    {Form::kWhole, 4524.5f, "·4524·"},
    {Form::kWhole, 0.5f, "·0·"},
    {Form::kWhole, -2.5f, "-2·"},
    {Form::kWhole, 16777216, "·16777216·"},
};

TEST(NumberTextTest, EveryFormGivesThePanelText) {
  for (const NumberCase& c : kCases) {
    // The form is logged as its position in Form, counted from 0, so 1 is kResistor.
    EXPECT_EQ(Shown(Render(c.form, c.value)), c.expected)
        << "form " << static_cast<int>(c.form) << ", value " << c.value;
  }
}

TEST(NumberTextTest, NonFiniteValuesStillGiveText) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(PlainNumber(nan), " NAN ");
  EXPECT_EQ(PlainNumber(-inf), "-INF ");
  // Infinity takes the overflow mark and gets no padding to the field width.
  EXPECT_EQ(FieldNumber(inf, "##.##"), "%INF");
  EXPECT_EQ(WholeNumber(inf), " INF ");
  // NaN gets the units of values past the last bound: ohms as for 22100000, farads as for 0.022f.
  EXPECT_EQ(Shown(ResistorText(nan)), "·NAN·Ω");
  EXPECT_EQ(Shown(CapacitorText(nan)), "·NAN·farads");
}

}  // namespace
}  // namespace vord::present
