// The simulation of an amplifier at corners of its transistor's spread:
// each corner a copy of the whole circuit in one deck (its own card as an
// extra .model line, its instance at its own temperature, its resistors at
// their tolerance ends), so that one run gives every copy's operating
// point, its gain and input impedance at three spot frequencies, and one
// transient at the largest input their swings and distortion.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/expected.h"
#include "simulate/amplifier.h"
#include "simulate/simulator.h"
#include "simulate/verdict.h"

namespace vord::simulate {

// One corner of the spread.
struct SpreadCase {
  std::string label;       // the model's corner in words: "IS x3, hFE 300, 50 C"
  std::string card;        // its ".model" line, named `model_name`
  std::string model_name;  // unique within the deck
  double temp_C = 27;      // the instance's temperature
  // -1, 0 or +1 per resistor of StageResistors (a follower's R1, R2, RE), in
  // its order, as AtCorner moves them (0 leaves one nominal).
  std::vector<int> signs;
};

// One stage's figures at a corner of a chain.
struct StageSpreadResult {
  double VCEQ = 0;       // V
  double ICQ = 0;        // A
  double vce_min_V = 0;  // VCE's least value over the measured cycles
};

struct SpreadResult {
  std::string label;       // the case's label and its resistors: "..., R1-1 % R2+1 % ..."
  double VCEQ = 0;         // V
  double ICQ = 0;          // A
  double gain = 0;         // at the mid-band frequency, from the source's EMF to the load
  double gain_low = 0;     // at the lowest frequency asked for
  double gain_top = 0;     // at the band's top
  double Zin_ohm = 0;      // at the mid-band frequency
  double thd_percent = 0;  // at the largest input, at the transient's frequency
  double vce_min_V = 0;    // VCE's least value over the measured cycles
  bool nominal = false;    // every resistor at its nominal value (a chain: its first stage's)
  // A chain's: each stage's figures, first to last (empty for one stage);
  // VCEQ, ICQ and vce_min_V above are those of `vce_stage`, the stage whose
  // VCE falls lowest.
  std::vector<StageSpreadResult> stages;
  std::size_t vce_stage = 0;
};

struct SpreadMeasurement {
  // Success when every copy was measured; otherwise the failure, and no
  // results.
  Status status;
  std::vector<SpreadResult> results;  // one per case, in their order
  std::vector<SpreadCase> cases;      // one stage's: the cases measured (a chain pairs them)
};

struct SpreadFrequencies {
  double low_Hz = 0;     // the lowest frequency asked for
  double mid_Hz = 0;     // where the stage's own card gives its mid-band gain
  double top_Hz = 0;     // the band's top
  double signal_Hz = 0;  // the transient's sine
};

// The resistors' ends in words, as the tolerance corners are written:
// "R1-1 % R2+1 % RC+1 % RES-1 % REB-1 %"; "nominal resistors" when none moves.
std::string ResistorEndsText(const Amplifier& a, const std::vector<int>& signs);

// `card` with its name replaced by `name` and each parameter of `values`
// set (added before the closing parenthesis when the card has none).
std::string VariedCard(std::string_view card, std::string_view name,
                       const std::vector<std::pair<std::string, double>>& values);

// The spread judged by the request's limits: VCE at least the floor, THD
// within the limit and the band (the gain at the lowest frequency and at the
// band's top within 3 dB of mid-band, and at least the least gain) at every
// corner; the gain within the target's tolerance and the input impedance at
// least what was asked at the corners of nominal resistors, where the
// request judges them (no tolerance of the resistors keeps a gain within
// 5 % at their ends); with the worst of each.
struct SpreadCheck {
  bool checked = false;  // simulated and judged
  SpreadMeasurement measurement;
  Verdict verdict;  // a failed measurement is a reason too
  // Indices into measurement.results of the worst corners.
  std::size_t lowest_vce = 0;
  std::size_t highest_thd = 0;
  std::size_t lowest_gain = 0;  // of those with nominal resistors, when there are any
  std::size_t highest_gain = 0;
  std::size_t lowest_zin = 0;
};

SpreadCheck JudgeSpread(SpreadMeasurement measurement, const Amplifier& a,
                        const RequestLimits& limits);

// Simulates `a` at every case, in one run (a follower as a chain of one).
SpreadMeasurement MeasureSpread(Simulator& simulator, const Amplifier& a,
                                const std::vector<SpreadCase>& cases,
                                const SpreadFrequencies& frequencies, const RunLimits& limits = {});

// A corner of a chain: each stage's case, first to last.
using ChainSpreadCase = std::vector<SpreadCase>;

// The chain's corners from the cases chosen for each of its stages: the
// first of each together, then the second..., a stage with fewer keeping its
// last. The method chooses each stage's worst first (the most current, the
// least, the most distortion...), so the stages' extremes meet.
std::vector<ChainSpreadCase> PairedChainCases(const std::vector<std::vector<SpreadCase>>& stages);

// Simulates the whole `chain` at every case, in one run: each copy of the
// chain with every stage's card, temperature and resistors as its case
// says, from the source's EMF to the load. Each result's label names every
// stage's corner ("stage 1 at IS x3, hFE 300, 50 C, R1-5 % ...; stage 2 at
// ..."); its VCE is the lowest stage's; it counts as of nominal resistors
// where the first stage's are, as the chain's input impedance is that
// stage's.
SpreadMeasurement MeasureChainSpread(Simulator& simulator, const std::vector<Amplifier>& chain,
                                     const std::vector<ChainSpreadCase>& cases,
                                     const SpreadFrequencies& frequencies,
                                     const RunLimits& limits = {});

}  // namespace vord::simulate
