#include "base/expected.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vord {
namespace {

Expected<int> Half(int n) {
  if (n % 2 != 0) return Error{std::to_string(n) + " is odd"};
  return n / 2;
}

Status Even(int n) {
  if (n % 2 != 0) return Error{"odd"};
  return {};
}

TEST(Expected, HoldsTheValueOrTheError) {
  const Expected<int> half = Half(10);
  ASSERT_TRUE(half.ok());
  EXPECT_EQ(*half, 5);
  EXPECT_EQ(half.value_or(-1), 5);

  const Expected<int> odd = Half(7);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error(), "7 is odd");
  EXPECT_EQ(odd.value_or(-1), -1);
}

TEST(Expected, CarriesAValueThatCanOnlyMove) {
  Expected<std::unique_ptr<int>> made = std::make_unique<int>(3);
  ASSERT_TRUE(made);
  const std::unique_ptr<int> taken = std::move(made).value();
  EXPECT_EQ(*taken, 3);
}

TEST(Status, IsSuccessOrAnError) {
  EXPECT_TRUE(Even(2));
  const Status odd = Even(3);
  ASSERT_FALSE(odd.ok());
  EXPECT_EQ(odd.error(), "odd");
}

// Asking a failure for its value, or a success for its error, is a fault in
// the caller: the program ends there with a message in every build, never
// reads what is not there.
TEST(ExpectedDeathTest, MisuseEndsTheProgramWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Expected<int> odd = Half(7);
  EXPECT_DEATH((void)odd.value(), "the value of a failed Expected: 7 is odd");
  EXPECT_DEATH((void)*odd, "the value of a failed Expected: 7 is odd");
  Expected<std::string> missing = Error{"no such file"};
  EXPECT_DEATH((void)missing->size(), "the value of a failed Expected: no such file");
  EXPECT_DEATH((void)std::move(missing).value(), "the value of a failed Expected");
  EXPECT_DEATH((void)Half(10).error(), "the error of an Expected that holds a value");
  EXPECT_DEATH((void)Even(2).error(), "the error of a Status that succeeded");
}

}  // namespace
}  // namespace vord
