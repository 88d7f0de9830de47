/*
 * Checks that a Result holds either a value or a reason, and that its truth depends on which one
 * it holds, not on whether the reason has text. The half function returns both outcomes, a plain
 * int and a Failure, so the implicit conversions are exercised too. A Status built from a Result
 * keeps success or the reason and drops the value.
 */
#include "engine/core/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Failure;
using engine::Result;
using engine::Status;

Result<int> half(int n) {
  if (n % 2 != 0) return Failure(std::to_string(n) + " is odd");
  return n / 2;
}

TEST(Result, AValueOrAReasonAndAskingAFailureForItsValueIsABrokenContract) {
  auto even = half(8);
  ASSERT_TRUE(even);
  EXPECT_EQ(*even, 4);
  EXPECT_EQ(even.error(), "");
  EXPECT_EQ(even.valueOr(-1), 4);

  auto odd = half(7);
  EXPECT_FALSE(odd);
  EXPECT_EQ(odd.error(), "7 is odd");
  EXPECT_EQ(odd.valueOr(-1), -1);
  try {
    (void)odd.value();
    FAIL() << "a failed result handed out a value";
  } catch (const engine::InvalidOperationError& e) {
    EXPECT_NE(std::string(e.what()).find("7 is odd"), std::string::npos) << e.what();
  }

  // A failure whose reason is empty is still a failure.
  EXPECT_FALSE(Result<std::string>(Failure("")));
  // Values convert as they would for the value type.
  Result<std::string> text = "abc";
  EXPECT_EQ(text->size(), 3u);
}

TEST(Result, MoveOnlyValuesMoveOut) {
  Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
  // A unique_ptr cannot be copied, so value() has to be called on an rvalue for the pointer to
  // move out.
  std::unique_ptr<int> taken = std::move(owned).value();
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, 5);

  Result<std::vector<int>> none = Failure("unreadable");
  EXPECT_TRUE(std::move(none).valueOr({}).empty());
}

TEST(Status, SuccessOrAReasonAndTheOutcomeOfAResult) {
  EXPECT_TRUE(Status::success());
  EXPECT_EQ(Status::success().error(), "");
  const Status failed = Failure("disk full");
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error(), "disk full");
  EXPECT_FALSE(Status(Failure("")));

  EXPECT_TRUE(Status(half(2)));
  const Status fromResult = half(3);
  EXPECT_FALSE(fromResult);
  EXPECT_EQ(fromResult.error(), "3 is odd");
}

}  // namespace
