// The player's --start-lua and --event: the scripts start right after the install, and input
// and application events reach them as the engine's own do.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "shell/core/BuildSettings.h"
#include "shell/crypto/EncryptionCreator.h"
#include "support/BootFixture.h"
#include "support/PlayerProcess.h"

namespace fs = std::filesystem;
using testsupport::printed;
using testsupport::runPlayer;

namespace {

// Each search restarts one character past the last hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t countOf(const std::string& text, const std::string& fragment) {
  std::size_t n = 0;
  for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(PlayerStartLua, TheEntryScriptRunsAfterTheInstallAndReceivesTheEvents) {
  testsupport::TempDir dir("start-lua");
  const fs::path package = dir / "package", data = dir / "data";
  fs::create_directories(package / "resources");
  fs::copy(boottest::sourceRoot() / "demo" / "resources", package / "resources", fs::copy_options::recursive);
  fs::copy_file(boottest::sourceRoot() / "demo" / "build-settings.json", package / "build-settings.json");
  const auto settings = shell::BuildSettings::ReadFile(package / "build-settings.json");
  ASSERT_TRUE(settings.ok());
  const auto encipher = [&](const std::string& source) {
    return shell::EncryptionCreator::GetEncryptBytes(source, settings.settings->scriptPassword);
  };
  testsupport::ZipBuilder scripts;
  scripts.add("Main.lua.txt", encipher(R"(
    local Say = require("game.Say")
    function awake() Say("awake " .. version .. " " .. platformId .. " " .. language .. " " .. tostring(isEditor)) end
    function start() Say("start") end
    function onInto() Say("onInto"); self:DoLoginOver() end
    function onEscapeClick() Say("escape") end
    function onPause() Say("pause") end
    function onContinue() Say("continue") end
  )"));
  scripts.add("game/Say.lua.txt", encipher("return function(what) print('[t] ' .. what) end"));
  boottest::writePackage(package / "assets", "1.2.0", scripts);

  auto run = runPlayer({"--package", package.string(), "--data", data.string(), "--clock", "virtual", "--exit-after",
                        "30", "--start-lua", "--trace-ui", "--event", "1.01:back-down", "--event", "1.06:back-up", "--event",
                        "1.5:pause", "--event", "1.6:resume", "--event", "1.2:confirm", "--event", "2:quit"});
  EXPECT_EQ(run.status, 0) << run.output;
  for (const char* line : {"info [t] awake 1.2.0 10000 3 false\n", "info [t] start\n", "info [t] onInto\n",
                           "info patch scene destoryed `\n", "info [t] pause\n", "info [t] continue\n",
                           "warning [player] event confirm: no confirm button is showing\n",
                           "info [player] event quit at 2."})
    EXPECT_TRUE(printed(run, line)) << line << "\n" << run.output;
  // Held from 1.01 s to 1.06 s of game time: the three frames that begin in between.
  EXPECT_EQ(countOf(run.output, "info [t] escape\n"), 3u) << run.output;
  EXPECT_LT(run.output.find("info [t] pause\n"), run.output.find("info [t] continue\n"));
  EXPECT_TRUE(printed(run, "[PatchScene] --start-lua: the network stages are skipped")) << run.output;
  EXPECT_FALSE(printed(run, "\nerror ")) << run.output;
  EXPECT_FALSE(printed(run, "\nexception ")) << run.output;
  // Nothing is checked on this road, and the boot screen does not say so.
  EXPECT_FALSE(printed(run, "Checking for updates")) << run.output;
  EXPECT_TRUE(printed(run, "ui Main/tips_window visible=false")) << run.output;
}

// A game script that never returns to the frame loop is named in one warning and runs on;
// SIGTERM (and Ctrl-C) still stops the player, with its usual end.
TEST(PlayerStartLua, AScriptThatNeverReturnsIsNamedAndASignalStillStopsThePlayer) {
  testsupport::TempDir dir("start-lua-spin");
  const fs::path package = dir / "package", data = dir / "data";
  fs::create_directories(package / "resources");
  fs::copy(boottest::sourceRoot() / "demo" / "resources", package / "resources", fs::copy_options::recursive);
  fs::copy_file(boottest::sourceRoot() / "demo" / "build-settings.json", package / "build-settings.json");
  const auto settings = shell::BuildSettings::ReadFile(package / "build-settings.json");
  ASSERT_TRUE(settings.ok());
  testsupport::ZipBuilder scripts;
  scripts.add("Main.lua.txt", shell::EncryptionCreator::GetEncryptBytes(R"(
    function awake() end
    local function spin()
      while true do end
    end
    function start() print('[t] spinning') spin() end
  )", settings.settings->scriptPassword));
  boottest::writePackage(package / "assets", "1.2.0", scripts);

  testsupport::ChildProcess player(testsupport::playerProgram().string(),
                                   {"--headless", "--package", package.string(), "--data", data.string(), "--start-lua"});
  ASSERT_TRUE(player.started());
  ASSERT_TRUE(player.waitForOutput("[t] spinning")) << player.output();
  ASSERT_TRUE(player.waitForOutput("warning [Lua] a script has run for 3 s without returning to the frame loop; "
                                   "it is at Main:4 (in function 'spin') and goes on running",
                                   1, 30))
      << player.output();
  player.signal(SIGTERM);
  // Without the watchdog the player spins until it is killed (-1).
  EXPECT_EQ(player.wait(30), 0) << player.output();
  const std::string& out = player.output();
  EXPECT_NE(out.find("Main:4: the script was stopped: the program is quitting"), std::string::npos) << out;
  EXPECT_NE(out.find("player stopped by interrupt"), std::string::npos) << out;
  EXPECT_EQ(countOf(out, "[Lua] a script has run for"), 1u) << out;
}
