// Tweens on the virtual clock (1/60 s frames): easing, delays, loops, callbacks, kill and
// restart, the kinds of tween and their targets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/assets/Camera.h"
#include "engine/assets/Material.h"
#include "engine/core/SceneObject.h"
#include "engine/media/AudioSource.h"
#include "engine/motion/Ease.h"
#include "engine/motion/Rotation.h"
#include "engine/motion/TweenService.h"
#include "engine/motion/Tweens.h"
#include "engine/ui/Element.h"
#include "support/TestEngine.h"

using engine::Color;
using engine::Vec2;
using engine::Vec3;
using engine::motion::Ease;
using engine::motion::LoopType;
using engine::motion::RotateMode;
using engine::motion::Tween;
using engine::motion::TweenPtr;
using engine::motion::Tweens;
using testsupport::TestEngine;

namespace {

// Each test makes a target, asks Tweens for a tween on it, configures the tween and hooks up its
// callbacks before stepping the engine by a counted number of frames. A tween takes its first step
// in a later frame, so setters chained after creation still apply to the whole run. At 60 frames a
// second the expected values follow from arithmetic: 30 frames are half of a one-second tween. The
// checks then compare the target's values, the tween's state and the callback counts, with tests
// of tables using a fresh engine for each row.
void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Euler angles that name the same turn of each axis (-45 and 315 alike).
void expectAngles(Vec3 actual, Vec3 expected, float tolerance = 1e-2f) {
  // Takes the difference modulo a full turn, then the shorter way round. For -45 and 315 the
  // difference is 360, which leaves 0; for 359.995 and 0 it is 359.995, and 360 minus that is
  // 0.005, within the default tolerance. A NaN angle fails the comparison.
  auto same = [tolerance](float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d) <= tolerance;
  };
  // The axes are compared one by one, so two different triples that describe the same orientation
  // do not match here. One combined check lets a failure print both triples whole.
  EXPECT_TRUE(same(actual.x, expected.x) && same(actual.y, expected.y) && same(actual.z, expected.z))
      << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", " << expected.y
      << ", " << expected.z << ")";
}

// Counts how often each callback of one tween fires. The lambdas keep this object's address, so it
// must not move or go away while the tween can still call them.
struct Counts {
  int start = 0, update = 0, step = 0, complete = 0, kill = 0;
  void watch(Tween& t) {
    t.onStart([this] { ++start; })
        .onUpdate([this] { ++update; })
        .onStepComplete([this] { ++step; })
        .onComplete([this] { ++complete; })
        .onKill([this] { ++kill; });
  }
};

class TweenTest : public ::testing::Test {
 protected:
  // The engine owns the object and the tests only borrow the pointer. The position is local, which
  // equals the world position until a test gives the object a parent.
  engine::SceneObject* object(Vec3 at = {}) {
    auto* o = t->createObject("Thing");
    o->transform().localPosition = at;
    return o;
  }
  // GoogleTest builds a new fixture for each test, so no tween, clock or log entry carries over
  // from one test to the next.
  TestEngine t;
};

}  // namespace

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int i = 0; i < engine::motion::kEaseCount; ++i) {
    auto ease = static_cast<Ease>(i);
    EXPECT_EQ(engine::motion::EaseValues[i].value, ease);  // the name table follows the enumeration
    // Both ends are compared exactly: a curve that only came close to 1 would leave a finished
    // tween slightly off its end value.
    EXPECT_EQ(engine::motion::evaluate(ease, 0), 0.0f) << engine::motion::easeName(ease);
    EXPECT_EQ(engine::motion::evaluate(ease, 1), 1.0f) << engine::motion::easeName(ease);
    // Input outside 0 to 1 is held at the nearer end, and NaN counts as 0, so a bad time cannot
    // spread into the target's values.
    EXPECT_EQ(engine::motion::evaluate(ease, -2), 0.0f);
    EXPECT_EQ(engine::motion::evaluate(ease, 7), 1.0f);
    EXPECT_EQ(engine::motion::evaluate(ease, NAN), 0.0f);
    EXPECT_TRUE(std::isfinite(engine::motion::evaluate(ease, 0.37f)));
  }
}

