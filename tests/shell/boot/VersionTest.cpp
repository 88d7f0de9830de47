// Dotted version comparison and the version records' JSON.

#include <gtest/gtest.h>

#include "shell/boot/PatchScene.h"
#include "shell/records/GameHotfixConfig.h"
#include "shell/records/VersionConfig.h"
#include "support/TestEngine.h"

using shell::PatchScene;
using shell::VersionConfig;
using shell::VersionConfigForServer;

TEST(CompareVersion, Table) {
  struct Case {
    const char* left;
    const char* right;
    int expected;
  };
  const Case cases[] = {
      {"1.2.0", "1.2.0", PatchScene::VERSION_EQUAL},   {" 1.2.0 ", "1.2.0", PatchScene::VERSION_EQUAL},
      {"1.10.0", "1.9.9", PatchScene::VERSION_BIGGER}, {"1.2", "1.2.1", PatchScene::VERSION_SMAILL},
      {"1.2.1", "1.2", PatchScene::VERSION_BIGGER},    {"1.2", "1.2.0", PatchScene::VERSION_SMAILL},
      {"1.2.0.0", "1.2.0", PatchScene::VERSION_SMAILL}, {"01.2", "1.2", PatchScene::VERSION_SMAILL},
      {"1..2", "1.0.2", PatchScene::VERSION_SMAILL},   {"2.0.0", "10.0.0", PatchScene::VERSION_SMAILL},
      {"1.0.0", "", PatchScene::VERSION_BIGGER},       {"", "1.0.0", PatchScene::VERSION_SMAILL},
  };
  testsupport::TestEngine t;
  for (const auto& c : cases)
    EXPECT_EQ(PatchScene::CompareVersion(c.left, c.right), c.expected) << '"' << c.left << "\" vs \"" << c.right << '"';
}

// The bad part becomes 0 and the comparison goes on: "1.x" is read as 1.0, which is below 1.1.
TEST(CompareVersion, APartThatIsNoNumberCountsAsZeroWithAWarning) {
  testsupport::TestEngine t;
  EXPECT_EQ(PatchScene::CompareVersion("1.x", "1.1"), PatchScene::VERSION_SMAILL);
  // All digits, but too large for a 32-bit integer, so it too falls back to 0. Clamping to the
  // largest value would have made the left side bigger.
  EXPECT_EQ(PatchScene::CompareVersion("1.99999999999", "1.1"), PatchScene::VERSION_SMAILL);
  EXPECT_EQ(t.countLogged("is not a decimal number", engine::LogType::Warning), 2);
}

TEST(VersionConfig, WritesEveryKeyInFileOrderAndReadsItBack) {
  VersionConfig c;
  c.channel = "ch";
  c.sdkSystem = shell::SDKSystem::QUICK;
  // The keys "language" and "Language" differ only in case and are separate fields, one a text and
  // the other an enum written as its number. Key lookup must therefore stay case-sensitive.
  c.language = "4";
  c.Language = shell::SDKLanguage::Russian;
  c.isRelease = false;
  const std::string json = c.ToJson();
  EXPECT_EQ(json,
            R"({"channel":"ch","platformId":"platformId","version":"0.0.0","versionUrl":"versionUrl","hotfixUrl":"hotUrl",)"
            R"("sdkSystem":4,"host":"host","port":"80","noticeUrl":"noticeUrl","isRelease":false,"language":"4","Language":4})");
  auto back = VersionConfig::Parse(json);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ToJson(), json);
}

TEST(VersionConfig, MissingKeysKeepDefaultsWrongTypesAreReportedAndBadTextIsRefused) {
  testsupport::TestEngine t;
  auto c = VersionConfig::Parse(R"({"version":"2.0.1","port":8080,"extra":1,"language":"3","Language":2})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->version, "2.0.1");
  EXPECT_EQ(c->port, "80");  // a number is not the text the field holds
  EXPECT_EQ(c->language, "3");
  EXPECT_EQ(c->Language, shell::SDKLanguage::TraditionalChinese);
  EXPECT_EQ(c->platformId, "platformId");
  EXPECT_TRUE(c->isRelease);
  EXPECT_EQ(t.countLogged("\"port\" is not a string", engine::LogType::Warning), 1);

  auto broken = VersionConfig::Parse("{not json", "P/version");
  EXPECT_FALSE(broken);
  EXPECT_NE(broken.error().find("P/version"), std::string::npos);
  EXPECT_FALSE(VersionConfig::Parse("[1,2]"));

  auto server = VersionConfigForServer::Parse(R"({"VersionId":"1.0.3","HasFullPackageUpdate":false})");
  ASSERT_TRUE(server);
  EXPECT_EQ(server->VersionId, "1.0.3");
  EXPECT_FALSE(server->HasFullPackageUpdate);
  EXPECT_EQ(server->HexieVersion, "-1.0.0");
  EXPECT_EQ(server->MinHotFixVersion, "0.0.0");
  EXPECT_EQ(server->ResourceUrl, "resourcePreUrl");
}

TEST(GameHotfixConfig, ReadsLenientlyAndWritesInFieldOrder) {
  testsupport::TestEngine t;
  auto empty = shell::GameHotfixConfig::Parse("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->CSharpHotfix, "");
  EXPECT_EQ(empty->LuaHotfix, "");
  // The keys arrive in the opposite order to the fields, and ToJson() below still writes
  // CSharpHotfix first.
  auto c = shell::GameHotfixConfig::Parse(R"({"LuaHotfix":"lua","CSharpHotfix":7,"other":1})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->LuaHotfix, "lua");
  EXPECT_EQ(t.countLogged("[GameHotfixConfig] hotfix check answer: \"CSharpHotfix\" is not a string", engine::LogType::Warning), 1);
  c->CSharpHotfix = "chunk";
  EXPECT_EQ(c->ToJson(), R"({"CSharpHotfix":"chunk","LuaHotfix":"lua"})");
  EXPECT_FALSE(shell::GameHotfixConfig::Parse("[]"));
}
