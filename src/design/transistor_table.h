// The six transistors the designs use, three of each polarity, as data.
#pragma once

#include <array>
#include <limits>
#include <string_view>

namespace vord::design {

// One row: it applies when the polarity matches and the supply magnitude is at
// most `max_vcc_volts`; the rows of one polarity are tried from the top.
struct TransistorRow {
  std::string_view polarity;  // "NPN" or "PNP"
  float max_vcc_volts = 0;
  std::string_view part_name;
  float IC = 0;    // A, the starting collector current
  float beta = 0;  // current gain
};

inline constexpr float kAnySupply = std::numeric_limits<float>::infinity();

inline constexpr std::array<TransistorRow, 6> kTransistorTable = {{
    {"NPN", 3.0F, "2N918", 0.003F, 20.0F},
    {"NPN", 15.0F, "2N5089", 0.001F, 450.0F},
    {"NPN", kAnySupply, "2N3904", 0.001F, 100.0F},
    {"PNP", 3.0F, "MPSA56", 0.01F, 50.0F},
    {"PNP", 15.0F, "2N5087", 0.001F, 250.0F},
    {"PNP", kAnySupply, "2N3906", 0.001F, 100.0F},
}};

}  // namespace vord::design
