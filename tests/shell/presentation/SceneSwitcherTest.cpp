// Screen transitions for the scripts: callbacks, shader loads shared per path, main objects
// that are no shader, failed loads, and the settings each transition passes on.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/JobService.h"
#include "engine/motion/TransitionPlayer.h"
#include "shell/assetbundles/AssetBundleManager.h"
#include "shell/assetbundles/BundleBuilder.h"
#include "shell/presentation/SceneSwitcher.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

using engine::motion::Transition;
using engine::motion::TransitionKind;
using engine::motion::TransitionPlayer;
using shell::BundleMainObjectSource;
using shell::SceneSwitcher;
using testsupport::TestEngine;

namespace {

// Answers only when the test says so, as a bundle load completes at a later frame.
struct StubSource : BundleMainObjectSource {
  // Keeps the path with its callback, so a test can check what was asked for and decide when it is
  // answered.
  struct Request {
    std::string path;
    Done done;
  };
  void requestMainObject(const std::string& path, Done done) override { requests.push_back({path, std::move(done)}); }
  void answer(Result result) {
    // Moved out first, so a callback may make a new request while the loop runs. The one result
    // goes to each waiting request.
    auto pending = std::move(requests);
    requests.clear();
    for (auto& r : pending) r.done(result);
  }
  std::vector<Request> requests;
};

// What the player started, in order, seen at each effect's obscured moment.
struct Seen {
  // The values are copied out of the transition, because the tests look at them after the effect
  // has ended.
  TransitionKind kind;
  std::shared_ptr<engine::Shader> shader;
  engine::motion::TransitionSettings settings;
};

// Connects the switcher to the stub source and records from two sides: the counters hear the
// switcher's callbacks, the list hears the transition player itself.
class SceneSwitcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    switcher = SceneSwitcher::Instance();
    switcher->setShaderSource(source);
    switcher->SetCallBacks([this] { ++obscured; }, [this] { ++completed; });
    // Listening to the player directly shows that an effect ran even when the switcher's callbacks
    // are null.
    TransitionPlayer::of(t.engine()).addObscuredListener([this](const Transition& tr) {
      seen.push_back({tr.kind(), tr.shader(), tr.settings()});
    });
  }

  TestEngine t;
  SceneSwitcher* switcher = nullptr;
  std::shared_ptr<StubSource> source = std::make_shared<StubSource>();
  std::vector<Seen> seen;
  int obscured = 0, completed = 0;
};

}  // namespace

TEST_F(SceneSwitcherTest, SliceTransitionsStartAtOnceAndCallBothCallbacks) {
  switcher->DoVerticalSlicesTransition(8);
  switcher->DoTriangleSlicesTransition(3);
  // The slice effects need no shader, so nothing is requested and they do not wait for an answer.
  EXPECT_TRUE(source->requests.empty());
  // The two effects play one after the other, so the wait covers both.
  t.frames(125);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, TransitionKind::VerticalSlices);
  // std::get throws when the settings are of another kind, so this line checks the type together
  // with the value.
  EXPECT_EQ(std::get<engine::motion::SlicesSettings>(seen[0].settings).divisions, 8);
  EXPECT_EQ(seen[1].kind, TransitionKind::TriangleSlices);
  EXPECT_EQ(std::get<engine::motion::SlicesSettings>(seen[1].settings).divisions, 3);
  EXPECT_EQ(seen[0].shader, nullptr);
  EXPECT_EQ(obscured, 2);
  EXPECT_EQ(completed, 2);
}

TEST_F(SceneSwitcherTest, NullCallbacksLetTheEffectPlayAndCallNothing) {
  switcher->SetCallBacks(nullptr, nullptr);
  switcher->DoTriangleSlicesTransition(4);
  t.frames(70);
  EXPECT_EQ(seen.size(), 1u);
  // The player is idle again: the effect reached its end without any callback to call.
  EXPECT_FALSE(TransitionPlayer::of(t.engine()).busy());
  EXPECT_EQ(obscured + completed, 0);
}

