// The renderer draws the engine's scene off screen; these read back real pixels.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/assets/Camera.h"
#include "engine/assets/RenderTexture.h"
#include "engine/assets/SpriteRenderer.h"
#include "engine/render/Canvas.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/Image.h"
#include "engine/render/Overlay.h"
#include "engine/render/Renderer.h"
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
    std::string error;
    canvas = render::Canvas::createOffscreen(400, 200, &error);
    EXPECT_TRUE(canvas) << error;
    renderer = std::make_unique<render::Renderer>(*canvas);
    if (!withUi) return;
    ui::Root::instance().setContentScaleFactor(200, 100);
    EXPECT_TRUE(ui::Packages::addPackageFromText(kPackage, "UI/Look"));
    auto* panel = t->createObject("UI")->addComponent<ui::Panel>();
    panel->setPackageName("Look");
    panel->setComponentName("Main");
    main = panel->createUI();
  }
  render::Image shot() { return renderer->capture(); }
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

TEST(RenderImageTest, PngRoundTripAndAFolderThatIsMissing) {
  render::Image image;
  image.width = 3;
  image.height = 2;
  for (int i = 0; i < 6; ++i) image.rgba.insert(image.rgba.end(), {std::uint8_t(i * 40), 7, 200, 255});
  auto png = render::encodePng(image);
  auto decoded = engine::Texture::decode(png, "shot");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 3);
  EXPECT_EQ(decoded->pixels(), image.rgba);
  testsupport::TempDir dir("png");
  std::string error;
  EXPECT_TRUE(render::writePng(image, (dir / "a.png").string(), &error)) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "a.png.part"));
  EXPECT_FALSE(render::writePng(image, (dir / "missing" / "a.png").string(), &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  EXPECT_FALSE(render::writePng(render::Image{}, (dir / "b.png").string(), &error));
}
