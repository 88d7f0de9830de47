// The whole hot update through the player's command line on the virtual clock: a fresh data
// directory installs the demo's 1.0.0 package, runs the hotfix and version checks against
// the devserver serving `shell-pack update` output, compares the manifests, downloads the
// changed files, commits 1.0.1 and starts the game; a second run finds the latest version.

#include <gtest/gtest.h>

#include <regex>

#include "shell/boot/VersionConfig.h"
#include "support/Paths.h"
#include "support/PlayerProcess.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

testsupport::ProcessResult pack(const std::vector<std::string>& args) {
  return testsupport::runProcess(testsupport::builtProgram("apps/pack/shell-pack").string(), args);
}

struct StopWith {
  testsupport::ChildProcess& child;
  ~StopWith() {
    child.signal(SIGINT);
    child.wait(20);
  }
};

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

TEST(PlayerHotUpdate, InstallsDownloadsCommitsAndStartsTheGameThenTheNextRunIsLatest) {
  testsupport::TempDir dir("player-hot-update");
  const fs::path package = dir / "package", server = dir / "server", data = dir / "data";
  const fs::path demo = testsupport::sourceDir() / "demo";
  auto packaged = pack({"package", demo.string(), package.string()});
  ASSERT_EQ(packaged.status, 0) << packaged.output;
  auto update = pack({"update", package.string(), (demo / "1.0.1").string(), server.string()});
  ASSERT_EQ(update.status, 0) << update.output;

  testsupport::ChildProcess devserver(testsupport::builtProgram("apps/devserver/shell-devserver").string(),
                                      {"--content", server.string(), "--port", "0"});
  StopWith stop{devserver};
  ASSERT_TRUE(devserver.waitForOutput("http: listening on", 1, 30)) << devserver.output();
  std::smatch m;
  const std::string printed = devserver.output();
  ASSERT_TRUE(std::regex_search(printed, m, std::regex("listening on (http://127\\.0\\.0\\.1:[0-9]+)")));
  // The package asks the devserver's usual port; this one picked a free port.
  std::string version = testsupport::readFile(package / "assets" / "version");
  replaceAll(version, "http://127.0.0.1:8701", m[1].str());
  testsupport::writeFile(package / "assets" / "version", version);

  const auto play = [&] {
    return testsupport::runPlayer({"--package", package.string(), "--data", data.string(), "--clock", "virtual",
                                   "--exit-after", "120", "--trace-ui", "--auto-confirm", "--exit-on-log",
                                   "[demo] start:"});
  };
  const auto run = play();
  ASSERT_EQ(run.status, 0) << run.output;
  const auto at = [&](const std::string& text) { return run.output.find(text); };
  const char* inOrder[] = {"ui Main/tips_controller page=1\n",
                           "[PatchScene] branch=need_hotfix_manifest_check",
                           "remote manifest load success",
                           "need download size is ",
                           "ui Main/tips_controller page=3\n",
                           "ui Main/tips_controller page=4\n",
                           "all file loaded.",
                           "version and manifest been updated",
                           "[PatchScene] OnStartGame begin",
                           "[PatchScene] abManager.Init callback",
                           "[demo] awake: version 1.0.1",  // the host wakes as the object becomes active
                           "[PatchScene] LoadObjects done, luaObj active",
                           "[demo] start:"};
  for (std::size_t i = 0; i < std::size(inOrder); ++i) {
    ASSERT_NE(at(inOrder[i]), std::string::npos) << inOrder[i] << "\n" << run.output;
    if (i > 0) {
      EXPECT_LT(at(inOrder[i - 1]), at(inOrder[i])) << inOrder[i];
    }
  }
  EXPECT_FALSE(testsupport::printed(run, "down load assets failed ~")) << run.output;
  EXPECT_FALSE(testsupport::printed(run, "OnStartGame ignored")) << run.output;

  // What the commit left: the server's manifest as sent, the new version, the changed files.
  EXPECT_EQ(testsupport::readFile(data / "manifest"), testsupport::readFile(server / "manifest"));
  const auto installed = shell::VersionConfig::Parse(testsupport::readFile(data / "version"));
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->version, "1.0.1");
  EXPECT_EQ(testsupport::readFile(data / "LuaPath/game/Boot.lua.txt"),
            testsupport::readFile(server / "files/LuaPath/game/Boot.lua.txt"));
  EXPECT_TRUE(fs::exists(data / "manifest_later"));  // the demo defers its docs and one bundle

  const auto again = play();
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_TRUE(testsupport::printed(again, "[PatchScene] branch=latest_version_direct_enter")) << again.output;
  EXPECT_FALSE(testsupport::printed(again, "remote manifestUrl is")) << again.output;
  EXPECT_FALSE(testsupport::printed(again, "ui Main/tips_controller page=1\n")) << again.output;
  EXPECT_TRUE(testsupport::printed(again, "[demo] awake: version 1.0.1")) << again.output;
}