// The effect of a disabled switcher has its frames to play, but neither callback is called.
TEST_F(SceneSwitcherTest, ADisabledSwitcherHearsNoEvents) {
  switcher->setEnabled(false);
  switcher->DoVerticalSlicesTransition(2);
  t.frames(70);
  EXPECT_EQ(obscured + completed, 0);
  switcher->setEnabled(true);
  switcher->DoVerticalSlicesTransition(2);
  t.frames(70);
  // Exactly 1: the second effect is reported, and nothing from the disabled time is delivered
  // late.
  EXPECT_EQ(obscured, 1);
  EXPECT_EQ(completed, 1);
}

TEST_F(SceneSwitcherTest, TwoRequestsForOneShaderShareOneLoadAndStartInRequestOrder) {
  const engine::Color red{1, 0, 0, 1};
  switcher->DoFadeTransition("Shaders/Common", 0.2f, red);
  switcher->DoBlurTransition("Shaders/Common", 0.8f, 6);
  switcher->DoRippleTransition("Shaders/Ripple", 1, 2, 3);
  // Three transitions but two requests, because the first two name the same path and wait for one
  // load.
  ASSERT_EQ(source->requests.size(), 2u);
  EXPECT_EQ(source->requests[0].path, "Shaders/Common");
  t.frames(2);
  EXPECT_FALSE(TransitionPlayer::of(t.engine()).busy());  // nothing starts before its shader

  auto shader = std::make_shared<engine::Shader>("Transition", "");
  // Taken by hand instead of through answer(), which would answer both. The ripple's request is
  // dropped, so that effect never starts and stays out of the list below.
  auto pending = std::move(source->requests);
  source->requests.clear();
  pending[0].done({true, shader});
  t.frames(200);
  ASSERT_EQ(seen.size(), 2u);
  // The fade was asked for first and plays first, with the blur behind it.
  EXPECT_EQ(seen[0].kind, TransitionKind::Fade);
  EXPECT_EQ(seen[0].shader, shader);
  const auto& fade = std::get<engine::motion::FadeSettings>(seen[0].settings);
  EXPECT_FLOAT_EQ(fade.fadedDelay, 0.2f);
  EXPECT_EQ(fade.fadeToColor, red);
  // The call passes only a delay and a colour; the duration must stay at the default of the
  // settings type.
  EXPECT_EQ(fade.duration, engine::motion::FadeSettings{}.duration);
  EXPECT_EQ(seen[1].kind, TransitionKind::Blur);
  EXPECT_EQ(seen[1].shader, shader);
  EXPECT_EQ(obscured, 2);
  EXPECT_EQ(completed, 2);

  // The same path once the load is done is a new load.
  switcher->DoWindTransition("Shaders/Common", 0.5f, 0.2f);
  // The list was emptied above, so the one entry is new: a finished load is not kept for later
  // calls.
  EXPECT_EQ(source->requests.size(), 1u);
}

TEST_F(SceneSwitcherTest, AMainObjectThatIsNoShaderGivesAnEffectWithoutOne) {
  switcher->DoPixelateTransition("Shaders/Pixelate", 0.5f);
  // The load succeeds, but with a texture. That gives no shader and, unlike a failed load, no
  // warning.
  source->answer({true, std::make_shared<engine::Texture>(4, 4, "not a shader")});
  t.frames(60);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].shader, nullptr);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(t.countLogged("[SceneSwitcher]", engine::LogType::Warning), 0);
}

TEST_F(SceneSwitcherTest, AFailedLoadWarnsOnceAndTheEffectsStillRunWithBothCallbacks) {
  switcher->DoSquaresTransition("Shaders/Missing", 0.5f, {4, 4}, 0.2f, {0, 0, 0, 1});
  switcher->DoDoorwayTransition("Shaders/Missing", 0.5f, 1, 2, true);
  // Both transitions wait on one request, so a single failure reaches both, and the warning
  // appears once and not once per effect.
  source->answer({false, nullptr});
  t.frames(90);
  EXPECT_EQ(t.countLogged("[SceneSwitcher] the shader bundle \"Shaders/Missing\" could not be loaded",
                          engine::LogType::Warning),
            1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].shader, nullptr);
  // A missing shader must not hold up a script that waits for its callbacks to swap the screen.
  EXPECT_EQ(obscured, 2);
  EXPECT_EQ(completed, 2);
}

