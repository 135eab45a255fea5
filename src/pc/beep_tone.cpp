#include "pc/beep_tone.h"

#include <algorithm>
#include <cstddef>

namespace vord::platform {

std::vector<std::int16_t> BeepTone(int sample_rate_hz) {
  if (sample_rate_hz < 1) return {};
  const std::int64_t rate = sample_rate_hz;
  const std::int64_t count = rate * kBeepDurationMs / 1000;
  const std::int64_t fade = std::max<std::int64_t>(1, rate * kBeepFadeMs / 1000);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count), 0);
  for (std::int64_t i = 0; i < count; ++i) {
    // The phase in half periods: even halves high, odd halves low.
    const std::int64_t half_period = (i * 2 * kBeepFrequencyHz) / rate;
    const double level = (half_period % 2 == 0) ? 1.0 : -1.0;
    const std::int64_t edge = std::min(i, count - 1 - i);
    const double envelope =
        edge < fade ? static_cast<double>(edge) / static_cast<double>(fade) : 1.0;
    samples[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(level * envelope * kBeepAmplitude);
  }
  return samples;
}

}  // namespace vord::platform
