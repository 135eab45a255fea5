/*
 * Checks that SpiceNumber writes a value in exponent form with at most seven significant digits,
 * whatever the process's locale.
 */
#include "simulate/spice_number.h"

#include <gtest/gtest.h>

#include <clocale>

namespace vord::simulate {
namespace {

TEST(SpiceNumber, WritesExponentFormWithoutTrailingZeros) {
  struct {
    double value;
    const char* text;
  } const cases[] = {
      {4700, "4.7e+03"},
      {1e6, "1e+06"},
      {1e-5, "1e-05"},
      {-12, "-1.2e+01"},
      {0, "0e+00"},
      {0.1414213562, "1.414214e-01"},
      {4.69999987e-06F, "4.7e-06"},
      {8.200001e3F, "8.200001e+03"},
      {1.5e-11, "1.5e-11"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpiceNumber(c.value), c.text) << c.value;
  }
}

TEST(SpiceNumber, IgnoresTheLocalesDecimalComma) {
  // setlocale returns null if the locale is not installed; nothing has changed then, so nothing is
  // put back below.
  const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(SpiceNumber(2.5), "2.5e+00");
  if (old != nullptr) {
    std::setlocale(LC_NUMERIC, "C");
  }
}

}  // namespace
}  // namespace vord::simulate