TEST(Ease, KnownPointsAndOvershoot) {
  struct Case {
    Ease ease;
    float t, value;
  };
  for (const Case& c : {Case{Ease::Linear, 0.3f, 0.3f}, Case{Ease::InQuad, 0.5f, 0.25f}, Case{Ease::OutQuad, 0.5f, 0.75f},
                        Case{Ease::InOutCubic, 0.5f, 0.5f}, Case{Ease::InOutSine, 0.5f, 0.5f},
                        Case{Ease::OutBounce, 0.5f, 0.765625f}, Case{Ease::InCubic, 0.5f, 0.125f}})
    EXPECT_NEAR(engine::motion::evaluate(c.ease, c.t), c.value, 1e-5) << engine::motion::easeName(c.ease);
  // The Back and Elastic curves leave the 0 to 1 range on purpose. Only the input time may be
  // clamped; clamping the result would flatten the overshoot.
  EXPECT_LT(engine::motion::evaluate(Ease::InBack, 0.2f), 0.0f);
  EXPECT_GT(engine::motion::evaluate(Ease::OutBack, 0.8f), 1.0f);
  EXPECT_GT(engine::motion::evaluate(Ease::OutElastic, 0.1f), 1.0f);
}

TEST(Rotation, EulerAnglesSurviveTheRoundTripAndSlerpTakesTheShortArc) {
  for (Vec3 e : {Vec3{0, 0, 0}, Vec3{30, 0, 0}, Vec3{0, 45, 0}, Vec3{0, 0, -120}, Vec3{10, 20, 30},
                 Vec3{-60, 170, -45}, Vec3{89, 10, 0}})
    expectAngles(engine::motion::eulerFromQuat(engine::motion::quatFromEuler(e)), e);
  // Straight up: y and z turn about one axis; the orientation is what must survive.
  auto up = engine::motion::quatFromEuler({90, 30, 20});
  // Compares orientations instead of angles, because the conversion back may split the turn
  // between y and z differently from the 30 and 20 put in.
  EXPECT_NEAR(engine::motion::angleBetween(up, engine::motion::quatFromEuler(engine::motion::eulerFromQuat(up))), 0,
              0.1);
  auto a = engine::motion::quatFromEuler({0, 0, 10});
  auto b = engine::motion::quatFromEuler({0, 0, 350});
  // From 10 to 350 the short arc is 20 degrees through 0, so its middle is 0. Blending the angles
  // as plain numbers would give 180.
  expectAngles(engine::motion::eulerFromQuat(engine::motion::slerp(a, b, 0.5f)), {0, 0, 0});
}

TEST_F(TweenTest, MovesOverGameTimeFromTheNextFrameAndCompletesOnce) {
  auto* o = object({1, 0, 0});
  Counts counts;
  TweenPtr tween = Tweens::localMoveTo(o, {3, 4, 0}, 1.0);
  // A linear ease makes the half-way point plain arithmetic: from (1, 0, 0) to (3, 4, 0) the
  // middle is (2, 2, 0).
  tween->setEase(Ease::Linear);
  counts.watch(*tween);
  // Creating and configuring the tween must neither move the target nor start the tween; both wait
  // for a frame.
  expectNear(o->transform().localPosition, {1, 0, 0});
  EXPECT_FALSE(tween->hasStarted());
  t.frames(30);
  expectNear(o->transform().localPosition, {2, 2, 0});
  EXPECT_NEAR(tween->progress(), 0.5, 1e-9);
  EXPECT_EQ(counts.start, 1);
  t.frames(30);
  // Exact equality, unlike the half-way check: the last step has to land on the end value itself,
  // without leftover rounding.
  EXPECT_EQ(o->transform().localPosition, (Vec3{3, 4, 0}));
  EXPECT_EQ(counts.complete, 1);
  // A tween is killed automatically after completing unless told otherwise, so one natural end
  // yields both callbacks.
  EXPECT_EQ(counts.kill, 1);
  // One update for each of the 60 frames, the first and the completing one included.
  EXPECT_EQ(counts.update, 60);
  EXPECT_FALSE(tween->isActive());
  t.frames(10);
  EXPECT_EQ(counts.complete, 1);
  EXPECT_EQ(engine::motion::TweenService::of(t.engine()).activeCount(), 0u);
}

