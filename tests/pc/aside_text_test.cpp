/*
 * Checks how aside lines are wrapped into a region of the screen and how many rows they take. The
 * row count is tested apart from the placing, with no region to cut it short.
 */
#include "pc/aside_text.h"

#include <gtest/gtest.h>

namespace vord::platform {
namespace {

// The first row breaks after 15 characters because "25.5," would make 21, one over the width of
// 20. That one line uses all three rows, 31 to 33, so the later lines are dropped.
TEST(PlaceAside, WrapsAtBlanksAndStopsAtTheRegionsEnd) {
  const std::vector<AsideLine> lines = {
      {"Simulated: gain 25.5, THD 42 % at 0.1 V", AsideLine::Tone::kBad},
      {"short", AsideLine::Tone::kPlain},
      {"left out", AsideLine::Tone::kPlain},
  };
  const std::vector<PlacedText> placed = PlaceAside(lines, AsideRegion{31, 2, 20, 3});
  ASSERT_EQ(placed.size(), 3U);
  EXPECT_EQ(placed[0].text, "Simulated: gain");
  EXPECT_EQ(placed[1].text, "25.5, THD 42 % at");
  EXPECT_EQ(placed[2].text, "0.1 V");
  EXPECT_EQ(placed[2].row, 33);
  EXPECT_EQ(placed[2].column, 2);
  EXPECT_EQ(placed[2].tone, AsideLine::Tone::kBad);
}

TEST(PlaceAside, CutsAWordLongerThanTheWidthAndCountsCharactersNotBytes) {
  const std::vector<PlacedText> placed =
      PlaceAside({{"µµµµµµ", AsideLine::Tone::kPlain}}, AsideRegion{0, 0, 4, 5});
  ASSERT_EQ(placed.size(), 2U);
  EXPECT_EQ(placed[0].text, "µµµµ");
  EXPECT_EQ(placed[1].text, "µµ");
  EXPECT_TRUE(PlaceAside({{"x", AsideLine::Tone::kPlain}}, AsideRegion{}).empty());
}

TEST(AsideRows, CountsTheWrappedRows) {
  const std::vector<AsideLine> lines = {{"one two three", AsideLine::Tone::kPlain},
                                        {"four", AsideLine::Tone::kPlain}};
  // At width 7 "one two" fits exactly, giving three rows with "three" and "four".
  EXPECT_EQ(AsideRows(lines, 80), 2);
  EXPECT_EQ(AsideRows(lines, 7), 3);
  EXPECT_EQ(AsideRows(lines, 0), 0);
}

}  // namespace
}  // namespace vord::platform
