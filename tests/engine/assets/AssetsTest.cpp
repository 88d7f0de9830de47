/*
 * Checks how assets are found by name and how sprites and cameras turn their settings into world
 * coordinates. Resource tests write files into a test package and load them back through static
 * calls, while the sprite and camera tests build scene objects and compare results with
 * hand-computed numbers. Those static calls take no engine argument, so each test creates its own
 * TestEngine first, and changing that engine's services changes what they find.
 */
#include <gtest/gtest.h>


#include "engine/assets/Camera.h"
#include "engine/assets/Font.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteRenderer.h"
#include "engine/assets/TextAsset.h"
#include "engine/storage/ArchiveReader.h"
#include "engine/assets/Texture.h"
#include "support/TestEngine.h"

namespace {

// A 3x2 RGBA PNG.
const std::vector<std::uint8_t> kPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x86, 0x19, 0x90, 0x39, 0x00, 0x9b, 0x7e, 0x0b,
    0xf5, 0x0f, 0x5f, 0x26, 0x22, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Copies the characters without a terminating zero, so "ttf" becomes three bytes.
std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST(ResourcesTest, TextureSizeComesFromTheImageFileAndMissingOrBadFilesGiveNull) {
  testsupport::TestEngine t;
  t.writeResource("Pics/dot.png", kPng);
  t.writeResource("Pics/broken.png", bytesOf("not a png"));

  // The name carries no extension; the lookup adds it and finds Pics/dot.png.
  auto texture = engine::Resources::loadTexture("Pics/dot");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 3);
  EXPECT_EQ(texture->height(), 2);
  // Four bytes per pixel, row by row without padding: 3 * 2 * 4 = 24.
  EXPECT_EQ(texture->pixels().size(), 3u * 2 * 4);
  EXPECT_EQ(texture->pixels()[0], 255);  // red

  // Three ways to get null: no such file, a name that leaves the resource root, and a file that
  // does not decode. The undecodable one must log an error, exactly once and with the full file
  // name.
  EXPECT_EQ(engine::Resources::loadTexture("Pics/none"), nullptr);
  EXPECT_EQ(engine::Resources::loadTexture("../outside"), nullptr);
  EXPECT_FALSE(t.logged("outside"));  // a refused name is just missing
  EXPECT_EQ(engine::Resources::loadTexture("Pics/broken"), nullptr);
  EXPECT_EQ(t.countLogged("Pics/broken.png is not a valid image", engine::LogType::Error), 1);
}

TEST(ResourcesTest, JpgIsTriedAfterPngAndTextAssetsAndFontsLoadByPathWithoutExtension) {
  testsupport::TestEngine t;
  t.writeResource("a.jpg", kPng);  // content decides the decoder, the extension only the lookup
  t.writeResource("notes.txt", bytesOf("hello"));
  t.writeResource("Fonts/Title.font.json", bytesOf(R"({"family": "Title Sans"})"));
  t.writeResource("Fonts/Body.ttf", bytesOf("ttf"));

  // There is no a.png, so the lookup goes on to a.jpg, whose bytes are really a PNG.
  ASSERT_TRUE(engine::Resources::loadTexture("a"));
  EXPECT_EQ(engine::Resources::loadText("notes")->text(), "hello");
  EXPECT_EQ(engine::Resources::load<engine::TextAsset>("missing"), nullptr);
  // A .font.json supplies the family name from its content, while a plain .ttf is represented by
  // its path inside the resources.
  EXPECT_EQ(engine::Resources::load<engine::Font>("Fonts/Title")->family(), "Title Sans");
  EXPECT_EQ(engine::Resources::load<engine::Font>("Fonts/Body")->file(), "Fonts/Body.ttf");
}

TEST(ResourcesTest, NoPackageServiceMeansEverythingIsMissing) {
  testsupport::TestEngine t;
  // Takes the package reader away, after which lookups must answer "missing" instead of failing on
  // the absent service.
  t->setService<engine::ArchiveReader>(nullptr);
  EXPECT_EQ(engine::Resources::loadTexture("a"), nullptr);
  EXPECT_FALSE(engine::Resources::exists("a.png"));
}