TEST_F(TweenTest, DelaysAndLoops) {
  struct Case {
    double delay;
    int loops;
    LoopType type;
    int frames;
    float x;           // where the object is after `frames`
    // One for each finished pass, the last one included; a yoyo's way back is a pass of its own.
    int stepCompletes;
    bool complete;
  };
  // A delay of 0.5 uses up 30 frames before any movement, so at frame 60 the one-second move is
  // half done, at 5. With Yoyo the number of passes decides the resting place: two end at 0, three
  // at 10. The endless row has made ten passes after 600 frames, an even number, so it is back at
  // 0 and still not complete.
  const Case cases[] = {
      {0.5, 1, LoopType::Restart, 30, 0, 0, false},     // still waiting
      {0.5, 1, LoopType::Restart, 60, 5, 0, false},     // half-way after the delay
      {0.5, 1, LoopType::Restart, 90, 10, 1, true},
      {0, 2, LoopType::Restart, 90, 5, 1, false},       // half-way through the second loop
      {0, 2, LoopType::Restart, 120, 10, 2, true},
      {0, 2, LoopType::Yoyo, 90, 5, 1, false},          // on its way back
      {0, 2, LoopType::Yoyo, 120, 0, 2, true},          // back at the start
      {0, 3, LoopType::Yoyo, 180, 10, 3, true},
      {0, Tween::kEndless, LoopType::Yoyo, 600, 0, 10, false},
  };
  for (const Case& c : cases) {
    // A new engine for each row, so frames and tweens of earlier rows cannot affect this one.
    TestEngine local;
    auto* o = local->createObject("Thing");
    Counts counts;
    auto tween = Tweens::localMoveAxisTo(o, engine::motion::Axis::X, 10, 1.0);
    tween->setEase(Ease::Linear).setDelay(c.delay).setLoops(c.loops, c.type);
    counts.watch(*tween);
    local.frames(c.frames);
    SCOPED_TRACE("delay " + std::to_string(c.delay) + " loops " + std::to_string(c.loops) + " frames " +
                 std::to_string(c.frames));
    EXPECT_NEAR(o->transform().localPosition.x, c.x, 1e-3);
    EXPECT_EQ(counts.step, c.stepCompletes);
    // Completion is reported once after the last loop, not once per pass.
    EXPECT_EQ(counts.complete, c.complete ? 1 : 0);
    EXPECT_EQ(tween->isComplete(), c.complete);
  }
}

TEST_F(TweenTest, KillRestartAndCompleteDecideWhatIsCalled) {
  auto* o = object();
  // Runs one scenario: a fresh one-second linear tween to x = 10, watched from before its first
  // frame, then handed to `steer`, which advances the clock and acts on it. The object is shared
  // by all scenarios and a tween begins from where its target stands, so the position is reset
  // before the runs that measure movement.
  auto run = [&](auto&& steer) {
    auto tween = Tweens::localMoveTo(o, {10, 0, 0}, 1.0);
    tween->setEase(Ease::Linear);
    // Held by a shared pointer so the counters keep their address when they are returned; the
    // callbacks point at them.
    auto counts = std::make_shared<Counts>();
    counts->watch(*tween);
    steer(*tween);
    return counts;
  };
  // Killed half-way: no completion ever, one kill, the value stays where it was.
  auto killed = run([&](Tween& tw) {
    t.frames(30);
    tw.kill();
    t.frames(60);
  });
  EXPECT_EQ(killed->complete, 0);
  EXPECT_EQ(killed->kill, 1);
  EXPECT_NEAR(o->transform().localPosition.x, 5, 1e-3);

  // Restarted half-way: back to the start at once, then a full run and one completion.
  o->transform().localPosition = {};
  auto restarted = run([&](Tween& tw) {
    t.frames(30);
    tw.restart();
    EXPECT_EQ(o->transform().localPosition.x, 0);
    // One frame short of a full run. Had the restart kept the 30 frames already played, the tween
    // would have completed long before this.
    t.frames(59);
    EXPECT_EQ(tw.isComplete(), false);
    t.frames(1);
  });
  EXPECT_EQ(restarted->complete, 1);
  // A restart after the start does not report the start a second time.
  EXPECT_EQ(restarted->start, 1);

  // Kill with completion jumps to the end.
  o->transform().localPosition = {};
  auto finished = run([&](Tween& tw) {
    t.frames(5);
    // After 5 of 60 frames x is only about 0.83, so reaching exactly 10 must come from the kill
    // itself.
    tw.kill(true);
  });
  EXPECT_EQ(finished->complete, 1);
  EXPECT_EQ(o->transform().localPosition.x, 10);

  // Without auto-kill a completed tween can run again, completing again.
  o->transform().localPosition = {};
  auto again = run([&](Tween& tw) {
    // Must be set before the run ends. Otherwise completing would kill the tween, and a killed
    // tween cannot be restarted.
    tw.setAutoKill(false);
    t.frames(60);
    EXPECT_TRUE(tw.isComplete());
    EXPECT_TRUE(tw.isActive());
    tw.restart();
    t.frames(60);
  });
  EXPECT_EQ(again->complete, 2);
  EXPECT_EQ(again->kill, 0);

  // A killed tween ignores everything.
  auto dead = run([&](Tween& tw) {
    tw.kill();
    tw.restart();
    tw.complete();
    // Longer than the 60 frames a run takes, so a tween that had come back to life would show up
    // in the counts.
    t.frames(70);
  });
  EXPECT_EQ(dead->complete, 0);
  EXPECT_EQ(dead->start, 0);
}

