// The renderer draws the engine's scene off screen; these read back real pixels. With
// SHELL_TEST_SHOTS set to a folder, the pictures of named shots are also written there.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/assets/Camera.h"
#include "engine/assets/RenderTexture.h"
#include "engine/assets/SpriteRenderer.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/Canvas.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/Image.h"
#include "engine/render/Overlay.h"
#include "engine/render/Renderer.h"
#include "engine/lua/LuaEnv.h"
#include "engine/lua/Publish.h"
#include "engine/lua/Registries.h"
#include "engine/ui/Button.h"
#include "engine/ui/Loader.h"
#include "engine/ui/Packages.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Root.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Window.h"
#include "support/TestEngine.h"

namespace render = engine::render;
namespace ui = engine::ui;

namespace {

struct Rgb {
  int r, g, b;
};

Rgb rgb(const render::Image& image, int x, int y) {
  const auto v = image.at(x, y);
  return {int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255)};
}

::testing::AssertionResult near(const render::Image& image, int x, int y, Rgb want, int tolerance = 3) {
  const Rgb got = rgb(image, x, y);
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.r << "," << got.g << ","
                                       << got.b << ", expected " << want.r << "," << want.g << "," << want.b;
}

// Pixels in a box that differ from `background` by more than a little.
int ink(const render::Image& image, int x0, int y0, int x1, int y1, Rgb background) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb p = rgb(image, x, y);
      if (std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) > 60) ++n;
    }
  return n;
}

std::shared_ptr<engine::Texture> solid(int w, int h, std::vector<std::uint32_t> colours) {
  auto t = std::make_shared<engine::RenderTexture>(w, h, 0);
  std::vector<std::uint8_t> px;
  for (auto c : colours)
    for (int shift : {24, 16, 8, 0}) px.push_back(static_cast<std::uint8_t>(c >> shift));
  EXPECT_TRUE(t->write(std::move(px)));
  return t;
}

const char* kPackage = R"({
  "name": "Look",
  "components": {
    "Main": {
      "width": 200, "height": 100, "background": "#204080",
      "children": [
        {"kind": "progress", "name": "bar", "x": 10, "y": 80, "width": 100, "height": 10, "value": 25,
         "background": "#000000", "barColor": "#FF0000"},
        {"kind": "button", "name": "ok", "x": 120, "y": 60, "width": 60, "height": 30, "background": "#00C800"},
        {"kind": "text", "name": "label", "x": 10, "y": 5, "width": 180, "height": 30, "text": "Hello",
         "size": 20, "color": "#FFFFFF"},
        {"kind": "loader", "name": "picture", "x": 150, "y": 5, "width": 40, "height": 40}
      ]
    }
  }
})";

// A 400 x 200 frame showing a 200 x 100 design at twice its size.
struct Stage {
  testsupport::TestEngine t;
  std::unique_ptr<render::Canvas> canvas;
  std::unique_ptr<render::Renderer> renderer;
  ui::Container* main = nullptr;

  explicit Stage(bool withUi = true) {
    t->app().setScreenSize(400, 200);
    auto made = render::Canvas::createOffscreen(400, 200);
    EXPECT_TRUE(made) << made.error();
    canvas = std::move(made).valueOr(nullptr);
    renderer = std::make_unique<render::Renderer>(*canvas);
    if (!withUi) return;
    ui::Root::instance().setContentScaleFactor(200, 100);
    EXPECT_TRUE(ui::Packages::addPackageFromText(kPackage, "UI/Look"));
    auto* panel = t->createObject("UI")->addComponent<ui::Panel>();
    panel->setPackageName("Look");
    panel->setComponentName("Main");
    main = panel->createUI();
  }
  render::Image shot(const std::string& name = {}) {
    auto image = renderer->capture();
    if (const char* folder = std::getenv("SHELL_TEST_SHOTS"); folder && !name.empty()) {
      std::filesystem::create_directories(folder);
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      (void)render::writePng(image,
                             (std::filesystem::path(folder) / (std::string(info->name()) + "-" + name + ".png")).string());
    }
    return image;
  }
  template <class T>
  T* child(const char* name) {
    return main->childAs<T>(name);
  }
};

}  // namespace

