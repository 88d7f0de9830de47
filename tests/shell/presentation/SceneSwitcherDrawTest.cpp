// The scripts' screen transitions as the player's off-screen surface shows them: each of the
// ten SceneSwitcher operations covers the screen at its obscured callback, where the screen
// is swapped, and ends on the new screen exactly.
//
// With SHELL_TEST_SHOTS set to a folder, the pictures are also written there as PNGs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/assets/RenderTexture.h"
#include "engine/assets/Shader.h"
#include "engine/motion/TransitionPlayer.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Packages.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Root.h"
#include "shell/presentation/SceneSwitcher.h"
#include "support/TestEngine.h"

namespace render = engine::render;
using shell::BundleMainObjectSource;
using shell::SceneSwitcher;

namespace {

// The component has the size of the off-screen surface, 400 by 200. Its text and button give the
// picture edges, without which a blur of one flat colour would change nothing.
const char* kPackage = R"({
  "name": "Screen",
  "components": {"Main": {"width": 400, "height": 200, "background": "#B03030", "children": [
    {"kind": "text", "name": "title", "x": 20, "y": 20, "width": 360, "height": 40, "text": "Choose a server",
     "size": 28, "color": "#FFFFFF"},
    {"kind": "button", "name": "ok", "x": 140, "y": 120, "width": 120, "height": 50, "background": "#30A040",
     "title": "OK"}
  ]}}
})";

// Hands every shader bundle's main object over when the test says so.
struct Shaders : BundleMainObjectSource {
  // Requests are only stored, so a shader arrives after the call that asked for it has returned,
  // at a moment the test chooses.
  void requestMainObject(const std::string& path, Done done) override { pending.push_back({path, std::move(done)}); }
  void answerAll() {
    // The list is moved out before the callbacks run: one that asks for another shader then adds
    // to `pending` without disturbing this loop, and waits for the next answerAll().
    auto now = std::move(pending);
    pending.clear();
    for (auto& [path, done] : now) done({true, std::make_shared<engine::Shader>(path, "")});
  }
  std::vector<std::pair<std::string, Done>> pending;
};

// Looks at every second pixel in both directions, so a 400 by 200 picture gives 200 * 100 = 20,000
// comparisons. Both pictures must have the same size, as the bounds come from `a` alone.
int differing(const render::Image& a, const render::Image& b) {
  int n = 0;
  for (int y = 0; y < a.height; y += 2)
    for (int x = 0; x < a.width; x += 2) n += a.at(x, y) != b.at(x, y);
  return n;
}

// Does nothing unless the variable is set. The result of writing is ignored on purpose, so a
// picture that cannot be written does not fail the test.
void keep(const render::Image& image, const std::string& name) {
  const char* folder = std::getenv("SHELL_TEST_SHOTS");
  if (!folder) return;
  std::filesystem::create_directories(folder);
  (void)render::writePng(image, (std::filesystem::path(folder) / ("SceneSwitcher-" + name + ".png")).string());
}

}  // namespace