TEST_F(TweenTest, ADestroyedTargetEndsTheTweenWithoutCompletion) {
  auto* o = object();
  Counts counts;
  auto tween = Tweens::scaleTo(o, 3.0f, 1.0);
  counts.watch(*tween);
  t.frames(10);
  engine::destroy(o);
  // With the 10 frames before, this passes the tween's 60-frame end, so the missing completion is
  // due to the destroyed target and not to too little time. The kill callback still fires.
  t.frames(60);
  EXPECT_FALSE(tween->isActive());
  EXPECT_EQ(counts.complete, 0);
  EXPECT_EQ(counts.kill, 1);
}

TEST_F(TweenTest, AMissingTargetIsLoggedAndGivesAKilledTween) {
  Counts counts;
  auto tween = Tweens::moveTo(nullptr, {1, 1, 1}, 1.0);
  // The caller gets a real tween even without a target, so chained setters need no null check.
  ASSERT_NE(tween, nullptr);
  counts.watch(tween->setDelay(1).setLoops(3));
  t.frames(120);
  EXPECT_FALSE(tween->isActive());
  // The tween was already dead when the counters were attached, so even the kill is not reported.
  // The 120 frames outlast the one-second delay and a first pass.
  EXPECT_EQ(counts.complete + counts.start + counts.kill, 0);
  // Logged once, not once per frame or per loop.
  EXPECT_EQ(t.countLogged("the target is missing or destroyed", engine::LogType::Error), 1);
}

TEST_F(TweenTest, ACallbackThatThrowsIsLoggedAndTheTweenGoesOn) {
  auto* o = object();
  int completions = 0;
  auto tween = Tweens::localMoveTo(o, {1, 0, 0}, 0.5);
  tween->onUpdate([] { throw std::runtime_error("update broke"); }).onComplete([&] { ++completions; });
  t.frames(30);
  EXPECT_EQ(completions, 1);
  // Half a second is 30 frames, and each update throws and is logged. The completion still
  // arrives, so the throw in the last update does not stop the rest of that step.
  EXPECT_EQ(t.countLogged("update broke", engine::LogType::Exception), 30);
}

TEST_F(TweenTest, ZeroDurationCompletesAtTheFirstStepAndBadDurationsCountAsZero) {
  auto* o = object();
  int completions = 0;
  // A negative duration is reported at creation, before any frame has run, and then treated as 0.
  auto tween = Tweens::localMoveTo(o, {2, 0, 0}, -1);
  tween->onComplete([&] { ++completions; });
  EXPECT_TRUE(t.logged("duration must be a finite number"));
  t.frames(1);
  EXPECT_EQ(o->transform().localPosition.x, 2);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeIsStopped) {
  auto* scaled = object();
  auto* unscaled = object();
  Tweens::localMoveTo(scaled, {1, 0, 0}, 0.5);
  Tweens::localMoveTo(unscaled, {1, 0, 0}, 0.5)->setUnscaledTime(true);
  t->time().timeScale = 0;
  // More than the 30 frames either tween needs, so the scaled one stays at 0 because its time
  // stands still, not because it is unfinished.
  t.frames(40);
  EXPECT_EQ(scaled->transform().localPosition.x, 0);
  EXPECT_EQ(unscaled->transform().localPosition.x, 1);
}

