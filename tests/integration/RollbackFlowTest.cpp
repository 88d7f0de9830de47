// The rollback as one flow through the tools' command lines: the demo's 1.0.0 package, a hot
// update to a 1.0.1 whose entry script raises, two failed starts, the third start restores
// 1.0.0 (the analytics sink hears of it), refuses the 1.0.1 the server still offers and plays
// 1.0.0; then the server offers a fixed 1.0.2, which is taken and confirmed.

#include <gtest/gtest.h>

#include <regex>

#include "shell/download/UpdateRollback.h"
#include "shell/records/VersionConfig.h"
#include "support/Paths.h"
#include "support/PlayerProcess.h"
#include "support/Process.h"
#include "support/Programs.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runPack;
using testsupport::StopWith;
using testsupport::printed;

std::string installedVersion(const fs::path& data) {
  const auto record = shell::VersionConfig::Parse(testsupport::readFile(data / "version"));
  return record ? record->version : "(none)";
}

}  // namespace

// How the entry script of the broken 1.0.1 fails: it raises in its chunk, or it never reports
// that it is up (and the process ends).
enum class Broken { Raises, NeverReports };

class RollbackFlow : public ::testing::TestWithParam<Broken> {};

INSTANTIATE_TEST_SUITE_P(Kinds, RollbackFlow, ::testing::Values(Broken::Raises, Broken::NeverReports),
                         [](const auto& info) { return info.param == Broken::Raises ? "Raises" : "NeverReports"; });

