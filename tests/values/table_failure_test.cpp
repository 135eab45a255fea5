/*
 * Checks the two ways a TableFailure is made, UnsoundTable for a table that cannot be used and
 * BeyondTable for a target outside a table's range, and the text FailureText builds from it. A
 * failure holds two sentences, notice and detail, and each has to fit a screen row by itself.
 */
#include "values/table_failure.h"

#include <gtest/gtest.h>

#include <limits>

namespace vord::values {
namespace {

// Columns 10 to 80, both included: 80 - 10 + 1 = 71.
constexpr std::size_t kRowFromColumn10 = 71;

TEST(TableFailure, NamesTheTableAndWhatIsWrong) {
  const TableFailure unsound = UnsoundTable(TableId::kResistors5, "is missing");
  EXPECT_EQ(unsound.table, TableId::kResistors5);
  EXPECT_EQ(FailureText(unsound),
            "The standard-value table 5RESARY.DAT cannot be used. It is missing.");
}

TEST(TableFailure, NamesThePartTheValueItNeedsAndTheRange) {
  EXPECT_EQ(FailureText(BeyondTable(TableId::kResistors1, "R1", 1.25e7F, 1, 1e7F)),
            "R1 needs 1.25e+07 ohms, beyond the table 1RESARY.DAT. The table holds 1 to 1e+07 "
            "ohms.");
  EXPECT_EQ(FailureText(BeyondTable(TableId::kCapacitors, "C3", 0.5F, 1e-12F, 0.1F)),
            "C3 needs 0.5 farads, beyond the table CAPTRARY.DAT. The table holds 1e-12 to 0.1 "
            "farads.");
}

TEST(TableFailure, EachSentenceFitsARowFromColumnTen) {
  // A negative number with a two-digit exponent takes up much room in print; the cases try width,
  // not values a table could hold.
  const float worst = -std::numeric_limits<float>::denorm_min() * 3;
  // 131072 is the last 8-byte record in a file of 1048576 bytes, and 9223372036854775807 is the
  // largest signed 64-bit number.
  const TableFailure kLongest[] = {
      UnsoundTable(TableId::kResistors10,
                   "holds a value outside the single-precision range at record 131072"),
      UnsoundTable(TableId::kResistors10,
                   "has 9223372036854775807 bytes, far more than any table holds"),
      UnsoundTable(TableId::kCapacitors,
                   "has 1048575 bytes, not a whole number of 12-byte records"),
      BeyondTable(TableId::kResistors10, "REq", -3.4028235e38F, worst, -1.1754944e-38F),
      BeyondTable(TableId::kCapacitors, "C2", -3.4028235e38F, worst, -1.1754944e-38F),
  };
  for (const TableFailure& failure : kLongest) {
    EXPECT_LE(failure.notice.size(), kRowFromColumn10) << failure.notice;
    EXPECT_LE(failure.detail.size(), kRowFromColumn10) << failure.detail;
  }
}

}  // namespace
}  // namespace vord::values