TEST_F(TweenTest, RelativeEndsAndWorldPositionsUnderAParent) {
  auto* parent = object({2, 0, 0});
  auto* child = object({1, 0, 0});
  child->setParent(parent);
  // A world end is converted through the parent: (10, 5, 0) below a parent at (2, 0, 0) is local
  // (8, 5, 0).
  Tweens::moveTo(child, {10, 5, 0}, 0.5);
  auto* other = object({1, 1, 1});
  // A relative end is added to the start: (1, 1, 1) + (1, 2, 3) = (2, 3, 4).
  Tweens::localMoveTo(other, {1, 2, 3}, 0.5)->setRelative();
  t.frames(30);
  expectNear(child->position(), {10, 5, 0});
  expectNear(child->transform().localPosition, {8, 5, 0});
  expectNear(other->transform().localPosition, {2, 3, 4});
}

TEST_F(TweenTest, RotateModes) {
  struct Case {
    RotateMode mode;
    Vec3 end;
    Vec3 halfWay;
    Vec3 atEnd;
  };
  // From 0 to 270 the Fast mode turns back by 90 degrees, so its middle is -45, while
  // FastBeyond360 goes all the way forward through 135.
  const Case cases[] = {
      {RotateMode::Fast, {0, 0, 270}, {0, 0, -45}, {0, 0, 270}},       // the short way round
      {RotateMode::FastBeyond360, {0, 0, 270}, {0, 0, 135}, {0, 0, 270}},
      {RotateMode::FastBeyond360, {0, 0, 720}, {0, 0, 360}, {0, 0, 720}},
      {RotateMode::LocalAxisAdd, {0, 0, 90}, {0, 0, 45}, {0, 0, 90}},
      {RotateMode::WorldAxisAdd, {0, 90, 0}, {0, 45, 0}, {0, 90, 0}},
  };
  for (const Case& c : cases) {
    TestEngine local;
    auto* o = local->createObject("Turned");
    Tweens::localRotateTo(o, c.end, 1.0, c.mode)->setEase(Ease::Linear);
    local.frames(30);
    SCOPED_TRACE(static_cast<int>(c.mode));
    expectAngles(o->transform().localEulerAngles, c.halfWay);
    local.frames(30);
    // Compared as plain numbers, not modulo a turn: the stored end must read 270 or 720 as
    // requested, and an equivalent -90 or 0 would fail.
    expectNear(o->transform().localEulerAngles, c.atEnd, 1e-2f);
  }
  // A quaternion end; and a world rotation below a turned parent.
  auto* parent = object();
  parent->transform().localEulerAngles = {0, 0, 30};
  auto* child = object();
  child->setParent(parent);
  Tweens::rotateTo(child, engine::motion::quatFromEuler({0, 0, 90}), 0.5);
  t.frames(30);
  // The world turn of 90 minus the parent's 30 leaves 60 for the child.
  expectAngles(child->transform().localEulerAngles, {0, 0, 60});
}

TEST_F(TweenTest, PunchesAndShakesEndWhereTheyBeganAndStayWithinTheirStrength) {
  auto* punched = object({1, 1, 0});
  auto* shaken = object({0, 0, 0});
  // Shakes draw random numbers from the service; a fixed seed gives the same path in every run.
  engine::motion::TweenService::of(t.engine()).seed(7);
  Tweens::punchPosition(punched, {0, 2, 0}, 1.0, 4, 0.5f);
  Tweens::shakePosition(shaken, 1.0, {1, 0.5f, 0}, 12, 90, false, true);
  float highest = 1, lowest = 1, widest = 0;
  bool moved = false;
  // Stops one frame before the end, because the last frame puts both objects back and is checked
  // separately below.
  for (int i = 0; i < 59; ++i) {
    t.frames(1);
    highest = std::max(highest, punched->transform().localPosition.y);
    lowest = std::min(lowest, punched->transform().localPosition.y);
    Vec3 s = shaken->transform().localPosition;
    EXPECT_LE(std::fabs(s.x), 1.0f + 1e-4f);
    EXPECT_LE(std::fabs(s.y), 0.5f + 1e-4f);
    // An axis with strength 0 must not move at all, hence the exact comparison.
    EXPECT_EQ(s.z, 0);
    widest = std::max(widest, std::fabs(s.x));
    // Guards against a shake that does nothing, which would also pass the limits above.
    moved = moved || s.x != 0 || s.y != 0;
  }
  // The punch of 2 from y = 1 could reach 3; passing 2.5 means at least three quarters of it was
  // seen.
  EXPECT_GT(highest, 2.5f);                // towards the punch first
  EXPECT_LT(lowest, 1.0f);                 // swings back past the start, elastically less far
  // The lower limit is 0, so the swing back stays under 1 unit, half the strength of the punch.
  EXPECT_GT(lowest, 1.0f - 1.0f);
  EXPECT_TRUE(moved);
  EXPECT_GT(widest, 0.3f);
  t.frames(1);
  expectNear(punched->transform().localPosition, {1, 1, 0});
  expectNear(shaken->transform().localPosition, {0, 0, 0});
}

