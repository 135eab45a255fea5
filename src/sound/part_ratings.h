// The absolute maximum ratings of the six transistors of the table, from
// their datasheets, as data. The sound method uses a part only within them.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vord::sound {

struct PartRating {
  std::string_view part_name;
  double VCEO_volts = 0;   // collector-emitter breakdown, base open
  double IC_max_amps = 0;  // continuous collector current
  double P_max_watts = 0;  // total dissipation at 25 C ambient
};

inline constexpr std::array<PartRating, 6> kPartRatings = {{
    {"2N918", 15.0, 0.050, 0.200},
    {"2N5089", 25.0, 0.050, 0.625},
    {"2N3904", 40.0, 0.200, 0.625},
    {"MPSA56", 80.0, 0.500, 0.625},
    {"2N5087", 50.0, 0.050, 0.625},
    {"2N3906", 40.0, 0.200, 0.625},
}};

// The rating of `part_name`, or nothing for a part not in the table.
inline std::optional<PartRating> RatingOf(std::string_view part_name) {
  for (const PartRating& rating : kPartRatings) {
    if (rating.part_name == part_name) return rating;
  }
  return std::nullopt;
}

}  // namespace vord::sound