TEST(SpriteRendererTest, BoundsAreSpriteSizeOverPixelsPerUnitTimesLocalScaleAroundThePivot) {
  testsupport::TestEngine t;
  auto* object = t->createObject("pic");
  object->transform().localPosition = {1, 2, 0};
  object->transform().localScale = {2, 3, 1};
  auto* renderer = object->addComponent<engine::SpriteRenderer>();
  // Without a sprite the bounds have zero size.
  EXPECT_EQ(renderer->bounds().size(), (engine::Vec3{0, 0, 0}));

  auto texture = std::make_shared<engine::Texture>(320, 180);
  renderer->setSprite(engine::Sprite::create(texture, {0, 0, 320, 180}, {0.5f, 0.5f}, 100));
  auto b = renderer->bounds();
  // 320 / 100 * 2 = 6.4 wide and 180 / 100 * 3 = 5.4 high. With the pivot in the middle, the
  // centre is the object's own position.
  EXPECT_FLOAT_EQ(b.size().x, 6.4f);
  EXPECT_FLOAT_EQ(b.size().y, 5.4f);
  EXPECT_FLOAT_EQ(b.center.x, 1);
  EXPECT_FLOAT_EQ(b.center.y, 2);

  renderer->setSprite(engine::Sprite::create(texture, {0, 0, 320, 180}, {0, 0}, 100));
  EXPECT_FLOAT_EQ(renderer->bounds().min().x, 1);  // pivot at the bottom left corner
  EXPECT_FLOAT_EQ(renderer->bounds().min().y, 2);

  // Turned a quarter about its pivot and mirrored, the quad lies left of it and above it.
  object->transform().localEulerAngles = {0, 0, 90};
  object->transform().localScale = {-2, 3, 1};
  // From the pivot the scaled quad spans x -6.4..0 and y 0..5.4. A quarter turn maps (x, y) to
  // (-y, x), giving x -5.4..0 and y -6.4..0, then the position (1, 2) is added.
  b = renderer->bounds();
  EXPECT_NEAR(b.min().x, 1 - 5.4f, 1e-4f);
  EXPECT_NEAR(b.max().x, 1, 1e-4f);
  EXPECT_NEAR(b.min().y, 2 - 6.4f, 1e-4f);
  EXPECT_NEAR(b.max().y, 2, 1e-4f);
}

TEST(CameraTest, ViewportToWorldPointFollowsScreenAspectSizeAndPosition) {
  testsupport::TestEngine t;
  t->app().setScreenSize(1600, 1200);  // 4:3
  auto* object = t->createObject("camera");
  object->transform().localPosition = {1, -1, -10};
  auto* camera = object->addComponent<engine::Camera>();
  camera->setOrthographicSize(3.2f);

  auto corner = camera->viewportToWorldPoint({1, 1, 10});
  // The orthographic size is half the view's height, 3.2, and the aspect makes half the width 3.2
  // * 4 / 3. The viewport's z is a distance from the camera: -10 + 10 = 0.
  EXPECT_FLOAT_EQ(corner.x, 1 + 3.2f * 4 / 3);
  EXPECT_FLOAT_EQ(corner.y, -1 + 3.2f);
  EXPECT_FLOAT_EQ(corner.z, 0);
  auto origin = camera->viewportToWorldPoint({0, 0, 0});
  EXPECT_FLOAT_EQ(origin.x, 1 - 3.2f * 4 / 3);
  EXPECT_FLOAT_EQ(origin.y, -1 - 3.2f);

  camera->setOrthographic(false);
  camera->setFieldOfView(90);  // half height = distance
  // In perspective the half height grows with distance: tan(45 degrees) * 5 = 5 above the camera's
  // y of -1.
  EXPECT_NEAR(camera->viewportToWorldPoint({0.5f, 1, 5}).y, -1 + 5, 1e-4);
}

TEST(CameraTest, MainIsTheFirstActiveEnabledCamera) {
  testsupport::TestEngine t;
  EXPECT_EQ(engine::Camera::main(), nullptr);
  auto* hidden = t->createObject("a");
  hidden->addComponent<engine::Camera>();
  hidden->setActive(false);
  auto* off = t->createObject("b")->addComponent<engine::Camera>();
  off->setEnabled(false);
  auto* on = t->createObject("c")->addComponent<engine::Camera>();
  // The first camera sits on an inactive object and the second is itself disabled, so both are
  // passed over although they were created earlier.
  EXPECT_EQ(engine::Camera::main(), on);
}

}  // namespace
