/*
 * Drives an engine frame by frame and checks what components, scenes, input, timers and routines
 * do in each frame. The tests put a Probe on a scene object, call t.frames(n), and then read the
 * journal, the counters or the log. One frame is a sixtieth of a second of real time, so frame
 * counts stand for durations, and timeScale changes how much game time they make. Calls such as
 * SceneObject::create and destroy name no engine, so a TestEngine has to exist before them.
 * Destruction and scene loads take effect during a frame, which is why a frame often stands
 * between a request and its check.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/Timer.h"
#include "engine/core/TypeName.h"
#include "support/TestEngine.h"

using namespace engine;
using testsupport::TestEngine;

namespace {

// Records every callback it receives, in order, into a shared journal.
class Probe : public Component {
  ENGINE_TYPE_NAME("Probe")
 public:
  // Borrowed, not owned. While it is null the callbacks leave no trace, so events before it is set
  // do not show up in the journal.
  std::vector<std::string>* journal = nullptr;
  // Prefix of each journal entry, which tells probes apart when several share a journal.
  std::string tag = "p";
  int updates = 0;
  int fixedUpdates = 0;
  bool throwOnUpdate = false;
  // Runs inside onUpdate, so a test can look at engine state, or throw, at the moment components
  // see it.
  std::function<void()> onUpdateHook;

  // A missing "tag" keeps the present value: a template with "tag": "r" sets r, one without it
  // leaves "p".
  void configure(const nlohmann::json& fields) override { tag = fields.value("tag", tag); }

 protected:
  void note(const std::string& what) {
    if (journal) journal->push_back(tag + "." + what);
  }
  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  void onStart() override { note("start"); }
  // The count goes up first, so an update that throws is still counted. An exception from the hook
  // leaves before throwOnUpdate is looked at.
  void onUpdate() override {
    ++updates;
    if (onUpdateHook) onUpdateHook();
    if (throwOnUpdate) throw std::runtime_error("update failed on purpose");
  }
  // Only counted, not noted, so journals can be compared in full without depending on the number
  // of fixed steps.
  void onFixedUpdate() override { ++fixedUpdates; }
  void onApplicationPause(bool paused) override { note(paused ? "pause" : "resume"); }
  void onDestroy() override { note("destroy"); }
};

// Hands out the entries and empties the journal, so each comparison covers only what happened
// since the one before.
std::vector<std::string> journalOf(std::vector<std::string>& j) {
  auto copy = j;
  j.clear();
  return copy;
}

}  // namespace

TEST(EngineLifecycle, CallbacksRunInOrderAndDestructionIsDeferred) {
  std::vector<std::string> j;  // outlives the engine, whose shutdown still reports
  TestEngine t;
  auto* object = SceneObject::create("a");
  auto* probe = object->addComponent<Probe>();
  probe->journal = &j;  // set after create: create and enable already ran
  EXPECT_TRUE(j.empty());
  // onStart waits for the first frame and runs once; the same frame already brings the first
  // update.
  t.frames(1);
  EXPECT_EQ(journalOf(j), (std::vector<std::string>{"p.start"}));
  EXPECT_EQ(probe->updates, 1);

  // The handle turns empty when the component is destroyed. The raw pointers object and probe do
  // not, so they must not be used after the next frame.
  Handle<Probe> handle(probe);
  destroy(object);
  EXPECT_TRUE(handle);  // still there until the end of the frame
  EXPECT_FALSE(object->isDestroyed());
  t.frames(1);
  EXPECT_EQ(journalOf(j), (std::vector<std::string>{"p.disable", "p.destroy"}));
  EXPECT_FALSE(handle);
  EXPECT_TRUE(handle == nullptr);
  EXPECT_TRUE(t->roots().empty());
}

TEST(EngineLifecycle, InactiveObjectsWaitForActivationAndTakeChildrenAlong) {
  std::vector<std::string> j;  // outlives the engine, whose shutdown still reports
  TestEngine t;
  auto* parent = SceneObject::create("parent");
  parent->setActive(false);
  auto* child = SceneObject::create("child");
  child->setParent(parent);
  // Making the component here, and not with addComponent, lets the test set the journal before
  // attaching, so create and enable are recorded too. The shared pointer also keeps probe readable
  // after the engine has destroyed it.
  auto probe = std::make_shared<Probe>();
  probe->journal = &j;
  probe->tag = "c";
  child->attach(probe);
  EXPECT_TRUE(j.empty());  // not active in the hierarchy yet
  EXPECT_FALSE(child->activeInHierarchy());
  t.frames(2);
  EXPECT_EQ(probe->updates, 0);

  // Activation runs create and enable during the call itself, for the child as well, while start
  // waits for the next frame.
  parent->setActive(true);
  EXPECT_EQ(journalOf(j), (std::vector<std::string>{"c.create", "c.enable"}));
  t.frames(1);
  EXPECT_EQ(journalOf(j), (std::vector<std::string>{"c.start"}));
  // The disabled frame adds no update, so the count stays at 1. Enabling again reports enable
  // only: no second create here, and no second start in the last journal.
  probe->setEnabled(false);
  t.frames(1);
  EXPECT_EQ(probe->updates, 1);
  probe->setEnabled(true);
  EXPECT_EQ(journalOf(j), (std::vector<std::string>{"c.disable", "c.enable"}));

  Handle<SceneObject> childHandle(child);
  t.engine().destroy(parent);
  t.frames(1);
  EXPECT_FALSE(childHandle);
  EXPECT_TRUE(probe->isDestroyed());  // we still own the component's memory
  EXPECT_EQ(journalOf(j), (std::vector<std::string>{"c.disable", "c.destroy"}));
}

TEST(EngineLifecycle, AnErrorInACallbackIsLoggedAndTheLoopGoesOn) {
  TestEngine t;
  auto* bad = SceneObject::create("bad")->addComponent<Probe>();
  auto* good = SceneObject::create("good")->addComponent<Probe>();
  bad->throwOnUpdate = true;
  // Three throwing updates do not keep the other probe from its three. The log shows one line and
  // not three, since repeats of the same error are held back.
  t.frames(3);
  EXPECT_EQ(good->updates, 3);
  EXPECT_EQ(t.countLogged("update failed on purpose", LogType::Exception), 1);
}

TEST(EngineLifecycle, AnErrorRepeatedEveryFrameIsWrittenOnceThenCountedOnceASecond) {
  TestEngine t;
  auto* bad = SceneObject::create("bad")->addComponent<Probe>();
  bad->throwOnUpdate = true;
  auto* other = SceneObject::create("other")->addComponent<Probe>();
  int n = 0;
  // Alternates between "failure 0" and "failure 1". No message equals the one before it, so the
  // expected counts hold only if repeats are tracked per message and not against the last line
  // written.
  other->onUpdateHook = [&n] { throw std::runtime_error("failure " + std::to_string(n++ % 2)); };
  // In 2.5 s each message gets one full line and then a count after each full second, at about 1 s
  // and 2 s: three lines. The last half second is not reported yet.
  t.frames(150);  // 2.5 s
  EXPECT_EQ(t.countLogged("update failed on purpose", LogType::Exception), 3);  // in full, then two counts
  EXPECT_EQ(t.countLogged(" times: update failed on purpose", LogType::Exception), 2);
  EXPECT_EQ(t.countLogged("repeated 60 times: update failed on purpose", LogType::Exception), 1);  // the first second
  // Messages that differ are each written in full once.
  EXPECT_EQ(t.countLogged("failure 0", LogType::Exception), 3);
  EXPECT_EQ(t.countLogged("failure 1", LogType::Exception), 3);
}

TEST(EngineLifecycle, FixedStepsFollowGameTimeAndPauseReachesComponents) {
  std::vector<std::string> j;  // outlives the engine, whose shutdown still reports
  TestEngine t;
  auto* probe = SceneObject::create("a")->addComponent<Probe>();
  probe->journal = &j;
  // 60 frames make 1 s, and 1 / 0.02 gives 50 fixed steps.
  t.frames(60);  // one second of game time at 0.02 s per step
  EXPECT_EQ(probe->fixedUpdates, 50);
  // With no game time passing, fixed steps stop at 50, but frames go on: updates and frameCount
  // both reach 60 + 10 = 70.
  t->time().timeScale = 0;
  t.frames(10);
  EXPECT_EQ(probe->fixedUpdates, 50);
  EXPECT_EQ(probe->updates, 70);
  EXPECT_EQ(t->time().frameCount, 70);
  t->setApplicationPaused(true);
  t->setApplicationPaused(false);
  EXPECT_EQ(journalOf(j), (std::vector<std::string>{"p.start", "p.pause", "p.resume"}));
}

TEST(EngineInput, KeysReportedBetweenFramesAreSeenByTheWholeNextFrame) {
  TestEngine t;
  std::vector<std::string> seen;  // per frame: held, down, up
  auto* probe = SceneObject::create("a")->addComponent<Probe>();
  // The keys are read from inside an update, because what counts is what components see during the
  // frame. "HD-" means held and just pressed, "--U" just released.
  probe->onUpdateHook = [&] {
    auto& in = input();
    seen.push_back(std::string(in.getKey(KeyCode::Escape) ? "H" : "-") + (in.getKeyDown(KeyCode::Escape) ? "D" : "-") +
                   (in.getKeyUp(KeyCode::Escape) ? "U" : "-"));
  };
  t.frames(1);
  t->input().setKey(KeyCode::Escape, true);
  t->input().setKey(KeyCode::Escape, true);  // a repeat is no second press
  t.frames(3);
  t->input().setKey(KeyCode::Escape, false);
  t.frames(2);
  // Down and up again before a frame: the frame sees the press and the release, not held.
  t->input().setKey(KeyCode::Escape, true);
  t->input().setKey(KeyCode::Escape, false);
  t.frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"---", "HD-", "H--", "H--", "--U", "---", "-DU"}));
  EXPECT_FALSE(t->input().getKey(KeyCode::Return));
}

TEST(EngineScene, FindComponentsSkipsInactiveObjectsAndSceneLoadsKeepMarkedRoots) {
  TestEngine t;
  auto* a = SceneObject::create("a");
  a->addComponent<Probe>();
  auto* b = SceneObject::create("b");
  b->addComponent<Probe>();
  b->setActive(false);
  auto* kept = SceneObject::create("kept");
  kept->addComponent<Probe>();
  kept->keepAcrossLoads();
  // Three probes exist, but b is inactive, so two are found.
  EXPECT_EQ(t->findComponents<Probe>().size(), 2u);

  bool built = false;
  // The builder is only stored here and runs during the next frame. Roots that are not marked go,
  // the marked one stays first in the list, and what the builder creates follows it.
  t->loadScene([&] {
    built = true;
    SceneObject::create("fresh");
  });
  Handle<SceneObject> aHandle(a);
  t.frames(1);
  EXPECT_TRUE(built);
  ASSERT_EQ(t->roots().size(), 2u);
  EXPECT_EQ(t->roots()[0]->name(), "kept");
  EXPECT_EQ(t->roots()[1]->name(), "fresh");
  EXPECT_FALSE(aHandle);
}

TEST(EngineScene, InstantiatesTemplatesAndRefusesUnknownComponents) {
  std::vector<std::string> j;  // outlives the engine, whose shutdown still reports
  TestEngine t;
  // Templates name components by text, so the type must be registered before instantiate can build
  // one.
  t->componentTypes().add<Probe>("Probe");
  auto* object = t->instantiate(nlohmann::json::parse(R"({
    "name": "root", "layer": 5,
    "components": [ { "type": "Probe", "tag": "r" } ],
    "children": [ { "name": "kid", "active": false, "components": [ { "type": "Probe", "tag": "k" } ] } ]
  })"));
  EXPECT_EQ(object->name(), "root");
  EXPECT_EQ(object->layer(), 5);
  EXPECT_EQ(object->getComponent<Probe>()->tag, "r");
  // The lines below dereference the result, so a missing child has to end the test here.
  ASSERT_NE(object->findPath("kid"), nullptr);
  EXPECT_FALSE(object->findPath("kid")->activeInHierarchy());
  EXPECT_EQ(object->findPath("kid")->getComponent<Probe>()->tag, "k");

  // A refused template must not leave a half-built object among the roots, so their number is
  // compared before and after the throw.
  const std::size_t before = t->roots().size();
  EXPECT_THROW(t->instantiate(nlohmann::json::parse(R"({"components":[{"type":"Nope"}]})")), ArgumentError);
  EXPECT_EQ(t->roots().size(), before);
  t.frames(1);
}

TEST(EngineTimers, OneShotLoopedRealTimeAndOwnerBound) {
  TestEngine t;
  auto* owner = SceneObject::create("owner")->addComponent<Probe>();
  int once = 0, looped = 0, owned = 0, real = 0;
  double lastElapsed = 0;
  // The second callback receives the elapsed time; at the end it has been given the full 0.5. The
  // later arguments are the loop flag, the real-time flag and the owner.
  Timer::registerTimer(0.5, [&] { ++once; }, [&](double e) { lastElapsed = e; });
  auto loop = Timer::registerTimer(0.25, [&] { ++looped; }, {}, true);
  Timer::registerTimer(0.1, [&] { ++owned; }, {}, true, false, owner);
  Timer::registerTimer(0.5, [&] { ++real; }, {}, false, true);
  t->time().timeScale = 0.5;  // game time runs at half speed, real time does not
  // In 0.5 s of game time the single timer fires once and the 0.25 s loop twice. The real-time
  // timer has had a full second. The 0.1 s timer is due about five times; at least four are asked
  // for, as the last falls right on the edge.
  t.frames(60);               // 1 s real, 0.5 s game
  EXPECT_EQ(once, 1);
  EXPECT_DOUBLE_EQ(lastElapsed, 0.5);
  EXPECT_EQ(looped, 2);
  EXPECT_EQ(real, 1);
  EXPECT_GE(owned, 4);
  destroy(owner->sceneObject());
  loop->cancel();
  t.frames(1);  // destruction happens at the end of this frame
  // Taken after the frame, since the owned timer may still fire in the frame that destroys its
  // owner. The 60 frames below would bring it about five more calls if it lived on.
  int ownedBefore = owned;
  t.frames(60);
  EXPECT_EQ(owned, ownedBefore);
  EXPECT_EQ(looped, 2);
  EXPECT_EQ(t->timers().count(), 0u);
}

namespace {
// Raises the counter to 1, 2 and 3 with a frame between, to 4 after a further second, and then
// waits until someone else lifts it to 100. Both pointers are used after each wait, so their
// targets must outlive the routine.
Routine countFrames(int* counter, bool* finished) {
  for (int i = 0; i < 3; ++i) {
    ++*counter;
    co_await nextFrame();
  }
  co_await waitSeconds(1.0);
  ++*counter;
  co_await waitUntil([counter] { return *counter >= 100; });
  *finished = true;
}
Routine failing() {
  // Waiting first puts the throw inside a later frame, where the engine has to catch and log it,
  // and not inside startRoutine.
  co_await nextFrame();
  throw std::runtime_error("routine failed on purpose");
}
}  // namespace

TEST(EngineRoutines, WaitForFramesSecondsAndConditionsAndEndWithTheirComponent) {
  TestEngine t;
  auto* probe = SceneObject::create("a")->addComponent<Probe>();
  int counter = 0;
  bool finished = false;
  probe->startRoutine(countFrames(&counter, &finished));
  EXPECT_EQ(counter, 1);  // ran up to its first wait at once
  t.frames(1);
  EXPECT_EQ(counter, 2);
  t.frames(2);
  EXPECT_EQ(counter, 3);
  // The one-second wait began in the third frame and needs about 60 more. 59 are still too few and
  // two more are enough, which leaves room for rounding.
  t.frames(59);
  EXPECT_EQ(counter, 3);
  t.frames(2);
  EXPECT_EQ(counter, 4);
  // Meets the waitUntil condition from outside; the next frame asks it again and lets the routine
  // finish.
  counter = 100;
  t.frames(1);
  EXPECT_TRUE(finished);

  probe->startRoutine(failing());
  t.frames(2);
  EXPECT_EQ(t.countLogged("routine failed on purpose", LogType::Exception), 1);

  int stopped = 0;
  bool never = false;
  probe->startRoutine(countFrames(&stopped, &never));
  // The first step has already run inside startRoutine, so the counter stays at 1 and not at 0.
  probe->stopAllRoutines();
  t.frames(5);
  EXPECT_EQ(stopped, 1);

  int calls = 0;
  // The first call comes after 0.1 s and the others 0.2 s apart. A sixth would be due at 1.1 s,
  // after the 60 frames.
  probe->invokeRepeating([&] { ++calls; }, 0.1, 0.2);
  t.frames(60);  // 0.1, 0.3, 0.5, 0.7, 0.9
  EXPECT_EQ(calls, 5);
  destroy(probe->sceneObject());
  t.frames(60);
  EXPECT_EQ(calls, 5);
}

TEST(EngineRoutines, RepeatingCallsOfAReleasedComponentEndUnrunAndAnUnownedOneIsRefused) {
  TestEngine t;
  // Never attached: only the caller owns it, and it goes before its calls are due.
  auto loose = std::make_shared<Probe>();
  int calls = 0;
  loose->invoke([&] { ++calls; }, 0.1);
  loose->invokeRepeating([&] { ++calls; }, 0, 0.1);
  std::weak_ptr<Probe> gone = loose;
  // Pending calls must not keep the component alive, which the expired pointer confirms. 30 frames
  // are half a second, well past the time both calls were due.
  loose.reset();
  ASSERT_TRUE(gone.expired());
  t.frames(30);
  EXPECT_EQ(calls, 0);

  Probe onStack;
  // With no shared pointer there is no way to notice when the component goes, so the call is
  // refused with an error line. The single invoke reports the same text as a repeating one.
  onStack.invoke([&] { ++calls; }, 0);
  t.frames(2);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(t.countLogged("a repeating call cannot be set on Probe because no shared pointer owns it", LogType::Error),
            1);
}
