/*
 * Fixes how TextToNumber turns typed text into a double and how UpperCase treats single bytes. Two
 * tables set the grammar by example: what is skipped, what ends a number and what a scale letter
 * does. Two random tests then compare the result with strtod, and a separate test looks at the
 * sign of zero. Numbers are compared exactly, so a wrongly rounded last bit fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "pc/console.h"

namespace vord::platform {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Case {
  std::string text;
  double expected;
};

// Blanks are skipped even inside a number, so "1 2.5 e 1" reads as 12.5e1 = 125, and an exponent
// without digits is dropped, so "1e+" is 1. Range is judged on digits and exponent together: 1
// with 400 zeros and e-400 is 1, not infinity. "inf" and "0x1A", which strtod accepts, give 0.
TEST(TextToNumberTest, ReadsTheLongestLeadingNumber) {
  const Case kCases[] = {
      {"12", 12.0},
      {"12 volts", 12.0},
      {"1 000", 1000.0},
      {"- 5", -5.0},
      {"1 2.5 e 1", 125.0},
      {"volts", 0.0},
      {"-1.5E3", -1500.0},
      {"1.5.3", 1.5},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"1e-", 1.0},
      {"1E 3", 1000.0},
      {"1e- 2", 0.01},
      {"2.5e-1x", 0.25},
      {"--5", 0.0},
      {"+-5", 0.0},
      {"+7", 7.0},
      {"7-", 7.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"5.", 5.0},
      {".", 0.0},
      {"-", 0.0},
      {"", 0.0},
      {"   ", 0.0},
      {"e5", 0.0},
      {".e5", 0.0},
      {"inf", 0.0},
      {"-inf", 0.0},
      {"nan", 0.0},
      {"infinity", 0.0},
      {"0x1A", 0.0},
      {"1d5", 1.0},
      {"1,5", 1.0},
      {"1.5e3.2", 1500.0},
      {"0000000000123", 123.0},
      {"0.0001", 0.0001},
      {"100", 100.0},
      {"0.1", 0.1},
      {"\t12", 12.0},
      {"  60  ", 60.0},
      {"250000000", 250000000.0},
      {"1E39", 1e39},
      {"-1E39", -1e39},
      {"1E-50", 1e-50},
      {"1e308", 1e308},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"1E400", kInfinity},
      {"-1E400", -kInfinity},
      {"1e309", kInfinity},
      {"1E-400", 0.0},
      {"-1E-400", 0.0},
      {"1e99999999999999999999999999", kInfinity},
      {"-1e99999999999999999999999999", -kInfinity},
      {"1e-99999999999999999999999999", 0.0},
      {"0e99999999999999999999", 0.0},
      {"12345678901234567890", 12345678901234567890.0},
      {"1" + std::string(400, '0'), kInfinity},
      {"0." + std::string(400, '0') + "1", 0.0},
      {std::string(5000, '0') + "5", 5.0},
      {"1" + std::string(400, '0') + "e-400", 1.0},
      {"0." + std::string(400, '0') + "1e402", 10.0},
      {"3." + std::string(2000, '3'), 3.3333333333333335},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(TextToNumber(c.text), c.expected) << "text: \"" << c.text.substr(0, 60) << "\"";
  }
}

// The letter counts only directly after a digit and without an exponent: ".5k" is 500, but "5.k",
// "12 k" and "1e3k" stay 5, 12 and 1000. The scale has to join the exponent before conversion:
// 1e-321 is a subnormal with few bits left, so multiplying it by 1e6 afterwards would miss the
// expected 1e-315.
TEST(TextToNumberTest, ScaleLetterRightAfterTheDigits) {
  const Case kCases[] = {
      {"10k", 10000.0},
      {"10K", 10000.0},
      {"4.7u", 4.7e-6},
      {"4.7\xE6", 4.7e-6},
      {"1M", 1e6},
      {"100m", 0.1},
      {"22p", 22e-12},
      {"3.3n", 3.3e-9},
      {"-3k", -3000.0},
      {"1 0k", 10000.0},
      {"20kHz", 20000.0},
      {"100mV", 0.1},
      {"1Meg", 1e6},
      {".5k", 500.0},
      {"0k", 0.0},
      {"12 m", 12.0},
      {"12 k", 12.0},
      {"12 volts", 12.0},
      {"12volts", 12.0},
      {"5.k", 5.0},
      {"1e3k", 1000.0},
      {"1E3m", 1000.0},
      {"1e-3k", 0.001},
      {"1E39k", 1e39},
      {"1E400m", kInfinity},
      {"k", 0.0},
      {"-k5", 0.0},
      {"m5", 0.0},
      {"4k7", 4000.0},
      {"1kk", 1000.0},
      {"1mu", 0.001},
      {"10x", 10.0},
      {"10G", 10.0},
      {"10U", 10.0},
      {"1" + std::string(300, '0') + "p", 1e288},
      {"0." + std::string(320, '0') + "1M", 1e-315},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(TextToNumber(c.text), c.expected) << "text: \"" << c.text.substr(0, 60) << "\"";
  }
}

// A scale letter reads exactly as the same digits with that exponent.
TEST(TextToNumberTest, ScaleLetterIsAnExactExponent) {
  const struct {
    char letter;
    const char* exponent;
  } kScales[] = {{'p', "e-12"}, {'n', "e-9"}, {'u', "e-6"}, {'m', "e-3"}, {'k', "e3"}, {'M', "e6"}};
  std::mt19937 random(20261224U);
  std::uniform_int_distribution<int> digit(0, 9);
  // At least one digit on each side of the point, since a letter right after the point does not
  // scale while strtod reads "5.e3" as 5000.
  std::uniform_int_distribution<int> length(1, 20);
  for (int i = 0; i < 2000; ++i) {
    std::string number;
    const int whole = length(random);
    for (int d = 0; d < whole; ++d) number += static_cast<char>('0' + digit(random));
    number += '.';
    const int fraction = length(random);
    for (int d = 0; d < fraction; ++d) number += static_cast<char>('0' + digit(random));
    for (const auto& scale : kScales) {
      const std::string scaled = number + scale.letter;
      const std::string plain = number + scale.exponent;
      // Converting first and multiplying afterwards would round twice and could differ here in the
      // last bit.
      EXPECT_EQ(TextToNumber(scaled), std::strtod(plain.c_str(), nullptr)) << scaled;
    }
  }
}

TEST(TextToNumberTest, ZeroIsAlwaysPositive) {
  for (const char* text : {"-0", "-0.000", "- 0e5", "-1e-400", "-", "-x"}) {
    const double value = TextToNumber(text);
    EXPECT_EQ(value, 0.0) << text;
    // -0.0 == 0.0 is true, so only signbit tells them apart; strtod itself returns -0.0 for "-0".
    EXPECT_FALSE(std::signbit(value)) << text;
  }
}

// Any text without blanks in the notation the C library reads must convert to
// the same, correctly rounded value.
TEST(TextToNumberTest, AgreesWithTheCLibraryOnPlainNotation) {
  std::mt19937 random(20240601U);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> length(0, 25);
  // Wide enough to pass both ends of the double range, so infinities, subnormals and zeros can
  // come up too.
  std::uniform_int_distribution<int> exponent(-340, 340);
  std::uniform_int_distribution<int> choice(0, 3);
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    const int sign = choice(random);
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    const int whole = length(random);
    for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + digit(random));
    const int fraction = length(random);
    // Keeps at least one digit in the text, as a sign or exponent alone is no number.
    if (whole + fraction == 0) text += '7';
    if (fraction > 0) {
      text += '.';
      for (int d = 0; d < fraction; ++d) text += static_cast<char>('0' + digit(random));
    }
    if (choice(random) != 0) {
      text += choice(random) == 0 ? 'e' : 'E';
      text += std::to_string(exponent(random));
    }
    const double expected = std::strtod(text.c_str(), nullptr);
    const double actual = TextToNumber(text);
    if (expected == 0.0) {
      EXPECT_EQ(actual, 0.0) << text;
    } else {
      EXPECT_EQ(actual, expected) << text;
    }
  }
}

// The neighbours of the letter ranges (0x60, 0x7B, 0x40, 0x5B) catch a bound that is off by one;
// bytes above 0x7F, accented letters in code page 437, stay as they are.
TEST(UpperCaseTest, TurnsOnlyAToZ) {
  const struct {
    std::string text;
    std::string expected;
  } kCases[] = {
      {"", ""},
      {"pnp", "PNP"},
      {"Pnp", "PNP"},
      {"start over 12", "START OVER 12"},
      {"`az{", "`AZ{"},
      {"@[", "@["},
      {"\x82\x87\xA4", "\x82\x87\xA4"},
  };
  for (const auto& c : kCases) EXPECT_EQ(UpperCase(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace vord::platform