TEST_P(RollbackFlow, ABrokenUpdateFailsTwiceIsRolledBackAndAFixedOneIsTaken) {
  const bool raises = GetParam() == Broken::Raises;
  testsupport::TempDir dir("rollback-flow");
  const fs::path demo = dir / "demo", package = dir / "package", server = dir / "server", data = dir / "data";
  fs::copy(testsupport::sourceDir() / "demo", demo, fs::copy_options::recursive);
  // 1.0.2 is the demo's own 1.0.1 under a new number; 1.0.1 gets a broken entry script.
  fs::copy(demo / "1.0.1", demo / "1.0.2", fs::copy_options::recursive);
  std::string version102 = testsupport::readFile(demo / "1.0.2/version.json");
  version102 = std::regex_replace(version102, std::regex("\"version\":\"1\\.0\\.1\""), "\"version\":\"1.0.2\"");
  testsupport::writeFile(demo / "1.0.2/version.json", version102);
  testsupport::writeFile(demo / "1.0.1/scripts/Main.lua",
                         raises ? "error(\"the entry script of 1.0.1 is broken\")\n"
                                : "function awake() print(\"[broken] 1.0.1 never reports\") end\n");

  ASSERT_EQ(runPack({"package", demo.string(), package.string()}).status, 0);
  auto update = runPack({"update", package.string(), (demo / "1.0.1").string(), server.string()});
  ASSERT_EQ(update.status, 0) << update.output;
  testsupport::ChildProcess devserver(testsupport::builtProgram("apps/devserver/shell-devserver").string(),
                                      {"--content", server.string(), "--port", "0", "--game-port", "0", "--game-script",
                                       (demo / "game-server.json").string()});
  StopWith stop{devserver};
  ASSERT_TRUE(devserver.waitForOutput("game: listening on", 1, 30)) << devserver.output();
  std::smatch http, game;
  const std::string printedByServer = devserver.output();
  ASSERT_TRUE(
      std::regex_search(printedByServer, http, std::regex("http: listening on (http://127\\.0\\.0\\.1:[0-9]+)")));
  ASSERT_TRUE(std::regex_search(printedByServer, game, std::regex("game: listening on (127\\.0\\.0\\.1):([0-9]+)")));
  // The analytics sink is this devserver too.
  std::string settings = testsupport::readFile(demo / "build-settings.json");
  settings =
      std::regex_replace(settings, std::regex("http://127\\.0\\.0\\.1:8701/analytics"), http[1].str() + "/analytics");
  testsupport::writeFile(demo / "build-settings.json", settings);
  auto pointed = runPack({"package", demo.string(), package.string(), "--server", http[1].str(), "--game-server",
                       game[1].str() + ":" + game[2].str()});
  ASSERT_EQ(pointed.status, 0) << pointed.output;

  const auto play = [&](const std::string& exitAfter) {
    return testsupport::runPlayer({"--package", package.string(), "--data", data.string(), "--clock", "virtual",
                                   "--exit-after", exitAfter, "--auto-confirm"});
  };
  const fs::path kept = data / shell::rollback::KEPT_FOLDER;

  // First start: installed, updated to 1.0.1, and its entry script fails.
  auto first = play("30");
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_TRUE(printed(first, "version and manifest been updated")) << first.output;
  EXPECT_TRUE(printed(first, "[PatchScene] version 1.0.1 starts before it has reported that it is up (0 failed"))
      << first.output;
  EXPECT_EQ(printed(first, "[PatchScene] version 1.0.1 failed to start (1 in a row): "), raises) << first.output;
  EXPECT_EQ(installedVersion(data), "1.0.1");
  ASSERT_TRUE(fs::exists(kept / "files/LuaPath/Main.lua.txt"));
  const std::string main100 = testsupport::readFile(kept / "files/LuaPath/Main.lua.txt");

  // Second start: the latest version, failing again.
  auto second = play("30");
  EXPECT_TRUE(printed(second, "[PatchScene] branch=latest_version_direct_enter")) << second.output;
  if (raises) {
    EXPECT_TRUE(printed(second, "[PatchScene] version 1.0.1 failed to start (2 in a row): ")) << second.output;
    EXPECT_TRUE(printed(second, "[PatchScene] the next start rolls back to version 1.0.0")) << second.output;
  } else {
    EXPECT_TRUE(printed(second,
                        "[PatchScene] the last launch of version 1.0.1 ended before the game reported that it "
                        "is up (1 failed in a row)"))
        << second.output;
    EXPECT_TRUE(printed(second, "[broken] 1.0.1 never reports")) << second.output;
  }

  // Third start: 1.0.0 comes back before anything reads the version, the server's 1.0.1 is
  // refused with one warning, and 1.0.0 plays its whole session.
  auto third = play("600");
  ASSERT_EQ(third.status, 0) << third.output;
  EXPECT_EQ(printed(third,
                    "[PatchScene] the last launch of version 1.0.1 ended before the game reported that it is up "
                    "(2 failed in a row)"),
            !raises)
      << third.output;
  EXPECT_TRUE(
      printed(third, "[PatchScene] version 1.0.1 failed to start 2 times in a row: rolled back to version 1.0.0"))
      << third.output;
  const std::string refusal =
      "[PatchScene] version 1.0.1 was rolled back after failed launches; the installed version "
      "1.0.0 starts instead of downloading it again";
  ASSERT_TRUE(printed(third, refusal)) << third.output;
  EXPECT_EQ(third.output.find(refusal), third.output.rfind(refusal));
  EXPECT_FALSE(printed(third, "remote manifestUrl is")) << third.output;
  EXPECT_TRUE(printed(third, "[demo] awake: version 1.0.0")) << third.output;
  EXPECT_TRUE(printed(third, "[demo] session over")) << third.output;
  EXPECT_EQ(installedVersion(data), "1.0.0");
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_EQ(testsupport::readFile(data / "LuaPath/Main.lua.txt"), main100);
  EXPECT_TRUE(printed(third, "on send custom event update_rolled_back")) << third.output;
  ASSERT_TRUE(devserver.waitForOutput("analytics: update_rolled_back", 1, 10)) << devserver.output();

  // The server moves on to a fixed 1.0.2: taken as usual, and its report drops the kept files.
  fs::rename(server, dir / "server-1.0.1");
  auto fixed = runPack({"update", package.string(), (demo / "1.0.2").string(), server.string()});
  ASSERT_EQ(fixed.status, 0) << fixed.output;
  auto fourth = play("600");
  ASSERT_EQ(fourth.status, 0) << fourth.output;
  EXPECT_TRUE(printed(fourth, "version and manifest been updated")) << fourth.output;
  EXPECT_TRUE(printed(fourth, "[demo] awake: version 1.0.2")) << fourth.output;
  EXPECT_TRUE(printed(fourth, "[PatchScene] version 1.0.2 reported that it is up: the kept files are deleted"))
      << fourth.output;
  EXPECT_TRUE(printed(fourth, "[demo] session over")) << fourth.output;
  EXPECT_EQ(installedVersion(data), "1.0.2");
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_FALSE(fs::exists(data / shell::rollback::LAUNCH_RECORD));
}
