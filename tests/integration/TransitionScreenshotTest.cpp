// Screen transitions started by a game script, as the headless player's screenshots show them:
// the script starts a transition once it is running and swaps its screen (the boot screen
// goes) at the obscured callback; the pictures are taken at the covered moment and midway.
//
// With SHELL_TEST_SHOTS set to a folder, the screenshots are also copied there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/assets/Texture.h"
#include "shell/core/BuildSettings.h"
#include "shell/crypto/EncryptionCreator.h"
#include "support/BootFixture.h"
#include "support/PlayerProcess.h"

namespace fs = std::filesystem;
using testsupport::printed;
using testsupport::runPlayer;

namespace {

struct Rgb {
  int r, g, b;
};

Rgb at(const engine::Texture& t, int x, int y) {
  const auto* p = &t.pixels()[(static_cast<std::size_t>(y) * t.width() + x) * 4];
  return {p[0], p[1], p[2]};
}

bool near(Rgb a, Rgb b, int tolerance = 4) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string show(Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

// A package whose entry script runs `main` (Lua) once the game starts; the player runs it with
// --start-lua and takes the screenshots asked for.
class TransitionScreenshots : public ::testing::Test {
 protected:
  testsupport::ProcessResult play(const std::string& main, const std::vector<std::pair<double, std::string>>& shots,
                                  double seconds) {
    const fs::path package = dir / "package";
    fs::create_directories(package / "resources");
    fs::copy(boottest::sourceRoot() / "demo" / "resources", package / "resources", fs::copy_options::recursive);
    fs::copy_file(boottest::sourceRoot() / "demo" / "build-settings.json", package / "build-settings.json");
    const auto settings = shell::BuildSettings::ReadFile(package / "build-settings.json");
    EXPECT_TRUE(settings.ok());
    testsupport::ZipBuilder scripts;
    scripts.add("Main.lua.txt", shell::EncryptionCreator::GetEncryptBytes(main, settings.settings->scriptPassword));
    boottest::writePackage(package / "assets", "1.2.0", scripts);
    std::vector<std::string> args{"--package", package.string(), "--data", (dir / "data").string(), "--clock",
                                  "virtual", "--exit-after", std::to_string(seconds), "--start-lua", "--screen",
                                  "480x270", "--trace-ui", "--event", "2:back-down", "--event", "2.05:back-up"};
    for (const auto& [time, name] : shots) {
      args.push_back("--screenshot");
      args.push_back(std::to_string(time) + ":" + (dir / (name + ".png")).string());
    }
    return runPlayer(args);
  }

  std::shared_ptr<engine::Texture> shot(const std::string& name) {
    const fs::path file = dir / (name + ".png");
    if (const char* keep = std::getenv("SHELL_TEST_SHOTS")) {
      fs::create_directories(keep);
      std::error_code ec;
      fs::copy_file(file, fs::path(keep) / ("Lua-" + name + ".png"), fs::copy_options::overwrite_existing, ec);
    }
    const std::string bytes = testsupport::readFile(file);
    auto texture = engine::Texture::decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), name);
    EXPECT_TRUE(texture) << file;
    return std::move(texture).valueOr(nullptr);
  }

  testsupport::TempDir dir{"transition-shots"};
};

}  // namespace

// The script's transition starts when the back key is pressed at 2 s: its shader bundle cannot
// load (there is none), so it starts in that frame and begins in the next, at about 2.03 s.
const char* kScript = R"(
  local started = false
  function onInto() print("[t] into") end
  function onEscapeClick()
    if started then return end
    started = true
    SceneSwitcher.Instance:SetCallBacks(function() print("[t] covered"); self:DoLoginOver() end,
                                        function() print("[t] done") end)
    TRANSITION
  end
)";

std::string scriptWith(const std::string& transition) {
  std::string script = kScript;
  script.replace(script.find("TRANSITION"), 10, transition);
  return script;
}

