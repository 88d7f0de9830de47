// Screen transitions on the virtual clock (1/60 s frames): each effect's obscured moment and
// end, holds, waiting transitions, bad settings and the UI trace lines.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/motion/Transition.h"
#include "engine/motion/TransitionPlayer.h"
#include "engine/ui/Trace.h"
#include "support/TestEngine.h"

using engine::motion::Transition;
using engine::motion::TransitionKind;
using engine::motion::TransitionPlayer;
using testsupport::TestEngine;

namespace {

// Collects UI trace lines while it lives. The listener captures this, so the object must stay
// where it was built, and the destructor must remove the listener before the address becomes
// invalid.
struct Traced {
  Traced() {
    engine::ui::setTraceListener([this](const std::string& path, const std::string& property, const std::string& value) {
      lines.push_back(path + " " + property + "=" + value);
    });
  }
  ~Traced() { engine::ui::setTraceListener({}); }
  std::vector<std::string> lines;
};

// Frames (counted from 1) at which the player raised its events.
struct Events {
  // The listeners capture this and are not removed here, so an Events object has to outlive every
  // frame the player runs after it is attached.
  explicit Events(TransitionPlayer& player, TestEngine& t) : t(t) {
    player.addObscuredListener([this](const Transition& tr) { obscured.push_back({tr.name(), frame()}); });
    player.addCompleteListener([this](const Transition& tr) { complete.push_back({tr.name(), frame()}); });
  }
  std::int64_t frame() const { return t->time().frameCount; }
  TestEngine& t;
  std::vector<std::pair<std::string, std::int64_t>> obscured, complete;
};

}  // namespace

TEST(Transition, EachEffectIsCoveredOnceAndEndsOnce) {
  struct Case {
    TransitionKind kind;
    std::int64_t coveredFrame, endFrame;
  };
  // Effects with 1 cover the screen on their first step; those with 30 do so halfway through their
  // 60 frames. Ripple runs for 90 frames, which is 1.5 s.
  const Case cases[] = {
      {TransitionKind::Fade, 30, 60},           {TransitionKind::VerticalSlices, 1, 60},
      {TransitionKind::TriangleSlices, 1, 60},  {TransitionKind::Pixelate, 30, 60},
      {TransitionKind::Blur, 30, 60},           {TransitionKind::Squares, 30, 60},
      {TransitionKind::Ripple, 1, 90},          {TransitionKind::Doorway, 1, 60},
      {TransitionKind::Wind, 1, 60},            {TransitionKind::ImageMask, 30, 60},
  };
  for (const Case& c : cases) {
    TestEngine t;
    auto& player = TransitionPlayer::of(t.engine());
    Events events(player, t);
    auto transition = std::make_shared<Transition>(c.kind);
    player.start(transition);
    // start() only queues the transition; its first step happens in the next frame.
    EXPECT_EQ(transition->phase(), engine::motion::TransitionPhase::Waiting);
    // The 30 extra frames would reveal an event raised a second time after the end.
    t.frames(static_cast<int>(c.endFrame) + 30);
    SCOPED_TRACE(transition->name());
    ASSERT_EQ(events.obscured.size(), 1u);
    EXPECT_EQ(events.obscured[0].second, c.coveredFrame);
    ASSERT_EQ(events.complete.size(), 1u);
    EXPECT_EQ(events.complete[0].second, c.endFrame);
    EXPECT_TRUE(transition->done());
    EXPECT_EQ(transition->progress(), 1);
    EXPECT_FALSE(player.busy());
  }
}

