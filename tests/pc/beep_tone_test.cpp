// The bell's tone: a quarter second of an 800 Hz square wave, faded at both
// ends, at any sample rate the audio device offers.
#include "pc/beep_tone.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vord::platform {
namespace {

// Sign changes of the wave, zeros passed over.
int SignChanges(const std::vector<std::int16_t>& samples) {
  int changes = 0;
  int last_sign = 0;
  for (const std::int16_t sample : samples) {
    const int sign = (sample > 0) - (sample < 0);
    if (sign == 0) continue;
    if (last_sign != 0 && sign != last_sign) ++changes;
    last_sign = sign;
  }
  return changes;
}

TEST(BeepTone, QuarterSecondAt800HzForEverySampleRate) {
  for (const int rate_hz : {8000, 22050, 44100, 48000, 96000}) {
    const std::vector<std::int16_t> tone = BeepTone(rate_hz);
    EXPECT_EQ(tone.size(), static_cast<std::size_t>(rate_hz / 4)) << rate_hz;
    // 0.25 s at 800 Hz is 200 periods: 400 half periods, 399 changes between.
    EXPECT_EQ(SignChanges(tone), 399) << rate_hz;
  }
}

TEST(BeepTone, FadesInAndOutAndNeverExceedsItsAmplitude) {
  const std::vector<std::int16_t> tone = BeepTone(48000);
  ASSERT_FALSE(tone.empty());
  EXPECT_EQ(tone.front(), 0);
  EXPECT_EQ(tone.back(), 0);
  int loudest = 0;
  for (const std::int16_t sample : tone) loudest = std::max(loudest, std::abs(int{sample}));
  EXPECT_EQ(loudest, kBeepAmplitude);
  // Past the fade the square wave stands at full amplitude.
  const std::size_t middle = tone.size() / 2;
  EXPECT_EQ(std::abs(int{tone[middle]}), kBeepAmplitude);
}

TEST(BeepTone, NoToneWithoutASampleRate) {
  EXPECT_TRUE(BeepTone(0).empty());
  EXPECT_TRUE(BeepTone(-48000).empty());
}

}  // namespace
}  // namespace vord::platform