TEST(SceneSwitcherDrawTest, EveryTransitionCoversTheScreenWhileItIsSwappedAndEndsOnTheNewOne) {
  testsupport::TestEngine t;
  t->app().setScreenSize(400, 200);
  auto canvas = render::Canvas::createOffscreen(400, 200);
  ASSERT_TRUE(canvas) << canvas.error();
  render::Renderer renderer(**canvas);
  engine::ui::Root::instance().setContentScaleFactor(400, 200);
  ASSERT_TRUE(engine::ui::Packages::addPackageFromText(kPackage, "UI/Screen"));
  auto* panel = t->createObject("UI")->addComponent<engine::ui::Panel>();
  panel->setPackageName("Screen");
  panel->setComponentName("Main");
  auto* screen = panel->createUI();
  ASSERT_TRUE(screen);
  // `before` is close to the package's own background: 0xB0 is 176, and 176 / 255 is about 0.69.
  const engine::Color before{0.69f, 0.19f, 0.19f, 1}, after{0.19f, 0.25f, 0.69f, 1};
  screen->setBackground(after);
  // The reference picture is taken before any transition has run, so it shows the new screen with
  // nothing drawn over it.
  const auto newScreen = renderer.capture();

  auto shaders = std::make_shared<Shaders>();
  auto* switcher = SceneSwitcher::Instance();
  switcher->setShaderSource(shaders);
  // A fixed seed gives transitions that draw random numbers the same ones on every run.
  switcher->seedRandom(3);
  // The counters run on through all the cases; each case compares with the value it started from.
  int obscured = 0, completed = 0;
  render::Image covered;
  switcher->SetCallBacks(
      [&] {
        ++obscured;
        screen->setBackground(after);
      },
      [&] { ++completed; });

  auto mask = std::make_shared<engine::RenderTexture>(2, 2, 0, "mask");
  // Two by two pixels of four bytes each make 16: opaque white on one diagonal and fully
  // transparent black on the other.
  ASSERT_TRUE(mask->write({255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255}));
  const engine::Color ink{0.1f, 0.1f, 0.1f, 1};
  struct Case {
    const char* name;
    std::function<void()> start;
  };
  // Each start is wrapped in a function, so a transition begins only when the loop reaches it and
  // not while the table is built.
  const Case cases[] = {
      {"fade", [&] { switcher->DoFadeTransition("Shaders/Fade", 0.1f, ink); }},
      {"vertical-slices", [&] { switcher->DoVerticalSlicesTransition(6); }},
      {"triangle-slices", [&] { switcher->DoTriangleSlicesTransition(6); }},
      {"pixelate", [&] { switcher->DoPixelateTransition("Shaders/Pixelate", 1); }},
      {"blur", [&] { switcher->DoBlurTransition("Shaders/Blur", 1, 6); }},
      {"squares", [&] { switcher->DoSquaresTransition("Shaders/Squares", 1, {8, 4}, 0.5f, ink); }},
      {"ripple", [&] { switcher->DoRippleTransition("Shaders/Ripple", 1, 60, 40); }},
      {"doorway", [&] { switcher->DoDoorwayTransition("Shaders/Doorway", 1, 1.2f, 2, false); }},
      {"wind", [&] { switcher->DoWindTransition("Shaders/Wind", 1, 0.3f); }},
      {"image-mask", [&] { switcher->DoImageMaskTransition("Shaders/Mask", mask, {1, 0, 0, 1}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before left the new background in place, so the old screen is put back and drawn
    // once before the transition starts.
    screen->setBackground(before);
    renderer.render();
    const int seen = obscured;
    c.start();
    // Answers the requests made by the start just above; a case that asked for no shader leaves
    // the list empty and this does nothing.
    shaders->answerAll();
    // Stops as soon as the callback has run, so the capture shows the moment of the swap.
    ASSERT_TRUE(t.runUntil([&] { return obscured > seen; }, 200));
    covered = renderer.capture();
    keep(covered, std::string(c.name) + "-covered");
    // The background is already the new one here, so any difference from the reference comes from
    // the transition covering it.
    EXPECT_GT(differing(covered, newScreen), 500);  // of 20,000 looked at; a blur changes only the edges
    // `obscured` is one ahead of `completed` since the swap, so the two being equal again means
    // that this transition has ended.
    ASSERT_TRUE(t.runUntil([&] { return completed == obscured; }, 200));
    t.frames(1);
    const auto end = renderer.capture();
    keep(end, std::string(c.name) + "-end");
    // No tolerance: a leftover tint or overlay on one pixel looked at would fail the case.
    EXPECT_EQ(differing(end, newScreen), 0);
  }
  // Ten cases with one swap each; a transition that called back twice would push the count above
  // ten.
  EXPECT_EQ(obscured, 10);
}