TEST(Transition, TheTraceShowsQuartersTheCoveredMomentAndTheEnd) {
  struct Case {
    std::shared_ptr<Transition> transition;
    std::vector<std::string> lines;
  };
  engine::motion::FadeSettings held;
  // The hold stretches the fade from 1 s to 1.5 s. It is covered from 0.5 / 1.5 = 0.33 to 1.0 /
  // 1.5 = 0.67 of its progress.
  held.fadedDelay = 0.5;
  const std::string fade = "transition Fade progress=";
  const std::string slices = "transition VerticalSlices progress=";
  std::vector<Case> cases;
  {
    // The covered moment falls exactly on the 0.50 quarter, so the two share one line.
    cases.push_back({std::make_shared<Transition>(TransitionKind::Fade),
                     {fade + "0.00 covered=false", fade + "0.25 covered=false", fade + "0.50 covered=true",
                      fade + "0.75 covered=false", fade + "1.00 covered=false"}});
    // Here the covered moment lies between quarters and gets its own line at 0.33. The 0.50 line
    // falls inside the hold and is still covered. The end of the hold at 0.67 adds no line; the
    // change first shows at 0.75.
    cases.push_back({std::make_shared<Transition>(TransitionKind::Fade, held),
                     {fade + "0.00 covered=false", fade + "0.25 covered=false", fade + "0.33 covered=true",
                      fade + "0.50 covered=true", fade + "0.75 covered=false", fade + "1.00 covered=false"}});
    // Covered from the start, so the 0.00 line already says so and no separate line follows.
    cases.push_back({std::make_shared<Transition>(TransitionKind::VerticalSlices),
                     {slices + "0.00 covered=true", slices + "0.25 covered=false", slices + "0.50 covered=false",
                      slices + "0.75 covered=false", slices + "1.00 covered=false"}});
  }
  for (auto& c : cases) {
    TestEngine t;
    Traced traced;
    TransitionPlayer::of(t.engine()).start(c.transition);
    // 120 frames outlast the longest case, the held fade with its 90.
    t.frames(120);
    EXPECT_EQ(traced.lines, c.lines);
  }
}

TEST(Transition, AHeldFadeStaysCoveredAndAmountFollowsThePhases) {
  TestEngine t;
  engine::motion::FadeSettings s;
  s.fadedDelay = 0.5;
  auto fade = std::make_shared<Transition>(TransitionKind::Fade, s);
  EXPECT_DOUBLE_EQ(fade->totalTime(), 1.5);
  TransitionPlayer::of(t.engine()).start(fade);
  // Covering takes the first 30 frames, so frame 15 is halfway and the amount is 0.5.
  t.frames(15);
  EXPECT_EQ(fade->phase(), engine::motion::TransitionPhase::Covering);
  EXPECT_NEAR(fade->amount(), 0.5, 1e-6);
  // Frame 45 lies inside the hold, which lasts from frame 30 to frame 60.
  t.frames(30);
  EXPECT_TRUE(fade->covered());
  EXPECT_EQ(fade->amount(), 1);
  // Frame 75 is halfway through revealing, which lasts from frame 60 to 90, so the amount has
  // fallen back to 0.5.
  t.frames(30);
  EXPECT_EQ(fade->phase(), engine::motion::TransitionPhase::Revealing);
  EXPECT_NEAR(fade->amount(), 0.5, 1e-6);
}

TEST(Transition, ATransitionStartedWhileAnotherRunsWaitsForItsEnd) {
  TestEngine t;
  auto& player = TransitionPlayer::of(t.engine());
  Events events(player, t);
  player.start(std::make_shared<Transition>(TransitionKind::Fade));
  player.start(std::make_shared<Transition>(TransitionKind::VerticalSlices));
  // Both count as waiting, since no frame has run and even the first has not begun.
  EXPECT_EQ(player.waitingCount(), 2u);
  t.frames(130);
  using Seen = std::vector<std::pair<std::string, std::int64_t>>;
  // The fade ends on frame 60 and the slices take their first step on frame 61, covering at once.
  // Their own 60 frames then end on 120.
  EXPECT_EQ(events.obscured, (Seen{{"Fade", 30}, {"VerticalSlices", 61}}));
  EXPECT_EQ(events.complete, (Seen{{"Fade", 60}, {"VerticalSlices", 120}}));
}

