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

}  // namespace
}  // namespace vord
