// The boot flow from a clean data directory through the install, the script hotfix check and
// the version check, in process on the virtual clock and through the player's command line.

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "engine/lua/LuaEnv.h"
#include "shell/crypto/EncryptionCreator.h"
#include "support/BootFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/Paths.h"
#include "support/PlayerProcess.h"
#include "support/TestSettings.h"

namespace fs = std::filesystem;
using boottest::Boot;
using shell::PatchScene;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedResponse;
using testsupport::TempDir;
using testsupport::TestEngine;
using testsupport::writeFile;

namespace {

// Only the CSharpHotfix field is encrypted, under kTestPassword, so a client can run the chunk
// only with settings that hold the same password. LuaHotfix travels as plain text, and the first
// test reads it back unchanged.
std::string hotfixAnswer(const std::string& source) {
  return nlohmann::json{{"CSharpHotfix", shell::EncryptionCreator::GetEncryptBytes(source, cryptotest::kTestPassword)},
                        {"LuaHotfix", "for the scripts"}}
      .dump();
}

}  // namespace

TEST(RemoteChecksFlow, FirstRunInstallsRunsTheHotfixAndChecksTheManifestThenALaterRunEntersAtOnce) {
  cryptotest::ScopedSettings settings;
  LoopbackHttpServer server;
  // The chunk counts its own runs in a Lua global, so a value of 1 shows that it ran exactly once
  // in that environment.
  server.route("PUT", "/hotfix", ScriptedResponse(200, hotfixAnswer("hotfixRuns = (hotfixRuns or 0) + 1")));
  server.route("PUT", "/version",
               ScriptedResponse(200, R"({"VersionId":"1.0.1","ManifestUrl":"http://m","ResourceUrl":"http://r"})"));
  TempDir data("remote-checks-data");
  // Each call makes a new engine and a new boot scene, while the data directory and the server
  // outlive both calls. What the second run knows of the first comes from those two.
  const auto run = [&](const std::function<void(TestEngine&, Boot&)>& check) {
    TestEngine t;
    t->app().setPaths({data.path().string(), t.streaming().string(), t.package().string()});
    Boot boot(t);
    boottest::writePackage(t.streaming(), "1.0.0", boottest::sampleScripts());
    // Written after writePackage, so the version file left in the package is the one whose URLs
    // lead to the loopback server.
    writeFile(t.streaming() / "version", boottest::versionJsonAt("1.0.0", server.url("")));
    // The settings start afresh with each engine, so the install mark has to be set again. The key
    // carries the package's 1.0.0, even when the data directory already holds 1.0.1.
    if (fs::exists(data / "version")) t.settings().setInt("10000_1.0.0", 1);
    boot.start();
    // A failed ASSERT leaves only this lambda: check is skipped, but the test goes on after the
    // call.
    ASSERT_TRUE(boot.runUntilLogged("[PatchScene] branch=", 60));
    check(t, boot);
  };
  run([&](TestEngine& t, Boot& boot) {
    EXPECT_TRUE(boot.traced("Main/tips_controller page=1"));
    EXPECT_TRUE(boot.traced("Main/tips_controller page=2"));
    EXPECT_EQ(boot.page(), PatchScene::CHECK_VERSION);
    EXPECT_EQ(boot.scene->luaEnv->getGlobal<int>("hotfixRuns"), 1);
    EXPECT_EQ(boot.scene->hotfixConfig->LuaHotfix, "for the scripts");
    EXPECT_EQ(boot.scene->hotfixCacheStr, "1.0.01.0.1");
    EXPECT_TRUE(t.logged("remote manifestUrl is http://m/manifest"));
    // One PUT to /hotfix and one to /version. The manifest address is on host "m", so it adds
    // nothing to this server's count.
    EXPECT_EQ(server.requestCount(), 2u);
  });
  // The server's version is installed now (as the hot update will leave it): straight in.
  writeFile(data / "version", boottest::versionJsonAt("1.0.1", server.url("")));
  run([&](TestEngine& t, Boot& boot) {
    EXPECT_FALSE(boot.traced("Main/tips_controller page=1"));
    EXPECT_TRUE(t.logged("[PatchScene] branch=latest_version_direct_enter"));
    EXPECT_TRUE(t.logged("[PatchScene] OnStartGame begin"));
    EXPECT_EQ(boot.scene->luaEnv->getGlobal<int>("hotfixRuns"), 1);  // a new scene, a new environment
    // The count runs on from the first run: 2 + 2 = 4, so both checks are asked again even when
    // the game is entered directly.
    EXPECT_EQ(server.requestCount(), 4u);
  });
}

TEST(PlayerRemoteChecks, AFailedHotfixCheckIsConfirmedAndTheRetryRunsTheChunkBeforeTheVersionCheck) {
  LoopbackHttpServer server;
  // Atomic because the server calls the handler while the test's own thread is blocked in
  // runPlayer.
  std::atomic<int> hotfixCalls{0};
  server.route("PUT", "/hotfix", [&](const testsupport::RecordedRequest&) {
    return ++hotfixCalls == 1 ? ScriptedResponse(503, "busy")
                              : ScriptedResponse(200, hotfixAnswer("print('hotfix chunk ran in the player')"));
  });
  // The same version as the package's, so the flow ends in the direct-enter branch with no update.
  server.route("PUT", "/version", ScriptedResponse(200, R"({"VersionId":"1.0.0"})"));
  TempDir dir("player-remote-checks");
  const fs::path package = dir / "package", data = dir / "data";
  // The recursive copy creates its target directory but not missing parents, so the path is made
  // first.
  fs::create_directories(package / "resources");
  fs::copy(boottest::sourceRoot() / "demo" / "resources", package / "resources", fs::copy_options::recursive);
  boottest::writePackage(package / "assets", "1.0.0", boottest::sampleScripts());
  writeFile(package / "assets" / "version", boottest::versionJsonAt("1.0.0", server.url("")));
  // The player is a separate process, which settings scoped to this one cannot reach, so it gets
  // them as a file.
  writeFile(dir / "settings.json", cryptotest::validSettingsJson().dump());

  const auto run = testsupport::runPlayer({"--package", package.string(), "--data", data.string(), "--settings",
                                           (dir / "settings.json").string(), "--clock", "virtual", "--exit-after",
                                           "60", "--trace-ui", "--auto-confirm", "--exit-on-log",
                                           "[PatchScene] OnStartGame begin"});
  EXPECT_EQ(run.status, 0) << run.output;
  const auto at = [&](const std::string& text) { return run.output.find(text); };
  // This loop must come before the order checks: find returns npos for a missing text, the largest
  // value, which would satisfy EXPECT_LT as its right-hand side.
  for (const char* line : {"error check hot fix error HTTP/1.1 503", "ui Main/tips_controller page=6\n",
                           "[player] auto-confirm on tip page 6", "info hotfix chunk ran in the player\n",
                           "warning [PatchScene] the hotfix chunk is unsigned", "info on load version from url",
                           "info [PatchScene] branch=latest_version_direct_enter\n"})
    EXPECT_NE(at(line), std::string::npos) << line << "\n" << run.output;
  EXPECT_LT(at("[player] auto-confirm on tip page 6"), at("hotfix chunk ran in the player"));
  EXPECT_LT(at("hotfix chunk ran in the player"), at("on load version from url"));
  // One refused call and one retry; a third would mean the check was repeated after it had
  // succeeded.
  EXPECT_EQ(hotfixCalls.load(), 2);
}

// A retry that fails at once shows tip page 6 again within the frame of the confirm; the
// player's auto-confirm must count it as shown anew and confirm again.
TEST(PlayerRemoteChecks, AVersionCheckThatFailsAgainRightAfterItsRetryIsConfirmedAgain) {
  LoopbackHttpServer server;
  std::atomic<int> versionCalls{0};
  server.route("PUT", "/hotfix", ScriptedResponse(200, R"({"CSharpHotfix":"","LuaHotfix":""})"));
  server.route("PUT", "/version", [&](const testsupport::RecordedRequest&) {
    return ++versionCalls <= 3 ? ScriptedResponse(503, "busy") : ScriptedResponse(200, R"({"VersionId":"1.0.0"})");
  });
  TempDir dir("player-version-retries");
  const fs::path package = dir / "package", data = dir / "data";
  fs::create_directories(package / "resources");
  fs::copy(boottest::sourceRoot() / "demo" / "resources", package / "resources", fs::copy_options::recursive);
  boottest::writePackage(package / "assets", "1.0.0", boottest::sampleScripts());
  writeFile(package / "assets" / "version", boottest::versionJsonAt("1.0.0", server.url("")));
  writeFile(dir / "settings.json", cryptotest::validSettingsJson().dump());

  const auto run = testsupport::runPlayer({"--package", package.string(), "--data", data.string(), "--settings",
                                           (dir / "settings.json").string(), "--clock", "virtual", "--exit-after",
                                           "60", "--auto-confirm", "--exit-on-log", "[PatchScene] OnStartGame begin"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(versionCalls.load(), 4);
  std::size_t confirms = 0;
  for (auto at = run.output.find("[player] auto-confirm on tip page 6"); at != std::string::npos;
       at = run.output.find("[player] auto-confirm on tip page 6", at + 1))
    ++confirms;
  EXPECT_EQ(confirms, 3u) << run.output;
}