TEST(Transition, BadSettingsAreReplacedWithAWarning) {
  TestEngine t;
  engine::motion::FadeSettings negative;
  negative.duration = -2;
  // Settings are checked in the constructor, so no player or frame is needed to see the
  // replacement.
  Transition fade(TransitionKind::Fade, negative);
  EXPECT_EQ(fade.settingsAs<engine::motion::FadeSettings>().duration, 1.0);
  // Settings that belong to another kind are dropped as a whole, and the transition gets Blur's
  // own defaults.
  Transition mixed(TransitionKind::Blur, engine::motion::SlicesSettings{});
  EXPECT_EQ(mixed.settingsAs<engine::motion::BlurSettings>().blurMax, 10);
  engine::motion::SlicesSettings none;
  none.divisions = 0;
  // Zero divisions become 1, the smallest usable count, rather than a default.
  EXPECT_EQ(Transition(TransitionKind::TriangleSlices, none).settingsAs<engine::motion::SlicesSettings>().divisions, 1);
  engine::motion::RippleSettings wild;
  // NaN compares false with everything, so a plain range check could let it through.
  wild.amplitude = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Transition(TransitionKind::Ripple, wild).settingsAs<engine::motion::RippleSettings>().amplitude, 100);
  // One warning for each of the four bad settings above.
  EXPECT_EQ(t.countLogged("transition ", engine::LogType::Warning), 4);
  EXPECT_TRUE(t.logged("transition Ripple: the amplitude must be a finite number"));
}

TEST(Transition, AThrowingListenerIsLoggedAndTheOthersStillHearIt) {
  TestEngine t;
  auto& player = TransitionPlayer::of(t.engine());
  // Wind covers on its first frame, so this throws long before the end. The transition must still
  // run on and reach the complete listener.
  auto id = player.addObscuredListener([](const Transition&) { throw std::runtime_error("listener broke"); });
  int heard = 0;
  player.addCompleteListener([&](const Transition&) { ++heard; });
  player.start(std::make_shared<Transition>(TransitionKind::Wind));
  t.frames(60);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(t.countLogged("listener broke", engine::LogType::Exception), 1);
  player.removeListener(id);
  player.start(std::make_shared<Transition>(TransitionKind::Wind));
  // One frame more than the effect needs.
  t.frames(61);
  EXPECT_EQ(heard, 2);
  // Still 1 after the second run, so the removed listener was not called again.
  EXPECT_EQ(t.countLogged("listener broke", engine::LogType::Exception), 1);
}

// Whoever draws an effect hears it begin before anyone hears it cover the screen, also for an
// effect that covers at once, in the same step.
TEST(Transition, ItsBeginningIsHeardBeforeItsObscuredMoment) {
  TestEngine t;
  auto& player = TransitionPlayer::of(t.engine());
  std::vector<std::string> heard;
  // Builds a listener that records its label with the transition's name. The label is kept as a
  // pointer, which is fine for string literals because they last as long as the program.
  auto note = [&](const char* what) {
    return [&heard, what](const Transition& tr) { heard.push_back(std::string(what) + " " + tr.name()); };
  };
  player.addObscuredListener(note("obscured"));
  player.addCompleteListener(note("complete"));
  const auto begun = player.addBeginListener(note("begin"));
  player.start(std::make_shared<Transition>(TransitionKind::Wind));
  player.start(std::make_shared<Transition>(TransitionKind::Fade));
  t.frames(130);
  // Fade was queued together with Wind, yet its begin is heard only after Wind completes:
  // beginning means the first step, not the call to start().
  EXPECT_EQ(heard, (std::vector<std::string>{"begin Wind", "obscured Wind", "complete Wind", "begin Fade",
                                             "obscured Fade", "complete Fade"}));
  // Begin listeners are removed through the same call as the others, and the obscured and complete
  // listeners stay attached.
  player.removeListener(begun);
  heard.clear();
  player.start(std::make_shared<Transition>(TransitionKind::Wind));
  t.frames(65);
  EXPECT_EQ(heard, (std::vector<std::string>{"obscured Wind", "complete Wind"}));
}
