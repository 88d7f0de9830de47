// Key and button state as components see it: reports between frames count from the next
// frame; held spans frames, down and up are one frame each.

#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "support/TestEngine.h"

namespace {

using engine::Input;
using engine::KeyCode;

struct Seen {
  bool held, down, up;
  bool operator==(const Seen&) const = default;
};

TEST(Input, HeldSpansFramesWhileDownAndUpLastOneFrame) {
  testsupport::TestEngine t;
  auto& input = Input::current();
  auto seen = [&] {
    return Seen{input.getKey(KeyCode::Escape), input.getKeyDown(KeyCode::Escape), input.getKeyUp(KeyCode::Escape)};
  };
  input.pressKey(KeyCode::Escape);
  EXPECT_EQ(seen(), (Seen{false, false, false})) << "a press counts from the next frame";
  t.frames(1);
  EXPECT_EQ(seen(), (Seen{true, true, false}));
  EXPECT_TRUE(input.anyKeyDown());
  t.frames(1);
  EXPECT_EQ(seen(), (Seen{true, false, false})) << "held, but not down again";
  input.pressKey(KeyCode::Escape);  // a repeat while held changes nothing
  t.frames(1);
  EXPECT_EQ(seen(), (Seen{true, false, false}));
  input.releaseKey(KeyCode::Escape);
  t.frames(1);
  EXPECT_EQ(seen(), (Seen{false, false, true}));
  t.frames(1);
  EXPECT_EQ(seen(), (Seen{false, false, false}));
  EXPECT_FALSE(input.anyKey());

  // A press and a release between the same two frames still show for one frame.
  input.pressKey(KeyCode::Mouse0);
  input.releaseKey(KeyCode::Mouse0);
  t.frames(1);
  EXPECT_TRUE(input.getMouseButtonDown(0));
  EXPECT_TRUE(input.getMouseButton(0));
  t.frames(1);
  EXPECT_TRUE(input.getMouseButtonUp(0));
  EXPECT_FALSE(input.getMouseButton(0));
}

TEST(Random, TheSameSeedGivesTheSameNumbersWithinTheirRanges) {
  testsupport::TestEngine t;
  auto& random = engine::Random::current();
  random.setSeed(99);
  std::vector<double> first;
  for (int i = 0; i < 5; ++i) first.push_back(random.range(-1.0, 1.0));
  random.setSeed(99);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(random.range(-1.0, 1.0), first[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 200; ++i) {
    const auto n = random.rangeInt(3, 6);
    EXPECT_TRUE(n >= 3 && n < 6) << n;
    const double v = random.value();
    EXPECT_TRUE(v >= 0 && v <= 1) << v;
  }
  EXPECT_EQ(random.rangeInt(5, 5), 5);
}

}  // namespace
