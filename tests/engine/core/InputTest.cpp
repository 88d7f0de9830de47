// Mouse buttons and any-key on top of the key state, and seeded random numbers.

#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "support/TestEngine.h"

namespace {

using engine::KeyCode;

TEST(Input, MouseButtonsAreKeysAndAnyKeySeesEveryKey) {
  testsupport::TestEngine t;
  auto& input = t->input();
  t->input().setKey(KeyCode::Mouse1, true);
  t->input().setKey(KeyCode::A, true);
  t->input().setKey(KeyCode::Count, true);  // no key: ignored
  // Reported changes become visible with the next frame, so every check here follows a frame.
  t.frames(1);
  EXPECT_TRUE(input.getMouseButtonDown(1));
  EXPECT_TRUE(input.getMouseButton(1));
  EXPECT_FALSE(input.getMouseButton(0));
  // A button that was not pressed reads as false, also for a number as high as 7.
  EXPECT_FALSE(input.getMouseButton(7));
  EXPECT_TRUE(input.anyKeyDown());
  t->input().setKey(KeyCode::Mouse1, false);
  t.frames(1);
  EXPECT_TRUE(input.getMouseButtonUp(1));
  // A is held, but its press belongs to the frame before, so it counts for anyKey and no longer
  // for anyKeyDown.
  EXPECT_FALSE(input.anyKeyDown());
  EXPECT_TRUE(input.anyKey()) << "A is still held";
  t->input().setKey(KeyCode::A, false);
  t.frames(1);
  EXPECT_FALSE(input.anyKey());
}

// A down or up lasts one frame, also when nothing is reported in the next; a press and release
// between two frames shows both for one frame.
TEST(Input, EdgesLastOneFrameWhenNothingMoreIsReported) {
  testsupport::TestEngine t;
  auto& input = t->input();
  input.setKey(KeyCode::A, true);
  t.frames(1);
  EXPECT_TRUE(input.getKeyDown(KeyCode::A));
  t.frames(1);
  EXPECT_FALSE(input.getKeyDown(KeyCode::A));
  EXPECT_TRUE(input.getKey(KeyCode::A));
  input.setKey(KeyCode::A, false);
  t.frames(1);
  EXPECT_TRUE(input.getKeyUp(KeyCode::A));
  t.frames(3);
  EXPECT_FALSE(input.getKeyUp(KeyCode::A));
  EXPECT_FALSE(input.anyKey());
  // Both reports fall before the same frame. That frame shows down and up together, though the key
  // is not held.
  input.setKey(KeyCode::B, true);
  input.setKey(KeyCode::B, false);
  t.frames(1);
  EXPECT_TRUE(input.getKeyDown(KeyCode::B));
  EXPECT_TRUE(input.getKeyUp(KeyCode::B));
  EXPECT_FALSE(input.getKey(KeyCode::B));
  t.frames(1);
  EXPECT_FALSE(input.getKeyDown(KeyCode::B) || input.getKeyUp(KeyCode::B));
}

TEST(Random, TheSameSeedGivesTheSameNumbersWithinTheirRanges) {
  testsupport::TestEngine t;
  auto& random = engine::Random::current();
  random.setSeed(99);
  std::vector<double> first;
  for (int i = 0; i < 5; ++i) first.push_back(random.range(-1.0, 1.0));
  // Seeding again must restart the sequence from its beginning, so the five numbers are compared
  // exactly and not within a tolerance.
  random.setSeed(99);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(random.range(-1.0, 1.0), first[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 200; ++i) {
    // The upper bound is left out for integers: 3, 4 and 5 can come, 6 cannot. value() may return
    // both 0 and 1.
    const auto n = random.rangeInt(3, 6);
    EXPECT_TRUE(n >= 3 && n < 6) << n;
    const double v = random.value();
    EXPECT_TRUE(v >= 0 && v <= 1) << v;
  }
  // An empty range gives its lower bound instead of failing.
  EXPECT_EQ(random.rangeInt(5, 5), 5);
}

}  // namespace