// A fade of 0.5 s to its colour, held 1.5 s: midway the boot screen shows through half faded,
// covered it is the colour alone, and it ends on what the script left: nothing (black).
TEST_F(TransitionScreenshots, AFadeFromAScript) {
  auto run = play(scriptWith(R"(SceneSwitcher.Instance:DoFadeTransition("Shaders/Fade", 1.5, Color.New(0.2, 0.6, 1, 1)))"),
                  {{1.9, "fade-before"}, {2.28, "fade-midway"}, {3.3, "fade-covered"}, {4.8, "fade-end"}}, 5);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(printed(run, "info [t] covered\n") && printed(run, "info [t] done\n")) << run.output;
  auto before = shot("fade-before"), mid = shot("fade-midway"), covered = shot("fade-covered"), end = shot("fade-end");
  ASSERT_TRUE(before && mid && covered && end);
  const Rgb to{51, 153, 255};
  for (auto [x, y] : {std::pair{5, 5}, {240, 135}, {400, 60}, {100, 250}}) {
    const Rgb was = at(*before, x, y);
    const Rgb half{(was.r + to.r) / 2, (was.g + to.g) / 2, (was.b + to.b) / 2};
    EXPECT_TRUE(near(at(*mid, x, y), half, 24)) << x << "," << y << ": " << show(at(*mid, x, y)) << " for " << show(half);
    EXPECT_TRUE(near(at(*covered, x, y), to)) << show(at(*covered, x, y));
    EXPECT_TRUE(near(at(*end, x, y), {0, 0, 0})) << show(at(*end, x, y));
  }
}

// Wind covers at once with a still of the screen as it began: covered, the still of the boot
// screen shows although the script has already let it go; midway the wind has blown the left
// part away (black behind) and the right part still shows it.
TEST_F(TransitionScreenshots, WindFromAScriptBlowsAStillOfTheScreenAway) {
  auto run = play(scriptWith(R"(SceneSwitcher.Instance:DoWindTransition("Shaders/Wind", 3, 0.3))"),
                  {{1.9, "wind-before"}, {2.1, "wind-covered"}, {3.53, "wind-midway"}, {5.3, "wind-end"}}, 5.5);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(printed(run, "info [t] covered\n") && printed(run, "info [t] done\n")) << run.output;
  auto before = shot("wind-before"), covered = shot("wind-covered"), mid = shot("wind-midway"), end = shot("wind-end");
  ASSERT_TRUE(before && covered && mid && end);
  for (int y = 10; y < 270; y += 40) {
    EXPECT_TRUE(near(at(*covered, 240, y), at(*before, 240, y))) << y;
    EXPECT_TRUE(near(at(*mid, 20, y), {0, 0, 0})) << y << ": " << show(at(*mid, 20, y));
    EXPECT_TRUE(near(at(*mid, 460, y), at(*before, 460, y))) << y << ": " << show(at(*mid, 460, y));
    EXPECT_TRUE(near(at(*end, 460, y), {0, 0, 0})) << y;
  }
}

// An image mask without a mask texture and with a red background: midway the screen shows in a
// rectangle half its size, red all around it; covered, red everywhere.
TEST_F(TransitionScreenshots, AnImageMaskFromAScriptShowsRedAroundTheMask) {
  auto run = play(scriptWith(R"(SceneSwitcher.Instance:DoImageMaskTransition("Shaders/Mask", nil, Color.New(1, 0, 0, 1)))"),
                  {{1.9, "mask-before"}, {2.28, "mask-midway"}, {2.55, "mask-covered"}}, 3);
  ASSERT_EQ(run.status, 0) << run.output;
  auto before = shot("mask-before"), mid = shot("mask-midway"), covered = shot("mask-covered");
  ASSERT_TRUE(before && mid && covered);
  const Rgb red{255, 0, 0};
  for (auto [x, y] : {std::pair{3, 3}, {476, 266}, {60, 135}, {240, 30}}) {
    EXPECT_TRUE(near(at(*mid, x, y), red)) << x << "," << y << ": " << show(at(*mid, x, y));
    EXPECT_TRUE(near(at(*covered, x, y), red)) << x << "," << y;
  }
  EXPECT_TRUE(near(at(*mid, 240, 135), at(*before, 240, 135)));
  EXPECT_TRUE(near(at(*mid, 300, 160), at(*before, 300, 160)));
}