// Through the bundle manager: a shader bundle built by the content tool's own code, and a
// path the dependency data does not know.
TEST(SceneSwitcherBundles, ShadersComeFromTheBundleManager) {
  namespace fs = std::filesystem;
  TestEngine t;
  t->jobs().setMode(engine::JobService::Mode::Inline);
  const fs::path work = t.root() / "bundles";
  testsupport::writeFile(work / "fade.shader", "void main() {}");
  // The asset path in the description is the name DoFadeTransition uses below; the file is the
  // shader text just written.
  auto built = Quenrix::ABSystem::BundleBuilder::Build(
      R"({"bundles": [{"assetPath": "Shaders/Fade", "files": [{"file": "fade.shader", "name": "Shaders/Fade/Fade.shader"}]}]})",
      work, work / "out", false);
  const fs::path cache = t.persistent() / "AssetBundles";
  fs::create_directories(cache);
  // The archives are put into the AssetBundles folder under persistent storage before the first
  // load asks for them.
  for (const auto& archive : built.archives) fs::copy_file(archive, cache / archive.filename());
  std::ifstream dep(built.dependencyFile, std::ios::binary);
  Quenrix::ABSystem::AssetBundleManager::Instance()->Init(dep, nullptr);

  // No source is set here, unlike in the fixture, so the switcher goes to the bundle manager by
  // itself.
  auto* switcher = SceneSwitcher::Instance();
  int completed = 0;
  switcher->SetCallBacks(nullptr, [&] { ++completed; });
  std::map<TransitionKind, std::shared_ptr<engine::Shader>> shaders;
  // Keyed by kind, which works because the two transitions are of different kinds and cannot
  // overwrite each other.
  TransitionPlayer::of(t.engine()).addObscuredListener([&](const Transition& tr) { shaders[tr.kind()] = tr.shader(); });
  switcher->DoFadeTransition("Shaders/Fade", 0, {0, 0, 0, 1});
  switcher->DoBlurTransition("Shaders/Nowhere", 0.5f, 4);
  // Both have to complete, the one whose bundle is unknown included.
  ASSERT_TRUE(t.runUntilWall([&] { return completed == 2; }, 10));
  // Checked before the lookups, because operator[] adds a null entry for a missing key and the
  // blur check below would then pass without a blur.
  ASSERT_EQ(shaders.size(), 2u);
  ASSERT_NE(shaders[TransitionKind::Fade], nullptr);
  // The text went through building, copying and loading and comes out unchanged.
  EXPECT_EQ(shaders[TransitionKind::Fade]->source(), "void main() {}");
  EXPECT_EQ(shaders[TransitionKind::Blur], nullptr);
  EXPECT_EQ(t.countLogged("\"Shaders/Nowhere\" could not be loaded", engine::LogType::Warning), 1);
}

