// The player's window on a virtual X server, on the demo package as ./dev run prepares it:
// screenshots of what the window shows are checked pixel by pixel.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>

#include "engine/assets/Texture.h"
#include "support/DemoPackage.h"
#include "support/Paths.h"
#include "support/PlayerProcess.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

namespace fs = std::filesystem;
using testsupport::ProcessResult;
using testsupport::runPlayer;
using Args = std::vector<std::string>;

namespace {

using Picture = std::shared_ptr<engine::Texture>;

Picture readPng(const fs::path& file) {
  const std::string bytes = testsupport::readFile(file);
  return bytes.empty() ? nullptr
                       : engine::Texture::decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), file.string())
                             .valueOr(nullptr);
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb at(const engine::Texture& p, int x, int y) {
  const auto* px = &p.pixels()[(static_cast<std::size_t>(y) * p.width() + x) * 4];
  return {px[0], px[1], px[2]};
}

int distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Bright pixels (the white tip text on its dark window) in a box.
int brightPixels(const engine::Texture& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (auto c = at(p, x, y); c.r > 170 && c.g > 170 && c.b > 170) ++n;
  return n;
}

// The boot screen's design is 1136 x 640, shown 1:1 on a screen of that size.
constexpr int kWidth = 1136, kHeight = 640;
// download_bar: x 168..968, y 560..584; its filled part is #4FD17A.
int barFilled(const engine::Texture& p) {
  int n = 0;
  for (int x = 168; x < 968; ++x)
    if (distance(at(p, x, 572), {0x4F, 0xD1, 0x7A}) < 40) ++n;
  return n;
}

// The demo's script archive with many small files more, so that its extraction spans frames.
void padScriptArchive(const fs::path& archive, int files) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), 0, &error);
  ASSERT_TRUE(zip) << archive;
  for (int i = 0; i < files; ++i) {
    zip_source_t* empty = zip_source_buffer(zip, nullptr, 0, 0);
    const std::string name = "padding/" + std::to_string(i / 500) + "/" + std::to_string(i) + ".txt";
    const zip_int64_t index = zip_file_add(zip, name.c_str(), empty, 0);
    ASSERT_GE(index, 0) << zip_strerror(zip);
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);  // no deflate work per entry
  }
  ASSERT_EQ(zip_close(zip), 0);
}

class PlayerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb.running()) GTEST_SKIP() << "no virtual X server: " << xvfb.reason();
    const auto prepared = testsupport::prepareDemoPackage(package);
    ASSERT_TRUE(prepared) << prepared.error();
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // The desktop libraries that SDL's video brings (D-Bus, the GL drivers) keep a little
    // memory to the end of the process; leaks of our own are found by the headless runs.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", ((asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
  }
  // A first run (a fresh data directory) with the boot screen in one language.
  ProcessResult run(const std::string& mode, const std::string& lang, double exitAfter, const Args& shots) {
    Args args{mode, "--package", package.string(), "--data", (dir / ("data" + std::to_string(runs++))).string(),
              "--clock", "virtual", "--screen", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--lang",
              lang, "--exit-after", std::to_string(exitAfter)};
    for (const auto& shot : shots) args.insert(args.end(), {"--screenshot", shot});
    return runPlayer(args);
  }
  std::string shot(double seconds, const std::string& name) { return std::to_string(seconds) + ":" + (dir / name).string(); }

  testsupport::XvfbServer xvfb;
  testsupport::TempDir dir{"player-window"};
  fs::path package = dir / "demo-package";
  int runs = 0;
};

}  // namespace

