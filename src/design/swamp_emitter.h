#pragma once

#include <cstdint>

#include "base/expected.h"
#include "record/design_record.h"
#include "values/standard_value_table.h"

namespace vord::design {

// What the user is told of a design whose swamped emitter cannot be built.
inline constexpr const char* kCannotBuildNotice =
    "This input signal is too large for this load resistance.";
inline constexpr const char* kCannotBuildAdvice =
    "Lower the input signal or raise the load, then try again.";

// Lowers the gain in whole steps until the output fits, splits the emitter
// resistor into RES and REb, recomputes the operating point and rounds both
// parts from the 1 % table. A design whose swamped emitter cannot be built
// (the gain fell to 0 or below, or REScalc is not below REq) is an error
// saying kCannotBuildNotice: nothing is rounded and no division by zero or
// negative value reaches the rounding. With a restart pending nothing
// changes (and that is no error).
Status SwampEmitter(DesignRecord& record, values::TableShelf& shelf);

enum class GainOutcome {
  kFits,       // the output is below both limits and AV above 0
  kExhausted,  // AV reached 0 or below
  kStuck,      // AV - 1 rounds back to AV in single precision
};

struct GainReduction {
  float AV = 0;
  float Vout = 0;
  std::int64_t steps = 0;
  GainOutcome outcome = GainOutcome::kFits;
};

// The gain reduction: repeats AV = AV - 1 and Vout = AV x Vin, at least once,
// until Vout is below both 2 x VCEQ and 2 x ICQrC. Gives what those steps
// reach, without taking them one by one where single-precision AV - 1 is
// exact, with two ends of its own: the first step that leaves AV at 0 or
// below (no later step can give a gain above 0 again), and a step that leaves
// AV unchanged (at 2^24 and above, where the repetition would never end).
GainReduction ReduceGain(float AV, float Vin, float VCEQ, float ICQrC);

}  // namespace vord::design
