// The bell's sound: a short square-wave tone like the PC speaker's, as signed
// 16-bit mono samples ready for an audio queue.
#pragma once

#include <cstdint>
#include <vector>

namespace vord::platform {

inline constexpr int kBeepFrequencyHz = 800;
inline constexpr int kBeepDurationMs = 250;
// Peak amplitude: a quarter of full scale, loud enough without clipping.
inline constexpr std::int16_t kBeepAmplitude = 8192;
// Length of the linear fade at each end, so the tone starts and stops
// without a click.
inline constexpr int kBeepFadeMs = 5;

// The tone at `sample_rate_hz` (at least 1): kBeepDurationMs of a square wave
// at kBeepFrequencyHz, faded in and out over kBeepFadeMs. Empty for a sample
// rate below 1.
std::vector<std::int16_t> BeepTone(int sample_rate_hz);

}  // namespace vord::platform
