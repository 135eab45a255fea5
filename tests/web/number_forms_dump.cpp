// number_forms_dump [COUNT]: prints the three number forms of COUNT singles
// and the value of COUNT texts, one per line, from a fixed seed. The native
// build and the web build (under node) must print the very same bytes: the
// web build's number forms go through its libc++ stand-ins.
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "pc/console.h"
#include "present/number_text.h"

namespace {

// The raw 32-bit outputs of mt19937, which every standard library defines
// alike (its distributions it does not).
class Draws {
 public:
  std::uint32_t Next() { return static_cast<std::uint32_t>(engine_()); }
  std::uint32_t Below(std::uint32_t bound) { return Next() % bound; }

 private:
  std::mt19937 engine_{20261224U};
};

// A single worth printing: any bit pattern (non-finite ones included), or a
// value near the sizes a design produces, with few or many decimals.
float DrawSingle(Draws& draws) {
  switch (draws.Below(3)) {
    case 0:
      return std::bit_cast<float>(draws.Next());
    case 1: {
      const double mantissa = static_cast<double>(draws.Next()) / 4294967296.0;
      const int exponent = static_cast<int>(draws.Below(25)) - 12;
      double value = mantissa;
      for (int i = 0; i < (exponent < 0 ? -exponent : exponent); ++i) {
        value = exponent < 0 ? value / 10 : value * 10;
      }
      return static_cast<float>(draws.Below(2) == 0 ? value : -value);
    }
    default: {
      // Halves and near-halves of the rounding steps.
      const auto whole = static_cast<double>(draws.Below(100000));
      const double step = draws.Below(2) == 0 ? 0.005 : 0.5;
      return static_cast<float>(whole * step);
    }
  }
}

// A text for TextToNumber: signs, digits, points, exponents and blanks.
std::string DrawText(Draws& draws) {
  static constexpr char kAlphabet[] = "0123456789012345678901234567890123456789..--++eEEe   x,";
  std::string text;
  const std::uint32_t length = draws.Below(40);
  for (std::uint32_t i = 0; i < length; ++i) {
    text.push_back(kAlphabet[draws.Below(sizeof kAlphabet - 1)]);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
  Draws draws;
  for (long i = 0; i < count; ++i) {
    const float v = DrawSingle(draws);
    std::printf(
        "%08" PRIx32 "|%s|%s|%s|%s|%s\n", std::bit_cast<std::uint32_t>(v),
        vord::present::PlainNumber(v).c_str(), vord::present::FieldNumber(v, "##.##").c_str(),
        vord::present::FieldNumber(v, "###.##").c_str(),
        vord::present::FieldNumber(v, "-##.##").c_str(), vord::present::WholeNumber(v).c_str());
    const std::string text = DrawText(draws);
    std::printf("[%s] %016" PRIx64 "\n", text.c_str(),
                std::bit_cast<std::uint64_t>(vord::platform::TextToNumber(text)));
  }
  return 0;
}