TEST(RenderUiTest, ElementsAreDrawnWithTheirLookAtTheContentScale) {
  Stage s;
  ASSERT_TRUE(s.main);
  auto image = s.shot();
  ASSERT_EQ(image.width, 400);
  EXPECT_TRUE(near(image, 4, 196, {0x20, 0x40, 0x80}));  // the component's background
  // The bar spans x 20..220, y 160..180 in pixels; a quarter of it is filled.
  EXPECT_TRUE(near(image, 25, 170, {255, 0, 0}));
  EXPECT_TRUE(near(image, 65, 170, {255, 0, 0}));
  EXPECT_TRUE(near(image, 75, 170, {0, 0, 0}));
  EXPECT_TRUE(near(image, 300, 150, {0, 200, 0}));  // the button
  EXPECT_GT(ink(image, 20, 10, 380, 70, {0x20, 0x40, 0x80}), 200);  // "Hello" in white

  s.child<ui::ProgressBar>("bar")->setValue(75);
  s.child<ui::Button>("ok")->setPressed(true);
  image = s.shot();
  EXPECT_TRUE(near(image, 160, 170, {255, 0, 0}));
  EXPECT_TRUE(near(image, 300, 150, {0, 140, 0}));  // pressed: darker

  // A window shows above the panel.
  auto window = std::make_shared<ui::Window>("popup");
  window->setPosition(100, 50);
  window->setSize(100, 50);
  window->setBackground(engine::Color{1, 1, 0, 1});
  window->show();
  image = s.shot();
  EXPECT_TRUE(near(image, 300, 150, {255, 255, 0}));
  EXPECT_TRUE(near(image, 25, 170, {255, 0, 0}));
}

TEST(RenderUiTest, LoadersShowTexturesAndRenderTexturesOnceWritten) {
  Stage s;
  auto* loader = s.child<ui::Loader>("picture");
  // Left half red, right half blue; the loader spans x 300..380, y 10..90.
  loader->setTexture(solid(2, 1, {0xFF0000FF, 0x0000FFFF}));
  auto image = s.shot();
  EXPECT_TRUE(near(image, 305, 50, {255, 0, 0}));
  EXPECT_TRUE(near(image, 375, 50, {0, 0, 255}));

  // A render texture nothing has drawn into shows nothing; its contents show once written,
  // and again when they change.
  auto target = std::make_shared<engine::RenderTexture>(1, 1, 0);
  loader->setTexture(std::static_pointer_cast<engine::Texture>(target));
  image = s.shot();
  EXPECT_TRUE(near(image, 340, 50, {0x20, 0x40, 0x80}));
  ASSERT_TRUE(target->write({0, 255, 0, 255}));
  EXPECT_TRUE(near(s.shot(), 340, 50, {0, 255, 0}));
  ASSERT_TRUE(target->write({255, 255, 255, 255}));
  EXPECT_TRUE(near(s.shot(), 340, 50, {255, 255, 255}));
  EXPECT_FALSE(target->write({1, 2, 3}));  // not 1 x 1 x 4 bytes
}

