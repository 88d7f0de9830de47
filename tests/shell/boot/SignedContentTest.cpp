// Signed content against a loopback server, for a build that sets "contentPublicKey": the
// manifest is used only when its detached signature vouches for it as the version answered
// (missing, damaged, wrong, replayed and right signatures), a version answer older than the
// installed version is refused, and the content key also signs the hotfix chunk.

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "engine/lua/LuaEnv.h"
#include "shell/crypto/Base64.h"
#include "shell/crypto/EncryptionCreator.h"
#include "shell/crypto/Md5Util.h"
#include "shell/crypto/RSAHelper.h"
#include "shell/download/ManifestSignature.h"
#include "support/BootFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSettings.h"

namespace {

namespace fs = std::filesystem;
using boottest::Boot;
using shell::PatchScene;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedResponse;
using testsupport::TestEngine;
using testsupport::writeFile;

const std::string& contentPrivateKey() { return cryptotest::testKeys().client.privateKeyXml; }

nlohmann::json verifyingSettings() {
  auto settings = cryptotest::validSettingsJson();
  settings["contentPublicKey"] = cryptotest::testKeys().client.publicKeyXml;
  return settings;
}

nlohmann::json entry(const std::string& path, const std::string& content) {
  return {{"path", path}, {"size", content.size()}, {"md5", shell::Md5Util::Get(content)}, {"packToPackage", true}};
}

std::string remoteManifestText() {
  return nlohmann::json{{"assetsList", {entry("Lua/Main.lua", "main v2")}}}.dump();
}

std::string versionAnswer(const LoopbackHttpServer& server, const std::string& version,
                          const std::string& hexie = "-1.0.0") {
  return nlohmann::json{{"VersionId", version},
                        {"HexieVersion", hexie},
                        {"MinHotFixVersion", "1.0.0"},
                        {"ManifestUrl", server.url("/m")},
                        {"ResourceUrl", server.url("/files")}}
      .dump();
}

// Installed 1.0.5 with a local manifest; the server offers 1.0.7 with its manifest at /m.
struct Signed {
  explicit Signed(const nlohmann::json& json = verifyingSettings()) : settings(json) {
    boottest::writePackage(t.streaming(), "1.0.0", boottest::sampleScripts());
    writeFile(t.streaming() / "version", boottest::versionJsonAt("1.0.0", server.url("")));
    writeFile(t.persistent() / "version", boottest::versionJsonAt("1.0.5", server.url("")));
    t.settings().setInt("10000_1.0.0", 1);
    writeFile(t.persistent() / "manifest", localManifest);
    server.route("PUT", "/hotfix", ScriptedResponse(200, "{}", "application/json"));
    server.route("PUT", "/version", ScriptedResponse(200, versionAnswer(server, "1.0.7"), "application/json"));
    server.route("GET", "/m/manifest", ScriptedResponse(200, remoteManifest));
    server.route("GET", "/files/Lua/Main.lua", ScriptedResponse(200, "main v2"));
  }
  void start() { scene = boot.start(); }
  bool runUntilPage(int page) {
    return t.runUntilWall([&] { return boot.page() == page; });
  }
  int errorLines() const {
    int n = 0;
    for (const auto& line : t.logLines()) n += line.type == engine::LogType::Error;
    return n;
  }
  std::size_t requestsTo(const std::string& prefix) const {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.path.starts_with(prefix);
    return n;
  }

  const std::string localManifest = nlohmann::json{{"assetsList", {entry("Lua/Main.lua", "main v1")}}}.dump();
  const std::string remoteManifest = remoteManifestText();
  cryptotest::ScopedSettings settings;
  TestEngine t;
  Boot boot{t};
  LoopbackHttpServer server;
  PatchScene* scene = nullptr;
};

}  // namespace