TEST_F(TweenTest, BlendableTweensAddUpAndARestartTakesBackItsPart) {
  auto* o = object({1, 0, 0});
  Tweens::localMoveBy(o, {2, 0, 0}, 1.0);
  auto second = Tweens::localMoveBy(o, {0, 3, 0}, 0.5);
  // This tween ends at frame 30 but is restarted at frame 60, so it has to survive its own
  // completion.
  second->setAutoKill(false);
  Tweens::localRotateBy(o, {0, 0, 30}, 1.0);
  Tweens::localRotateBy(o, {0, 0, 60}, 1.0);
  t.frames(60);
  // Each tween adds only its own change: (1, 0, 0) + (2, 0, 0) + (0, 3, 0). If either wrote an
  // absolute position, the other's share would be lost.
  expectNear(o->transform().localPosition, {3, 3, 0});
  expectAngles(o->transform().localEulerAngles, {0, 0, 90});
  second->restart();
  // The restart subtracts this tween's (0, 3, 0) and leaves the 2 units the other tween added.
  expectNear(o->transform().localPosition, {3, 0, 0});
  t.frames(30);
  expectNear(o->transform().localPosition, {3, 3, 0});
}

TEST_F(TweenTest, PropertiesOfCamerasMaterialsAudioAndUi) {
  // Fixes the size that pixel rectangles are measured against: {100, 50, 500, 250} of 1000 x 500
  // is the normalized {0.1, 0.1, 0.5, 0.5} checked below.
  t->app().setScreenSize(1000, 500);
  auto* holder = object();
  auto* camera = holder->addComponent<engine::Camera>();
  auto* source = holder->addComponent<engine::AudioSource>();
  // The tweens below get plain pointers, so these locals keep the material and the element alive
  // while the frames run.
  auto material = std::make_shared<engine::Material>();
  auto element = std::make_shared<engine::ui::Element>("panel");
  const Color red{1, 0, 0, 1};

  Tweens::orthographicSizeTo(camera, 8, 0.5);
  Tweens::fieldOfViewTo(camera, 30, 0.5);
  Tweens::farClipPlaneTo(camera, 50, 0.5);
  Tweens::nearClipPlaneTo(camera, 1, 0.5);
  Tweens::aspectTo(camera, 1.5f, 0.5);
  Tweens::backgroundColorTo(camera, red, 0.5);
  Tweens::pixelRectTo(camera, {100, 50, 500, 250}, 0.5);
  Tweens::colorTo(material.get(), red, 0.5);
  Tweens::colorTo(material.get(), {0, 1, 0, 1}, 0.5, "_EmissionColor");
  Tweens::fadeTo(material.get(), 0.25f, 0.5, "_TintColor");
  Tweens::floatTo(material.get(), 3, 0.5, "_Glossiness");
  Tweens::offsetTo(material.get(), {0.5f, 0.25f}, 0.5);
  Tweens::tilingTo(material.get(), {2, 2}, 0.5, "_DetailTex");
  Tweens::vectorTo(material.get(), {1, 2, 3, 4}, 0.5, "_Wind");
  Tweens::volumeTo(source, 0.2f, 0.5);
  Tweens::pitchTo(source, 2, 0.5);
  Tweens::positionTo(element.get(), {100, 40}, 0.5, true);
  Tweens::sizeTo(element.get(), {300, 200}, 0.5);
  Tweens::scaleTo(element.get(), Vec2{2, 3}, 0.5);
  t.frames(30);

  EXPECT_EQ(camera->orthographicSize(), 8);
  EXPECT_EQ(camera->fieldOfView(), 30);
  EXPECT_EQ(camera->farClipPlane(), 50);
  EXPECT_EQ(camera->nearClipPlane(), 1);
  EXPECT_EQ(camera->aspect(), 1.5f);
  EXPECT_EQ(camera->backgroundColor(), red);
  EXPECT_EQ(camera->pixelRect(), (engine::Rect{100, 50, 500, 250}));
  EXPECT_EQ(camera->rect(), (engine::Rect{0.1f, 0.1f, 0.5f, 0.5f}));
  EXPECT_EQ(material->color(), red);
  EXPECT_EQ(material->color("_EmissionColor"), (Color{0, 1, 0, 1}));
  // The fade changes alpha alone. The other channels read 1 because the colour was never set and
  // starts out white.
  EXPECT_EQ(material->color("_TintColor"), (Color{1, 1, 1, 0.25f}));
  EXPECT_EQ(material->floatValue("_Glossiness"), 3);
  EXPECT_EQ(material->textureOffset(), (Vec2{0.5f, 0.25f}));
  EXPECT_EQ(material->textureScale("_DetailTex"), (Vec2{2, 2}));
  EXPECT_EQ(material->vector("_Wind"), (engine::Vec4{1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(source->volume(), 0.2f);
  EXPECT_EQ(source->pitch(), 2);
  EXPECT_EQ(element->x(), 100);
  EXPECT_EQ(element->width(), 300);
  EXPECT_EQ(element->scaleY(), 3);
}

TEST_F(TweenTest, SnappingRoundsEveryStep) {
  auto* o = object();
  // Unsnapped, x would grow by 1/6 a frame and hardly ever be whole. Snapped, it stays at 0 for
  // the first steps and reads 1 by the fourth, where the raw value is about 0.67.
  Tweens::localMoveTo(o, {10, 0, 0}, 1.0, true)->setEase(Ease::Linear);
  for (int i = 0; i < 60; ++i) {
    t.frames(1);
    float x = o->transform().localPosition.x;
    EXPECT_EQ(x, std::round(x));
  }
  EXPECT_EQ(o->transform().localPosition.x, 10);
}

TEST_F(TweenTest, KillByTargetAndByIdAndTweensStartedInCallbacksWaitForTheNextFrame) {
  auto* a = object();
  auto* b = object();
  auto& service = engine::motion::TweenService::of(t.engine());
  Tweens::localMoveTo(a, {1, 0, 0}, 1);
  Tweens::scaleTo(a, 2.0f, 1);
  Tweens::localMoveTo(b, {1, 0, 0}, 1)->setId("slide");
  EXPECT_EQ(service.tweensOf(a).size(), 2u);
  // Kill returns how many tweens it ended. Tweens count from their creation, so this works before
  // any frame has run.
  EXPECT_EQ(service.kill(a), 2);
  EXPECT_EQ(service.kill("slide"), 1);
  EXPECT_EQ(service.activeCount(), 0u);

  TweenPtr follow;
  // Both tweens last no time at all, which makes the order visible: if the service also stepped
  // tweens added during its own pass, `follow` would be complete in the same frame.
  Tweens::localMoveTo(a, {5, 0, 0}, 0)->onComplete([&] {
    follow = Tweens::localMoveTo(b, {0, 5, 0}, 0);
  });
  t.frames(1);
  ASSERT_NE(follow, nullptr);
  EXPECT_FALSE(follow->hasStarted());
  t.frames(1);
  EXPECT_EQ(b->transform().localPosition.y, 5);
}

namespace {
// Starts a tween in its second frame; made before the driver, it runs before the driver's turn.
class Starter : public engine::Component {
 public:
  TweenPtr tween;
 protected:
  void onUpdate() override {
    // Fires once: the check for an existing tween stops a second one, and the frame count places
    // the creation in frame 2, ahead of the service's step in that frame.
    if (!tween && engine::time().frameCount == 2) tween = Tweens::localMoveTo(sceneObject(), {1, 0, 0}, 0);
  }
};
}  // namespace

TEST_F(TweenTest, ATweenMadeBeforeTheDriversTurnStillStartsInTheNextFrame) {
  // The order of these two lines is the point of the test: the component has to exist before the
  // first tween creates the driver, so that it updates first.
  auto* starter = object()->addComponent<Starter>();
  Tweens::scaleTo(object(), 2.0f, 5);  // makes the driver, after the starter
  t.frames(2);
  ASSERT_NE(starter->tween, nullptr);
  // The driver has already had its turn in frame 2, after the tween was made, and must have passed
  // it over. With a duration of 0, starting it would also have finished it.
  EXPECT_FALSE(starter->tween->hasStarted());
  t.frames(1);
  EXPECT_TRUE(starter->tween->isComplete());
}