TEST(RenderSceneTest, SpritesAreDrawnThroughTheCameraFartherFirst) {
  Stage s(false);
  auto* eye = s.t->createObject("Camera");
  eye->transform().localPosition = {0, 0, -10};
  eye->addComponent<engine::Camera>()->setOrthographicSize(1);  // 2 units high, 4 wide
  // A 2 x 2 picture of 2 x 2 units at the origin: x 100..300 of the 400 pixels.
  auto* far = s.t->createObject("Far");
  far->transform().localPosition = {0, 0, 5};
  auto* picture = far->addComponent<engine::SpriteRenderer>();
  picture->setSprite(engine::Sprite::create(solid(2, 2, {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF}),
                                            {0, 0, 2, 2}, {0.5f, 0.5f}, 1.0f));
  auto image = s.shot();
  EXPECT_TRUE(near(image, 110, 10, {255, 0, 0}));
  EXPECT_TRUE(near(image, 290, 10, {0, 255, 0}));
  EXPECT_TRUE(near(image, 110, 190, {0, 0, 255}));
  EXPECT_TRUE(near(image, 290, 190, {255, 255, 255}));
  EXPECT_TRUE(near(image, 50, 100, {0, 0, 0}));  // outside: the cleared frame

  // A nearer sprite, tinted, covers the farther one whatever the scene order.
  auto* nearer = s.t->createObject("Near");
  nearer->transform().localPosition = {0.5f, 0, 0};
  auto* dot = nearer->addComponent<engine::SpriteRenderer>();
  dot->setSprite(engine::Sprite::create(solid(1, 1, {0xFFFFFFFF}), {0, 0, 1, 1}, {0.5f, 0.5f}, 1.0f));
  dot->setColor({0, 1, 1, 1});
  image = s.shot();
  EXPECT_TRUE(near(image, 250, 100, {0, 255, 255}));  // x 0..1 units: pixels 200..300
  // Disabled renderers and sprites behind the camera are not drawn.
  dot->setEnabled(false);
  far->transform().localPosition = {0, 0, -20};
  image = s.shot();
  EXPECT_TRUE(near(image, 250, 100, {0, 0, 0}));
  EXPECT_TRUE(near(image, 150, 100, {0, 0, 0}));
}

namespace {

// An orthographic camera 2 units high and 4 wide over the 400 x 200 frame (100 pixels a unit,
// the origin at pixel 200, 100), and a 2 x 2 unit sprite of four colours at the origin:
// red top left, green top right, blue bottom left, white bottom right.
struct SpriteStage : Stage {
  engine::Camera* camera = nullptr;
  engine::SceneObject* object = nullptr;
  engine::SpriteRenderer* sprite = nullptr;

