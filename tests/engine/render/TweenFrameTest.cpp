// Tweens as the renderer shows them: every frame of a running tween is drawn, two moments of
// it look different, and once it has ended frames are unchanged again; and the camera and
// material properties that tweens move are drawn at all.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/assets/Camera.h"
#include "engine/assets/Material.h"
#include "engine/assets/RenderTexture.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteRenderer.h"
#include "engine/motion/Tweens.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Packages.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Root.h"
#include "support/TestEngine.h"

namespace render = engine::render;
namespace motion = engine::motion;
using motion::Tweens;

namespace {

const char* kPackage = R"({
  "name": "Moving",
  "components": {"Main": {"width": 400, "height": 200, "children": [
    {"kind": "element", "name": "box", "x": 10, "y": 10, "width": 40, "height": 40, "background": "#20C040"}
  ]}}
})";

std::uint32_t rgbOf(const render::Image& image, int x, int y) { return image.at(x, y) >> 8; }

// A 400 x 200 frame: a camera showing 4 x 2 units, a white unit square at the origin (pixels
// 150..250 x 50..150) with a material, and a green UI box at 10..50 x 10..50.
struct Scene {
  testsupport::TestEngine t;
  std::unique_ptr<render::Canvas> canvas;
  std::unique_ptr<render::Renderer> renderer;
  engine::Camera* camera = nullptr;
  engine::SceneObject* square = nullptr;
  engine::SpriteRenderer* sprite = nullptr;
  engine::ui::Element* box = nullptr;

  Scene() {
    t->app().setScreenSize(400, 200);
    auto made = render::Canvas::createOffscreen(400, 200);
    EXPECT_TRUE(made) << made.error();
    canvas = std::move(made).valueOr(nullptr);
    renderer = std::make_unique<render::Renderer>(*canvas);
    auto* eye = t->createObject("Camera");
    eye->transform().localPosition = {0, 0, -10};
    camera = eye->addComponent<engine::Camera>();
    camera->setOrthographicSize(1);
    square = t->createObject("Square");
    sprite = square->addComponent<engine::SpriteRenderer>();
    auto white = std::make_shared<engine::RenderTexture>(1, 1, 0);
    EXPECT_TRUE(white->write({255, 255, 255, 255}));
    sprite->setSprite(engine::Sprite::create(white, {0, 0, 1, 1}, {0.5f, 0.5f}, 1.0f));
    sprite->setMaterial(std::make_shared<engine::Material>());
    engine::ui::Root::instance().setContentScaleFactor(400, 200);
    EXPECT_TRUE(engine::ui::Packages::addPackageFromText(kPackage, "UI/Moving"));
    auto* panel = t->createObject("UI")->addComponent<engine::ui::Panel>();
    panel->setPackageName("Moving");
    panel->setComponentName("Main");
    box = panel->createUI()->child("box");
  }
};

}  // namespace

TEST(TweenFrameTest, EveryFrameOfARunningTweenIsDrawnAndItsMomentsDiffer) {
  struct Case {
    const char* name;
    std::function<motion::TweenPtr(Scene&)> start;
  };
  const Case cases[] = {
      {"sprite position", [](Scene& s) { return Tweens::localMoveTo(s.square, {1, 0.5f, 0}, 1); }},
      {"sprite scale", [](Scene& s) { return Tweens::scaleTo(s.square, 1.8f, 1); }},
      {"sprite punch", [](Scene& s) { return Tweens::punchPosition(s.square, {0.5f, 0, 0}, 1, 3); }},
      {"UI position", [](Scene& s) { return Tweens::positionTo(s.box, {300, 120}, 1); }},
      {"UI size", [](Scene& s) { return Tweens::sizeTo(s.box, {120, 80}, 1); }},
      {"UI scale", [](Scene& s) { return Tweens::scaleTo(s.box, engine::Vec2{3, 3}, 1); }},
      {"material colour", [](Scene& s) { return Tweens::colorTo(s.sprite->material().get(), {0, 0, 1, 1}, 1); }},
      {"camera size", [](Scene& s) { return Tweens::orthographicSizeTo(s.camera, 2, 1); }},
      {"camera background", [](Scene& s) { return Tweens::backgroundColorTo(s.camera, {1, 0, 0, 1}, 1); }},
      {"camera rect", [](Scene& s) { return Tweens::rectTo(s.camera, {0, 0, 0.5f, 1}, 1); }},
      {"camera aspect", [](Scene& s) { return Tweens::aspectTo(s.camera, 4, 1); }},
      {"camera field of view",
       [](Scene& s) {
         s.camera->setOrthographic(false);
         return Tweens::fieldOfViewTo(s.camera, 20, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.renderer->render();
    auto tween = c.start(s);
    ASSERT_TRUE(tween->isActive());
    int drawn = 0;
    render::Image early, late;
    for (int frame = 1; frame <= 60; ++frame) {
      s.t.frames(1);
      if (frame == 15) {
        early = s.renderer->capture();
        ++drawn;
      } else if (frame == 45) {
        late = s.renderer->capture();
        ++drawn;
      } else {
        drawn += s.renderer->render() ? 1 : 0;
      }
    }
    EXPECT_TRUE(tween->isComplete() || !tween->isActive());
    EXPECT_EQ(drawn, 60);
    int differ = 0;
    for (int y = 0; y < 200; y += 2)
      for (int x = 0; x < 400; x += 2) differ += rgbOf(early, x, y) != rgbOf(late, x, y);
    EXPECT_GT(differ, 100);
    s.t.frames(2);
    s.renderer->render();
    EXPECT_FALSE(s.renderer->render());
  }
}

// The camera clears its viewport to its background colour (a transparent one, the default,
// shows nothing), shows its view squeezed into the viewport and nothing outside it; a sprite
// takes its renderer's colour times its material's.
TEST(TweenFrameTest, CamerasDrawTheirBackgroundAndViewportAndSpritesTheirMaterialColour) {
  Scene s;
  s.box->setVisible(false);
  auto image = s.renderer->capture();
  EXPECT_EQ(rgbOf(image, 20, 100), 0x000000u);
  EXPECT_EQ(rgbOf(image, 200, 100), 0xFFFFFFu);

  s.camera->setBackgroundColor({0, 0, 1, 1});
  s.sprite->setColor({1, 0.5f, 1, 1});
  s.sprite->material()->setColor({0.5f, 1, 1, 1});
  image = s.renderer->capture();
  EXPECT_EQ(rgbOf(image, 20, 100), 0x0000FFu);
  const auto tinted = rgbOf(image, 200, 100);
  EXPECT_NEAR(int(tinted >> 16), 128, 1);
  EXPECT_NEAR(int((tinted >> 8) & 255), 128, 1);
  EXPECT_EQ(tinted & 255, 255u);

  // The left half of the screen: a square viewport that shows 2 x 2 units, the square at
  // 50..150.
  s.camera->setRect({0, 0, 0.5f, 1});
  image = s.renderer->capture();
  EXPECT_EQ(rgbOf(image, 20, 100), 0x0000FFu);
  EXPECT_NE(rgbOf(image, 100, 100), 0x0000FFu);
  EXPECT_EQ(rgbOf(image, 170, 100), 0x0000FFu);
  EXPECT_EQ(rgbOf(image, 300, 100), 0x000000u);
  // Moved to the view's right edge, the square is cut there.
  s.square->transform().localPosition = {1, 0, 0};
  image = s.renderer->capture();
  EXPECT_NE(rgbOf(image, 190, 100), 0x0000FFu);
  EXPECT_EQ(rgbOf(image, 210, 100), 0x000000u);
}
