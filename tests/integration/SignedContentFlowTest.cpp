// Signed content through the tools' command lines: shell-pack signs the demo's update to 1.0.1
// with a key of its own (`update --key`), the devserver serves the signature beside the
// manifest and the hotfix answer's signature as stored, and a player whose build settings carry
// the public half takes the update into the game; with the manifest changed on the server
// after signing, it refuses it on tip page 8 and keeps the installed version.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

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
using Json = nlohmann::json;

}  // namespace

TEST(SignedContentFlow, AVerifyingPlayerTakesTheSignedUpdateAndRefusesAManifestChangedAfterSigning) {
  testsupport::TempDir dir("signed-flow");
  const fs::path package = dir / "package", server = dir / "server";
  const fs::path demo = testsupport::sourceDir() / "demo";
  ASSERT_EQ(runPack({"keygen", (dir / "content").string()}).status, 0);
  ASSERT_EQ(runPack({"package", demo.string(), package.string()}).status, 0);
  auto update = runPack({"update", package.string(), (demo / "1.0.1").string(), server.string(), "--key",
                      (dir / "content.private.xml").string()});
  ASSERT_EQ(update.status, 0) << update.output;

  testsupport::ChildProcess devserver(testsupport::builtProgram("apps/devserver/shell-devserver").string(),
                                      {"--content", server.string(), "--port", "0"});
  StopWith stop{devserver};
  ASSERT_TRUE(devserver.waitForOutput("http: listening on", 1, 30)) << devserver.output();
  std::smatch http;
  const std::string printed = devserver.output();
  ASSERT_TRUE(std::regex_search(printed, http, std::regex("http: listening on (http://127\\.0\\.0\\.1:[0-9]+)")));
  ASSERT_EQ(runPack({"package", demo.string(), package.string(), "--server", http[1].str()}).status, 0);
  // The build that verifies: the demo's settings with the public half of the signing key.
  auto settings = Json::parse(testsupport::readFile(package / "build-settings.json"));
  settings["contentPublicKey"] = testsupport::readFile(dir / "content.public.xml");
  testsupport::writeFile(package / "build-settings.json", settings.dump());

  const auto play = [&](const fs::path& data, const std::string& until) {
    return testsupport::runPlayer({"--package", package.string(), "--data", data.string(), "--clock", "virtual",
                                   "--exit-after", "120", "--auto-confirm", "--exit-on-log", until});
  };
  const auto signedRun = play(dir / "data", "[PatchScene] LoadObjects done");
  ASSERT_EQ(signedRun.status, 0) << signedRun.output;
  EXPECT_TRUE(testsupport::printed(signedRun, "version and manifest been updated")) << signedRun.output;
  EXPECT_TRUE(testsupport::printed(signedRun, "[demo] awake: version 1.0.1")) << signedRun.output;
  EXPECT_TRUE(testsupport::printed(signedRun, "c schap hotfix over")) << signedRun.output;
  EXPECT_FALSE(testsupport::printed(signedRun, "unsigned")) << signedRun.output;
  EXPECT_FALSE(testsupport::printed(signedRun, "refused")) << signedRun.output;
  EXPECT_TRUE(devserver.waitForOutput("http: GET /manifest.sig -> 200", 1, 10)) << devserver.output();
  EXPECT_TRUE(devserver.waitForOutput("signed by the content)", 1, 10)) << devserver.output();

  // One byte more in the served manifest: refused before anything is downloaded.
  const std::string manifest = testsupport::readFile(server / "manifest");
  testsupport::writeFile(server / "manifest", manifest + " ");
  const fs::path tamperedData = dir / "tampered-data";
  const auto tampered = play(tamperedData, "[PatchScene] the remote manifest is refused");
  ASSERT_EQ(tampered.status, 0) << tampered.output;
  EXPECT_TRUE(testsupport::printed(tampered, "[PatchScene] the remote manifest is refused: its signature does not "
                                             "verify under \"contentPublicKey\". Tip page 8, confirm checks again"))
      << tampered.output;
  EXPECT_FALSE(testsupport::printed(tampered, "remote manifest load success")) << tampered.output;
  const auto installed = shell::VersionConfig::Parse(testsupport::readFile(tamperedData / "version"));
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->version, "1.0.0");
  EXPECT_NE(testsupport::readFile(tamperedData / "manifest"), manifest);
}