  SpriteStage() : Stage(false) {
    auto* eye = t->createObject("Camera");
    eye->transform().localPosition = {0, 0, -10};
    camera = eye->addComponent<engine::Camera>();
    camera->setOrthographicSize(1);
    object = t->createObject("Quad");
    sprite = object->addComponent<engine::SpriteRenderer>();
    sprite->setSprite(engine::Sprite::create(quadrants(), {0, 0, 32, 32}, {0.5f, 0.5f}, 16.0f));
  }
  static std::shared_ptr<engine::Texture> quadrants() {
    std::vector<std::uint32_t> px;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        px.push_back(y < 16 ? (x < 16 ? 0xFF0000FF : 0x00FF00FF) : (x < 16 ? 0x0000FFFF : 0xFFFFFFFF));
    return solid(32, 32, px);
  }
  // The colours near the four corners of the sprite's unturned box, clockwise from top left.
  std::vector<Rgb> corners(const render::Image& image) const {
    return {rgb(image, 110, 10), rgb(image, 290, 10), rgb(image, 290, 190), rgb(image, 110, 190)};
  }
};

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

::testing::AssertionResult sameColours(const std::vector<Rgb>& got, const std::vector<Rgb>& want) {
  for (std::size_t i = 0; i < want.size(); ++i)
    if (std::abs(got[i].r - want[i].r) > 3 || std::abs(got[i].g - want[i].g) > 3 || std::abs(got[i].b - want[i].b) > 3)
      return ::testing::AssertionFailure() << "sample " << i << " is " << got[i].r << "," << got[i].g << ","
                                           << got[i].b << ", expected " << want[i].r << "," << want[i].g << ","
                                           << want[i].b;
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(RenderSceneTest, SpritesTurnAboutTheirPivotWithTheirParents) {
  SpriteStage s;
  // A quarter turn about the view axis is counter-clockwise on screen.
  s.object->transform().localEulerAngles = {0, 0, 90};
  EXPECT_TRUE(sameColours(s.corners(s.shot("quarter")), {kGreen, kWhite, kBlue, kRed}));

  // The parent's turn composes with the child's; the child stays where its position says.
  auto* parent = s.t->createObject("Parent");
  parent->transform().localPosition = {-0.5f, 0, 0};
  parent->transform().localEulerAngles = {0, 0, 45};
  s.object->setParent(parent);
  s.object->transform().localPosition = {0.5f, 0, 0};
  s.object->transform().localEulerAngles = {0, 0, 45};
  EXPECT_TRUE(sameColours(s.corners(s.shot("composed")), {kGreen, kWhite, kBlue, kRed}));
  s.object->transform().localEulerAngles = {0, 0, 135};  // a half turn in all
  EXPECT_TRUE(sameColours(s.corners(s.shot("half")), {kWhite, kBlue, kRed, kGreen}));

  // About the pivot: with the pivot at its bottom left, a quarter turn swings the sprite
  // from x 0..2 to x -2..0 units (pixels 200..400 to 0..200).
  s.object->setParent(nullptr);
  s.object->transform().localPosition = {};
  s.sprite->setSprite(engine::Sprite::create(solid(1, 1, {0xFFFFFFFF}), {0, 0, 1, 1}, {0, 0}, 1.0f));
  s.object->transform().localEulerAngles = {0, 0, 0};
  auto image = s.shot();
  EXPECT_TRUE(near(image, 250, 50, kWhite));
  EXPECT_TRUE(near(image, 150, 50, kBlack));
  s.object->transform().localEulerAngles = {0, 0, 90};
  image = s.shot("pivot");
  EXPECT_TRUE(near(image, 250, 50, kBlack));
  EXPECT_TRUE(near(image, 150, 50, kWhite));
  EXPECT_TRUE(near(image, 150, 150, kBlack));
}

TEST(RenderSceneTest, TiltedSpritesAreForeshortened) {
  SpriteStage s;
  // Tilted 60 degrees about y, an orthographic camera shows it half as wide: x 150..250.
  s.object->transform().localEulerAngles = {0, 60, 0};
  auto image = s.shot("tilted");
  EXPECT_TRUE(near(image, 140, 100, kBlack));
  EXPECT_TRUE(near(image, 160, 10, kRed));
  EXPECT_TRUE(near(image, 240, 190, kWhite));
  EXPECT_TRUE(near(image, 260, 100, kBlack));
  // Through a perspective camera the side turned away is shorter than the side turned near.
  s.camera->setOrthographic(false);
  s.camera->setFieldOfView(20);
  s.object->transform().localEulerAngles = {0, 50, 0};  // the left side goes back
  image = s.shot("perspective");
  auto column = [&](int x) { return ink(image, x, 0, x + 1, 200, kBlack); };
  int left = 0, right = 399;
  while (left < 399 && column(left) == 0) ++left;
  while (right > 0 && column(right) == 0) --right;
  ASSERT_LT(left + 20, right);
  EXPECT_LT(column(left + 3) + 10, column(right - 3));
  EXPECT_TRUE(near(image, left + 5, 100 - column(left + 5) / 2 + 2, kRed, 40));
}

TEST(RenderSceneTest, NegativeScalesMirrorSprites) {
  struct Case {
    engine::Vec3 scale;
    std::vector<Rgb> corners;
  };
  const Case cases[] = {
      {{-1, 1, 1}, {kGreen, kRed, kBlue, kWhite}},
      {{1, -1, 1}, {kBlue, kWhite, kGreen, kRed}},
      {{-1, -1, 1}, {kWhite, kBlue, kRed, kGreen}},
  };
  SpriteStage s;
  for (const auto& c : cases) {
    s.object->transform().localScale = c.scale;
    EXPECT_TRUE(sameColours(s.corners(s.shot("mirror")), c.corners)) << c.scale.x << " " << c.scale.y;
  }
  // Mirrored and turned: the mirror is the sprite's own, turned with it.
  s.object->transform().localScale = {-1, 1, 1};
  s.object->transform().localEulerAngles = {0, 0, 90};
  EXPECT_TRUE(sameColours(s.corners(s.shot()), {kRed, kBlue, kWhite, kGreen}));
}

TEST(RenderSceneTest, TheMaterialsTextureOffsetAndTilingShiftAndRepeatTheSprite) {
  // Four stripes, red, green, blue, white: across (left to right) or down (top to bottom).
  struct Case {
    bool across;
    engine::Vec2 tiling, offset;
    std::vector<Rgb> quarters;  // the middles of the sprite's four quarters, left to right or top to bottom
  };
  const Case cases[] = {
      {true, {1, 1}, {0, 0}, {kRed, kGreen, kBlue, kWhite}},
      {true, {1, 1}, {0.25f, 0}, {kGreen, kBlue, kWhite, kRed}},  // shifted left, wrapping round
      {true, {1, 1}, {-3.75f, 0}, {kGreen, kBlue, kWhite, kRed}},
      {true, {0.5f, 1}, {0, 0}, {kRed, kRed, kGreen, kGreen}},
      {true, {-1, 1}, {0, 0}, {kWhite, kBlue, kGreen, kRed}},  // a negative tiling mirrors
      {false, {1, 1}, {0, 0.25f}, {kWhite, kRed, kGreen, kBlue}},  // shifted down
      {false, {1, 1}, {0, 0}, {kRed, kGreen, kBlue, kWhite}},
  };
  SpriteStage s;
  auto material = std::make_shared<engine::Material>();
  s.sprite->setMaterial(material);
  for (const auto& c : cases) {
    const std::vector<std::uint32_t> stripes{0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF};
    auto texture = c.across ? solid(8, 1, {stripes[0], stripes[0], stripes[1], stripes[1], stripes[2], stripes[2],
                                           stripes[3], stripes[3]})
                            : solid(1, 8, {stripes[0], stripes[0], stripes[1], stripes[1], stripes[2], stripes[2],
                                           stripes[3], stripes[3]});
    // 2 units along the stripes' run, a quarter unit across.
    s.sprite->setSprite(engine::Sprite::create(texture, {0, 0, float(texture->width()), float(texture->height())},
                                               {0.5f, 0.5f}, 4.0f));
    material->setTextureScale(engine::Material::kMainTexture, c.tiling);
    material->setTextureOffset(engine::Material::kMainTexture, c.offset);
    const auto image = s.shot("tiled");
    std::vector<Rgb> got;
    for (int i = 0; i < 4; ++i)
      got.push_back(c.across ? rgb(image, 125 + 50 * i, 100) : rgb(image, 200, 25 + 50 * i));
    EXPECT_TRUE(sameColours(got, c.quarters)) << c.tiling.x << "," << c.tiling.y << " + " << c.offset.x << ","
                                              << c.offset.y;
  }
  // Tiled four times, the texture repeats with seams where the tiles meet.
  std::vector<std::uint32_t> halves;  // 8 x 4 texels, red on the left, blue on the right
  for (int i = 0; i < 32; ++i) halves.push_back(i % 8 < 4 ? 0xFF0000FF : 0x0000FFFF);
  s.sprite->setSprite(engine::Sprite::create(solid(8, 4, halves), {0, 0, 8, 4}, {0.5f, 0.5f}, 4.0f));
  material->setTextureScale(engine::Material::kMainTexture, {4, 1});
  material->setTextureOffset(engine::Material::kMainTexture, {0, 0});
  const auto image = s.shot("repeat");
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(near(image, 100 + 25 * i + 12, 100, i % 2 ? kBlue : kRed)) << i;
  // Tiling beyond sense is drawn as the nearest sensible one and leaves the rest of the frame alone.
  material->setTextureScale(engine::Material::kMainTexture, {1e9f, std::nanf("")});
  EXPECT_TRUE(near(s.shot(), 50, 100, kBlack));
}

TEST(RenderSceneTest, ARotationAndAnOffsetSetByAScriptChangeTheFrame) {
  SpriteStage s;
  engine::lua::LuaEnv env;
  {
    engine::lua::Publisher lua(env);
    engine::lua::publishEngine(lua);
  }
  env.setGlobal("quad", s.object);
  env.doString("quad.eulerAngles = Vec3.New(0, 0, 90)", "turn");
  EXPECT_TRUE(sameColours(s.corners(s.shot("lua-turn")), {kGreen, kWhite, kBlue, kRed}));
  env.doString(R"(
    quad.eulerAngles = Vec3.zero
    local m = Material.New()
    m.mainTextureOffset = Vec2.New(0.5, 0)
    quad:GetComponent('SpriteRenderer').material = m
  )", "offset");
  EXPECT_TRUE(sameColours(s.corners(s.shot("lua-offset")), {kGreen, kRed, kBlue, kWhite}));
}

TEST(RenderSceneTest, TurnedSpritesAreCutToTheViewport) {
  SpriteStage s;
  s.camera->setRect({0, 0, 0.5f, 1});  // the left half: 2 units wide, 2 high
  s.object->transform().localEulerAngles = {0, 0, 45};
  s.object->transform().localScale = {1.5f, 1.5f, 1};
  const auto image = s.shot("cut");
  EXPECT_GT(ink(image, 0, 0, 200, 200, kBlack), 10000);
  EXPECT_EQ(ink(image, 200, 0, 400, 200, kBlack), 0);
}

TEST(RenderUiTest, TextsAreCutToTheirBox) {
  Stage s;
  // The label spans y 10..70 in pixels; four lines of 40 pixels would reach far below it.
  s.child<ui::TextField>("label")->setText("Hello\nWorld\nAgain\nMore");
  const auto image = s.shot("text");
  EXPECT_GT(ink(image, 20, 10, 280, 70, {0x20, 0x40, 0x80}), 200);
  EXPECT_EQ(ink(image, 20, 72, 230, 150, {0x20, 0x40, 0x80}), 0);
}

TEST(RenderSceneTest, AFarPlaneVideoShowsBehindItsCamerasSprites) {
  SpriteStage s;
  s.camera->setRect({0, 0, 0.5f, 1});  // the left half of the frame
  s.object->transform().localPosition = {-0.5f, 0, 0};
  s.object->transform().localScale = {0.5f, 0.5f, 1};  // x -1..0 of the viewport's -1..1: pixels 0..100
  auto* video = s.t->createObject("Video")->addComponent<engine::VideoPlayer>();
  auto frame = std::make_shared<engine::RenderTexture>(2, 1, 0);
  video->setTargetTexture(frame);
  video->setTargetCamera(s.camera);
  video->setRenderMode(engine::VideoPlayer::RenderMode::CameraFarPlane);
  // Nothing written yet: nothing shows.
  EXPECT_TRUE(near(s.shot(), 150, 100, kBlack));
  ASSERT_TRUE(frame->write({0, 255, 0, 255, 255, 255, 0, 255}));  // green | yellow
  auto image = s.shot("video");
  EXPECT_TRUE(near(image, 10, 20, kGreen));  // over the viewport, stretched
  EXPECT_TRUE(near(image, 190, 100, {255, 255, 0}));
  EXPECT_TRUE(near(image, 25, 60, kRed));     // the sprite in front
  EXPECT_TRUE(near(image, 300, 100, kBlack));  // outside the viewport
  // Another camera's video, a player in the other mode, or a disabled one shows nothing.
  video->setRenderMode(engine::VideoPlayer::RenderMode::RenderTexture);
  EXPECT_TRUE(near(s.shot(), 10, 20, kBlack));
  video->setRenderMode(engine::VideoPlayer::RenderMode::CameraFarPlane);
  video->setEnabled(false);
  EXPECT_TRUE(near(s.shot(), 10, 20, kBlack));
  video->setEnabled(true);
  video->setTargetCamera(nullptr);
  EXPECT_TRUE(near(s.shot(), 10, 20, kBlack));
}

TEST(RenderFrameTest, AnUnchangedFrameIsNotDrawnAgain) {
  Stage s;
  EXPECT_TRUE(s.renderer->render());
  EXPECT_FALSE(s.renderer->render());
  s.child<ui::TextField>("label")->setText("Changed");
  EXPECT_TRUE(s.renderer->render());
  EXPECT_FALSE(s.renderer->render());
  s.renderer->invalidate();  // exposed
  EXPECT_TRUE(s.renderer->render());
  EXPECT_EQ(s.renderer->framesDrawn(), 3u);
  // Cached texts are dropped once unused for long enough.
  s.child<ui::TextField>("label")->setText("");
  for (std::uint64_t i = 0; i <= render::Canvas::KeepFrames; ++i) s.renderer->render(true);
  EXPECT_EQ(s.canvas->cachedTexts(), 0u);
}

namespace {
struct Curtain : render::OverlayPass {
  bool fail = false;
  void paint(render::DrawList& frame) override {
    if (fail) throw std::runtime_error("broken curtain");
    frame.fill({0, 0, float(frame.width()), float(frame.height())}, {0, 0, 0, 0.5f});
  }
};
}  // namespace

TEST(RenderFrameTest, OverlayPassesDrawAboveEverythingAndABrokenOneIsRemoved) {
  Stage s;
  auto curtain = std::make_shared<Curtain>();
  auto added = [&] { return std::ranges::count(render::Overlays::passes(), curtain); };
  render::Overlays::add(curtain);
  render::Overlays::add(curtain);
  EXPECT_EQ(added(), 1);
  auto image = s.shot();
  EXPECT_TRUE(near(image, 4, 196, {0x10, 0x20, 0x40}, 4));  // the background at half brightness
  curtain->fail = true;
  image = s.shot();
  EXPECT_TRUE(near(image, 4, 196, {0x20, 0x40, 0x80}));
  EXPECT_EQ(added(), 0);
  EXPECT_EQ(s.t.countLogged("broken curtain", engine::LogType::Error), 1);
}

TEST(RenderTextTest, EveryLanguageBranchFindsItsGlyphs) {
  Stage s(false);
  auto& fonts = s.canvas->fonts();
  ASSERT_FALSE(fonts.latinFile().empty()) << "install fonts-dejavu-core";
  ASSERT_FALSE(fonts.cjkFile().empty()) << "install fonts-noto-cjk";
  struct Case {
    const char* language;
    const char* text;
  };
  for (const Case& c : {Case{"en", "Confirm"}, Case{"rus", "Подтвердить"}, Case{"vn", "Xác nhận đầu"},
                        Case{"kor", "확인"}, Case{"tc", "確定"}, Case{"主干", "确定"}}) {
    const auto& chain = fonts.chain("zihuncuizhukaishu", c.language, 24);
    ASSERT_FALSE(chain.empty());
    for (char32_t ch : render::TextRenderer::decodeUtf8(c.text))
      EXPECT_TRUE(TTF_GlyphIsProvided32(render::FontLibrary::faceFor(chain, ch), ch))
          << c.language << " U+" << std::hex << std::uint32_t(ch);
  }
  // A font shipped in the built-in resources comes first; the fallbacks follow it.
  const std::string mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  ASSERT_TRUE(std::filesystem::exists(mono)) << "install fonts-dejavu-core";
  s.t.writeResource("Fonts/Fancy.ttf", testsupport::readFile(mono));
  const auto& shipped = fonts.chain("Fonts/Fancy", "kor", 24);
  ASSERT_EQ(shipped.size(), 3u);
  EXPECT_STREQ(TTF_FontFaceFamilyName(shipped.front()), "DejaVu Sans Mono");
  EXPECT_EQ(render::FontLibrary::faceFor(shipped, U'확'), shipped.back());
  EXPECT_STREQ(render::FontLibrary::cjkVariant("kor"), "KR");
  EXPECT_STREQ(render::FontLibrary::cjkVariant("tc"), "TC");
  EXPECT_STREQ(render::FontLibrary::cjkVariant("主干"), "SC");
}

TEST(RenderTextTest, LinesBreakAtSpacesBetweenChineseCharactersAndInsideOverlongWords) {
  Stage s(false);
  render::TextRenderer text(s.canvas->fonts());
  render::TextStyle style;
  style.size = 20;
  auto lines = [&](const char* utf8, int width) { return text.render(utf8, style, width).lines; };
  const int oneLine = text.render("Installing files", style, 0).width;
  EXPECT_EQ(lines("Installing files", 0), 1);
  EXPECT_EQ(lines("Installing files", oneLine + 2), 1);
  EXPECT_EQ(lines("Installing files", oneLine - 10), 2);
  EXPECT_EQ(lines("one\ntwo\n\nfour", 0), 4);
  const int han = text.render("首", style, 0).width;
  EXPECT_EQ(lines("首次執行正在安裝遊戲檔案請稍候", 4 * han + 1), 4);  // fifteen characters, four a line
  EXPECT_GE(lines("Supercalifragilisticexpialidocious", 60), 3);
  // Malformed bytes read as replacement characters; nothing breaks.
  EXPECT_EQ(render::TextRenderer::decodeUtf8("a\xff\xc3"), U"a\uFFFD\uFFFD");
  EXPECT_EQ(render::TextRenderer::decodeUtf8("\xed\xa0\x80"), U"\uFFFD\uFFFD\uFFFD");  // a surrogate
  const auto block = text.render("Trailing spaces   ", style, 0);
  EXPECT_EQ(block.width, text.render("Trailing spaces", style, 0).width);
  // The whole block is wrapWidth wide when wrapping.
  EXPECT_EQ(text.render("Hi", style, 300).width, 300);
}

TEST(RenderTextTest, ATextThatShrinksToFitIsMadeSmallerDownToHalfItsSize) {
  Stage s(false);
  render::TextRenderer text(s.canvas->fonts());
  render::TextStyle style;
  style.size = 40;
  style.wrap = false;
  const auto full = text.render("Подтвердить", style, 0);
  style.shrinkToFit = true;
  // A button's title: one line, narrower than its box once fitted.
  const auto fitted = text.renderFitted("Подтвердить", style, 0, full.width * 3 / 4, 100);
  EXPECT_LE(fitted.width, full.width * 3 / 4 * 9 / 10);
  EXPECT_GT(fitted.width, full.width / 2);
  // Never below half its size: what still does not fit is left to the clip.
  const auto least = text.renderFitted("Подтвердить", style, 0, full.width / 10, 100);
  EXPECT_GE(least.width, full.width / 2 - 4);
  EXPECT_LT(least.width, full.width * 2 / 3);
  // Fitting already: unchanged.
  EXPECT_EQ(text.renderFitted("Подтвердить", style, 0, full.width * 10 / 9 + 1, 100).width, full.width);
  // A wrapped field one line high: smaller until the text is one line again.
  style.wrap = true;
  const int width = full.width * 4 / 5;
  EXPECT_EQ(text.render("Подтвердить", style, width).lines, 2);
  const auto oneLine = text.renderFitted("Подтвердить", style, width, width, full.height);
  EXPECT_EQ(oneLine.lines, 1);
  EXPECT_LE(oneLine.height, full.height);
}

TEST(RenderImageTest, PngRoundTripAndAFolderThatIsMissing) {
  render::Image image;
  image.width = 3;
  image.height = 2;
  for (int i = 0; i < 6; ++i) image.rgba.insert(image.rgba.end(), {std::uint8_t(i * 40), 7, 200, 255});
  auto png = render::encodePng(image);
  auto decoded = engine::Texture::decode(png, "shot").valueOr(nullptr);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 3);
  EXPECT_EQ(decoded->pixels(), image.rgba);
  testsupport::TempDir dir("png");
  const auto written = render::writePng(image, (dir / "a.png").string());
  EXPECT_TRUE(written) << written.error();
  EXPECT_FALSE(std::filesystem::exists(dir / "a.png.part"));
  const auto missing = render::writePng(image, (dir / "missing" / "a.png").string());
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error().find("cannot create"), std::string::npos) << missing.error();
  EXPECT_FALSE(render::writePng(render::Image{}, (dir / "b.png").string()));
}
