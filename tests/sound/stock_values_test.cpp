// The stocked values the sound method rounds to, from the real tables.
#include "sound/stock_values.h"

#include <gtest/gtest.h>

namespace vord::sound {
namespace {

using values::TableId;

TEST(StockValuesTest, SearchesTheFivePercentTable) {
  values::TableShelf shelf(VORD_TEST_DATA_FOLDER);
  const StockValues e24(shelf, TableId::kResistors5);
  ASSERT_FALSE(e24.empty());
  EXPECT_FLOAT_EQ(e24.Nearest(1050), 1000);  // halfway 1000 - 1100: the lower
  EXPECT_FLOAT_EQ(e24.Nearest(1051), 1100);
  EXPECT_FLOAT_EQ(e24.AtOrBelow(1000), 1000);
  EXPECT_FLOAT_EQ(e24.Above(1000), 1100);
  EXPECT_FLOAT_EQ(e24.AtOrAbove(1000), 1000);
  EXPECT_FLOAT_EQ(e24.AtOrAbove(1001), 1100);
  EXPECT_FLOAT_EQ(e24.Step(1000, -1), 910);
  EXPECT_FLOAT_EQ(e24.Step(1000, 2), 1200);
  EXPECT_FLOAT_EQ(e24.AtOrBelow(0.1), e24.first());  // clipped to the ends
  EXPECT_FLOAT_EQ(e24.Above(1e9), e24.last());
}

TEST(StockValuesTest, NamesTheSeries) {
  EXPECT_EQ(SeriesName(TableId::kResistors1, 1000), "E96");
  EXPECT_EQ(SeriesName(TableId::kResistors5, 1000), "E24");
  EXPECT_EQ(SeriesName(TableId::kResistors10, 1000), "E12");
  EXPECT_EQ(SeriesName(TableId::kCapacitors, 0.82e-6F), "E12");
  EXPECT_EQ(SeriesName(TableId::kCapacitors, 1e-6F), "E6");
}

}  // namespace
}  // namespace vord::sound