// Each case pairs a call with a check of the settings the player received. Values that were passed
// are compared with the arguments, others with a default-made settings object.
TEST_F(SceneSwitcherTest, EachTransitionPassesItsSettingsAndKeepsTheDefaultsForTheRest) {
  namespace m = engine::motion;
  auto mask = std::make_shared<engine::Texture>(8, 8, "mask");
  struct Case {
    std::function<void()> request;
    std::function<void(const Seen&)> check;
  };
  const Case cases[] = {
      {[&] { switcher->DoPixelateTransition("s", 0.7f); },
       [](const Seen& s) {
         auto& p = std::get<m::PixelateSettings>(s.settings);
         EXPECT_FLOAT_EQ(p.duration, 0.7f);
         // The final scale is not an argument of the call, so only its range of 0 to 3 is checked.
         EXPECT_GE(static_cast<int>(p.finalScale), 0);
         EXPECT_LE(static_cast<int>(p.finalScale), 3);
         // A value the call cannot set; comparing with a default-made object keeps the test right
         // when the default changes.
         EXPECT_EQ(p.pixelateMax, m::PixelateSettings{}.pixelateMax);
       }},
      {[&] { switcher->DoBlurTransition("s", 0.4f, 12); },
       [](const Seen& s) {
         auto& b = std::get<m::BlurSettings>(s.settings);
         EXPECT_FLOAT_EQ(b.duration, 0.4f);
         EXPECT_EQ(b.blurMax, 12);
         EXPECT_EQ(b.blurMin, m::BlurSettings{}.blurMin);
       }},
      {[&] { switcher->DoSquaresTransition("s", 0.6f, {20, 10}, 0.3f, {0, 0, 1, 1}); },
       [](const Seen& s) {
         auto& q = std::get<m::SquaresSettings>(s.settings);
         EXPECT_FLOAT_EQ(q.duration, 0.6f);
         EXPECT_EQ(q.squareSize, (engine::Vec2{20, 10}));
         EXPECT_FLOAT_EQ(q.smoothness, 0.3f);
         EXPECT_EQ(q.squareColor, (engine::Color{0, 0, 1, 1}));
         // The call has no delay argument, and the effect is expected to start without one.
         EXPECT_EQ(q.delay, 0);
       }},
      {[&] { switcher->DoRippleTransition("s", 0.5f, 30, 12); },
       [](const Seen& s) {
         auto& r = std::get<m::RippleSettings>(s.settings);
         EXPECT_EQ(r.amplitude, 30);
         EXPECT_EQ(r.speed, 12);
       }},
      {[&] { switcher->DoDoorwayTransition("s", 0.5f, 0.8f, 5, true); },
       [](const Seen& s) {
         auto& d = std::get<m::DoorwaySettings>(s.settings);
         EXPECT_FLOAT_EQ(d.perspective, 0.8f);
         EXPECT_EQ(d.depth, 5);
         EXPECT_TRUE(d.runEffectInReverse);
       }},
      {[&] { switcher->DoWindTransition("s", 0.5f, 0.6f); },
       [](const Seen& s) {
         auto& w = std::get<m::WindSettings>(s.settings);
         EXPECT_FLOAT_EQ(w.size, 0.6f);
         EXPECT_EQ(w.segments, m::WindSettings{}.segments);
       }},
      {[&] { switcher->DoImageMaskTransition("s", mask, {1, 0, 0, 1}); },
       [&](const Seen& s) {
         auto& i = std::get<m::ImageMaskSettings>(s.settings);
         // Compares pointers: the player gets the very texture that was passed, not a copy.
         EXPECT_EQ(i.maskTexture, mask);
         EXPECT_EQ(i.backgroundColor, (engine::Color{1, 0, 0, 1}));  // red around the mask
         EXPECT_EQ(i.duration, m::ImageMaskSettings{}.duration);
       }},
  };
  for (const Case& c : cases) {
    // Leaves only this case's effect in the list, so seen[0] below belongs to it.
    seen.clear();
    c.request();
    // All cases use the path "s"; that gives a new request each time, because the load before it
    // has been answered.
    source->answer({true, std::make_shared<engine::Shader>("s", "")});
    // Runs just until the listener has recorded the effect. If that does not happen within the
    // limit, the size check ends the test before seen[0] is read.
    t.runUntil([&] { return !seen.empty(); }, 120);
    ASSERT_EQ(seen.size(), 1u);
    c.check(seen[0]);
    // The effect is only half done when its settings are checked. Waiting for its end lets the
    // next case start on an idle player instead of queuing behind this one.
    t.runUntil([&] { return !TransitionPlayer::of(t.engine()).busy(); }, 200);
  }
}