TEST_F(PlayerWindowTest, ShowsTheLoadingPictureTheGrowingBarAndTheTipTextInEnglishAndKorean) {
  padScriptArchive(package / "assets" / "LuaPath.zip", 30000);
  // English: the still page before the install starts, then a shot every three frames
  // while the script archive is extracted.
  Args shots{shot(0.3, "en.png")};
  constexpr int kSeries = 25;
  for (int i = 0; i < kSeries; ++i) shots.push_back(shot(0.4 + i * 0.05, "bar" + std::to_string(i) + ".png"));
  ProcessResult english = run("--window", "3", 1.7, shots);
  ASSERT_EQ(english.status, 0) << english.output;
  ASSERT_TRUE(testsupport::printed(english, "[player] window 1136x640")) << english.output;

  auto en = readPng(dir / "en.png");
  ASSERT_TRUE(en);
  ASSERT_EQ(en->width(), kWidth);
  ASSERT_EQ(en->height(), kHeight);

  // The loading picture covers the screen, centred: its corners are where the cover puts them.
  auto picture = readPng(testsupport::sourceDir() / "demo/resources/PreloadAssets/loading_img.png");
  ASSERT_TRUE(picture);
  const double scale = std::max(double(kWidth) / picture->width(), double(kHeight) / picture->height());
  for (auto [x, y] : {std::pair{30, 30}, {1100, 30}, {30, 620}, {1100, 620}, {568, 40}}) {
    const int px = int((x + 0.5 - kWidth / 2.0) / scale + picture->width() / 2.0);
    const int py = int((y + 0.5 - kHeight / 2.0) / scale + picture->height() / 2.0);
    EXPECT_LT(distance(at(*en, x, y), at(*picture, px, py)), 24) << "at " << x << ", " << y;
  }

  // The tip text is drawn in the message window (its title: x 308..828, y 220..380).
  const int englishInk = brightPixels(*en, 308, 220, 828, 380);
  EXPECT_GT(englishInk, 400);
  EXPECT_EQ(barFilled(*en), 0);

  // The bar grows while the page shows it; it never shrinks until the page moves on.
  std::vector<int> filled;
  for (int i = 0; i < kSeries; ++i) {
    auto frame = readPng(dir / ("bar" + std::to_string(i) + ".png"));
    ASSERT_TRUE(frame) << i;
    filled.push_back(barFilled(*frame));
  }
  bool partial = false;
  for (std::size_t i = 0; i < filled.size(); ++i) {
    if (filled[i] > 0 && filled[i] < 800) partial = true;
    if (i > 0 && filled[i] != 0) {
      EXPECT_GE(filled[i], filled[i - 1]) << "shot " << i;
    }
  }
  EXPECT_TRUE(partial) << ::testing::PrintToString(filled);
  EXPECT_LT(*std::min_element(filled.begin(), filled.end()), *std::max_element(filled.begin(), filled.end()));

  // Korean: the message in Hangul, drawn and not the English one.
  ProcessResult korean = run("--window", "6", 0.4, {shot(0.3, "kor.png")});
  ASSERT_EQ(korean.status, 0) << korean.output;
  auto kor = readPng(dir / "kor.png");
  ASSERT_TRUE(kor);
  EXPECT_GT(brightPixels(*kor, 308, 220, 828, 380), 400);
  int differing = 0;
  for (int y = 220; y < 380; ++y)
    for (int x = 308; x < 828; ++x)
      if (distance(at(*kor, x, y), at(*en, x, y)) > 150) ++differing;
  EXPECT_GT(differing, 300);

  // The same frame drawn off screen, headless, agrees with the window's.
  ProcessResult headless = run("--headless", "3", 0.4, {shot(0.3, "en-headless.png")});
  ASSERT_EQ(headless.status, 0) << headless.output;
  auto off = readPng(dir / "en-headless.png");
  ASSERT_TRUE(off);
  ASSERT_EQ(off->width(), kWidth);
  double total = 0;
  int far = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int d = distance(at(*en, x, y), at(*off, x, y));
      total += d;
      if (d > 48) ++far;
    }
  EXPECT_LT(total / (kWidth * kHeight * 3.0), 2.0);
  EXPECT_LT(far, kWidth * kHeight / 200);
}
