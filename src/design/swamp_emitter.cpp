#include "design/swamp_emitter.h"

#include <cmath>

#include "design/signal_chain.h"
#include "values/rounding.h"

namespace vord::design {

namespace {

// Below 2^24 every whole-numbered step of a single-precision gain is exact.
constexpr float kExactStepsBelow = 16777216.0F;

// The smallest swamping resistor that is rounded.
constexpr float kSwampFloorOhms = 1.0F;

float OutputAt(float gain, float Vin) {
  return static_cast<float>(double{gain} * double{Vin});
}

bool Fits(float output, float VCEQ, float ICQrC) {
  const double v = output;
  return v < 2.0 * double{VCEQ} && v < 2.0 * double{ICQrC};
}

GainReduction Ended(GainReduction reduction) {
  reduction.outcome = reduction.AV > 0 ? GainOutcome::kFits : GainOutcome::kExhausted;
  return reduction;
}

}  // namespace

GainReduction ReduceGain(float AV, float Vin, float VCEQ, float ICQrC) {
  GainReduction g;
  g.AV = AV;
  // At 2^24 and above one step lowers AV by 2 or not at all: take those steps
  // one by one (a NaN gain never changes either).
  while (!(g.AV < kExactStepsBelow)) {
    const float before = g.AV;
    g.AV = static_cast<float>(double{g.AV} - 1.0);
    g.Vout = OutputAt(g.AV, Vin);
    ++g.steps;
    if (Fits(g.Vout, VCEQ, ICQrC)) {
      return Ended(g);
    }
    if (!(g.AV < before)) {
      g.outcome = GainOutcome::kStuck;
      return g;
    }
  }
  if (!(g.AV > 0)) {
    // The step runs once; from here every step lowers the gain further.
    g.AV = static_cast<float>(double{g.AV} - 1.0);
    g.Vout = OutputAt(g.AV, Vin);
    ++g.steps;
    g.outcome = GainOutcome::kExhausted;
    return g;
  }
  // 0 < AV < 2^24: after j steps the gain is exactly AV - j. Search for the
  // first j at which the output fits or the gain is no longer above 0. The
  // output falls as j grows (for Vin >= 0), so the test holds from its first
  // j on; for Vin < 0 it can only hold at j = 1 or once the gain is spent.
  const double start = g.AV;
  const auto reached = [&](std::int64_t j) {
    const double gain = start - static_cast<double>(j);
    return gain <= 0 || Fits(OutputAt(static_cast<float>(gain), Vin), VCEQ, ICQrC);
  };
  std::int64_t low = 1;
  auto high = static_cast<std::int64_t>(std::ceil(start));
  if (!reached(low)) {
    low = 2;
    while (low < high) {
      const std::int64_t middle = low + (high - low) / 2;
      if (reached(middle)) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
  }
  g.AV = static_cast<float>(start - static_cast<double>(low));
  g.Vout = OutputAt(g.AV, Vin);
  g.steps += low;
  return Ended(g);
}

Status SwampEmitter(DesignRecord& record, values::TableShelf& shelf) {
  if (RestartPending(record)) {
    return {};
  }
  DesignRecord& r = record;
  const GainReduction reduction = ReduceGain(r.AV, r.Vin, r.VCEQ, r.ICQrC);
  r.AV = reduction.AV;
  r.Vout = reduction.Vout;
  if (reduction.outcome != GainOutcome::kFits) {
    return Error{kCannotBuildNotice};
  }
  r.REScalc = static_cast<float>(double{r.Zout} / double{r.AV} - double{r.re});
  // The bypassed part REq - REScalc must stay above 0 (NaN fails too).
  if (!(r.REScalc < r.REq)) {
    return Error{kCannotBuildNotice};
  }
  r.REbcalc = static_cast<float>(double{r.REq} - double{r.REScalc});
  r.IC = static_cast<float>(double{r.VE} / (double{r.REbcalc} + double{r.REScalc}));
  r.ICQ = r.IC;
  r.ICQrC = static_cast<float>(double{r.ICQ} * double{r.Zout});
  r.VCEQ = static_cast<float>((double{r.Vcc} - double{r.VE}) - double{r.ICQ} * double{r.RCcalc});
  r.re = static_cast<float>(0.025 / double{r.IC});
  r.Zbase = static_cast<float>((double{r.re} + double{r.REScalc}) * double{r.beta});
  r.Zin = static_cast<float>(double{r.Rth} / (double{r.Rth} + double{r.Zbase}) * double{r.Zbase});
  ComputeSignalChain(r, SupplyLimit::kNone);
  if (r.REScalc < kSwampFloorOhms) {
    r.REScalc = kSwampFloorOhms;
  }
  values::RoundSwampedEmitter(r, shelf);
  return {};
}

}  // namespace vord::design