TEST(SignedContent, AManifestIsUsedOnlyWhenItsSignatureVouchesForItAsTheVersionAnswered) {
  struct Case {
    std::string name;
    int status;  // of the signature's answer
    std::string signature;
    std::string error;  // after "the remote manifest is refused: "
  };
  const std::string manifest = remoteManifestText();
  const Case cases[] = {
      {"missing", 404, "not found", "its signature http://127.0.0.1:"},
      {"not a signature", 200, "<html>oops</html>", "its signature file is not a signature (manifest.sig"},
      {"another key", 200, shell::manifestsig::Sign(manifest, "1.0.7", cryptotest::testKeys().server.privateKeyXml),
       "its signature does not verify under \"contentPublicKey\""},
      {"another manifest", 200, shell::manifestsig::Sign(manifest + " ", "1.0.7", contentPrivateKey()),
       "its signature does not verify under \"contentPublicKey\""},
      {"an older version replayed", 200, shell::manifestsig::Sign(manifest, "1.0.6", contentPrivateKey()),
       "it is signed as version \"1.0.6\", but the version answer offers \"1.0.7\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Signed s;
    s.server.route("GET", "/m/manifest.sig", ScriptedResponse(c.status, c.signature));
    s.start();
    ASSERT_TRUE(s.runUntilPage(PatchScene::CHECK_MANIFEST_ERROR));
    EXPECT_EQ(s.t.countLogged("[PatchScene] the remote manifest is refused: " + c.error, engine::LogType::Error), 1);
    EXPECT_TRUE(s.t.logged(". Tip page 8, confirm checks again"));
    EXPECT_EQ(s.errorLines(), 1);
    EXPECT_FALSE(s.t.logged("remote manifest load success"));
    // Nothing stored, nothing fetched past the manifest: the installed version stands.
    EXPECT_EQ(s.requestsTo("/files/"), 0u);
    EXPECT_EQ(s.requestsTo("/m/manifest.sig"), 1u);
    EXPECT_EQ(testsupport::readFile(s.t.persistent() / "manifest"), s.localManifest);
    EXPECT_NE(testsupport::readFile(s.t.persistent() / "version").find("\"version\":\"1.0.5\""), std::string::npos);

    // Once the server signs it, the confirm fetches the signature again and the update goes on.
    s.server.route("GET", "/m/manifest.sig",
                   ScriptedResponse(200, shell::manifestsig::Sign(manifest, "1.0.7", contentPrivateKey())));
    s.boot.confirm();
    ASSERT_TRUE(s.runUntilPage(PatchScene::GET_VERSION));
    EXPECT_EQ(s.requestsTo("/m/manifest.sig"), 2u);
    s.boot.confirm();
    ASSERT_TRUE(s.t.runUntilWall([&] { return s.t.logged("[PatchScene] OnStartGame begin"); }));
    EXPECT_EQ(testsupport::readFile(s.t.persistent() / "Lua/Main.lua"), "main v2");
    EXPECT_EQ(testsupport::readFile(s.t.persistent() / "manifest"), manifest);
    EXPECT_NE(testsupport::readFile(s.t.persistent() / "version").find("\"version\":\"1.0.7\""), std::string::npos);
    EXPECT_EQ(s.errorLines(), 1);
  }
}

TEST(SignedContent, WithoutAKeyNoSignatureIsAskedFor) {
  Signed s(cryptotest::validSettingsJson());
  s.start();
  ASSERT_TRUE(s.runUntilPage(PatchScene::GET_VERSION));
  EXPECT_EQ(s.requestsTo("/m/manifest.sig"), 0u);
  EXPECT_TRUE(s.t.logged("remote manifest load success"));
}

TEST(SignedContent, AVersionAnswerOlderThanTheInstalledVersionIsRefusedWhenTheBuildVerifies) {
  struct Case {
    std::string name;
    bool key;
    std::string version, hexie;
    std::string outcome;  // the branch taken, or "" for the refusal
  };
  const Case cases[] = {
      {"older, verifying", true, "1.0.3", "-1.0.0", ""},
      {"older, not verifying", false, "1.0.3", "-1.0.0", "[PatchScene] branch=latest_version_direct_enter"},
      {"the same, verifying", true, "1.0.5", "-1.0.0", "[PatchScene] branch=latest_version_direct_enter"},
      // A build under review is newer than the live version it is answered with.
      {"the hexie version, verifying", true, "1.0.3", "1.0.5", "[PatchScene] branch=hexie_version_direct_enter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Signed s(c.key ? verifyingSettings() : cryptotest::validSettingsJson());
    s.server.route("PUT", "/version", ScriptedResponse(200, versionAnswer(s.server, c.version, c.hexie)));
    s.start();
    if (!c.outcome.empty()) {
      ASSERT_TRUE(s.t.runUntilWall([&] { return s.t.logged(c.outcome); }));
      EXPECT_EQ(s.errorLines(), 0);
      continue;
    }
    ASSERT_TRUE(s.runUntilPage(PatchScene::CHECK_VERSION_ERROR));
    EXPECT_EQ(s.t.countLogged("[PatchScene] the version answer is refused: it offers version 1.0.3, older than the "
                              "installed 1.0.5, and this build verifies its content (\"contentPublicKey\"). Tip page 6, "
                              "confirm checks again",
                              engine::LogType::Error),
              1);
    EXPECT_EQ(s.errorLines(), 1);
    EXPECT_FALSE(s.t.logged("[PatchScene] branch=latest_version_direct_enter"));
    EXPECT_FALSE(s.t.logged("OnStartGame begin"));
    // The retry asks again.
    s.server.route("PUT", "/version", ScriptedResponse(200, versionAnswer(s.server, "1.0.5")));
    s.boot.confirm();
    ASSERT_TRUE(s.t.runUntilWall([&] { return s.t.logged("[PatchScene] branch=latest_version_direct_enter"); }));
  }
}

TEST(SignedContent, TheContentKeySignsTheHotfixChunkWhenTheBuildHasNoHotfixKey) {
  const std::string chunk = shell::EncryptionCreator::GetEncryptBytes("signedRan = true", cryptotest::kTestPassword);
  const auto signatureBy = [&](const std::string& key) {
    return Pellory::RcxCrypto::Base64::ToBase64String(shell::RSAHelper::SignWithKey(chunk, key));
  };
  Signed s;
  s.server.route("PUT", "/hotfix",
                 ScriptedResponse(200, nlohmann::json{{"CSharpHotfix", chunk},
                                                      {"Signature", signatureBy(cryptotest::testKeys().server.privateKeyXml)}}
                                           .dump()));
  s.start();
  ASSERT_TRUE(s.runUntilPage(PatchScene::CHECK_VERSION_ERROR));
  EXPECT_EQ(s.t.countLogged("the hotfix chunk is not run: its \"Signature\" does not verify under \"contentPublicKey\"",
                            engine::LogType::Error),
            1);
  EXPECT_FALSE(s.t.logged("unsigned"));
  s.server.route("PUT", "/hotfix",
                 ScriptedResponse(200, nlohmann::json{{"CSharpHotfix", chunk}, {"Signature", signatureBy(contentPrivateKey())}}
                                           .dump()));
  s.boot.confirm();
  ASSERT_TRUE(s.t.runUntilWall([&] { return s.t.logged("c schap hotfix over"); }));
  EXPECT_TRUE(s.scene->luaEnv->getGlobal<bool>("signedRan"));
}
