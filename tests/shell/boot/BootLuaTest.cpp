// The boot room's classes as scripts see them.

#include <gtest/gtest.h>

#include "engine/lua/LuaEnv.h"
#include "engine/lua/Publish.h"
#include "engine/lua/Registries.h"
#include "shell/boot/PatchScene.h"
#include "shell/boot/lua_boot.h"
#include "shell/records/GameHotfixConfig.h"
#include "shell/records/ManifestConfig.h"
#include "shell/records/lua_records.h"
#include "support/TestEngine.h"

namespace {

// Runs short scripts against the published boot and record classes and checks the values and error
// texts they give back. The environment is a member of the fixture, so each test starts with fresh
// globals. Objects enter a script through setGlobal, and results return as a list read by
// position.
class BootLuaTest : public ::testing::Test {
 protected:
  BootLuaTest() {
    engine::lua::Publisher lua(env);
    engine::lua::publishEngine(lua);  // the engine's kinds the room's classes derive from and take
    shell::publishRecords(lua);
    shell::publishBoot(lua);
  }
  std::string errorOf(const std::string& code) {
    try {
      env.doString(code, "t");
    } catch (const engine::lua::LuaError& e) {
      return e.message();
    }
    // Handed back when nothing was thrown, so a search for the expected error text fails instead
    // of passing unnoticed.
    return "<no error>";
  }
  engine::lua::LuaEnv env;
};

TEST_F(BootLuaTest, SDKSystemHasItsNineValuesAndAConversionFromNumbers) {
  auto r = env.doString(R"(
    return SDKSystem.CUSTOM, SDKSystem.YIJIE, SDKSystem.TENCENT, SDKSystem.OTHER, SDKSystem.QUICK,
           SDKSystem.GOOGLE, SDKSystem.QUANMING, SDKSystem.BTARD, SDKSystem.XIAO7,
           SDKSystem.FromNumber(4) == SDKSystem.QUICK, SDKSystem.GetName(8)
  )", "t");
  ASSERT_EQ(r.size(), 11u);
  // The script returns the names in the order of their numbers, 0 to 8. That makes 4 QUICK and 8
  // XIAO7, and 9 the first number to be refused.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(r[i].as<int>(), i);
  EXPECT_TRUE(r[9].as<bool>());
  EXPECT_EQ(r[10].as<std::string>(), "XIAO7");
  EXPECT_NE(errorOf("SDKSystem.FromNumber(9)").find("SDKSystem has no value 9"), std::string::npos);
}

TEST_F(BootLuaTest, RecordsShowTheFieldsOfTheirFieldTables) {
  // Script and test hold the same object: the script reads the text set here, and its own write to
  // CSharpHotfix is seen in C++ afterwards.
  auto hotfix = std::make_shared<shell::GameHotfixConfig>();
  hotfix->LuaHotfix = "from the server";
  env.setGlobal("hotfix", hotfix);
  auto r = env.doString(R"(
    hotfix.CSharpHotfix = 'chunk'
    local made = GameHotfixConfig()
    local a = ManifestConfig.New()
    a.path = 'AssetBundles/dep.all'; a.size = 10; a.md5 = 'abc'
    local b = ManifestConfig()
    b.path = 'AssetBundles/dep.all'; b.size = 99; b.md5 = 'abc'; b.packToPackage = true
    return hotfix.LuaHotfix, made.CSharpHotfix, a:Equals(b), a:GetHashCode() == b:GetHashCode(), b.packToPackage
  )", "t");
  EXPECT_EQ(hotfix->CSharpHotfix, "chunk");
  EXPECT_EQ(r.at(0).as<std::string>(), "from the server");
  EXPECT_EQ(r.at(1).as<std::string>(), "");
  // The two entries differ in size and packToPackage but share path and md5, so they are equal and
  // must have equal hash codes too.
  EXPECT_TRUE(r.at(2).as<bool>());
  EXPECT_TRUE(r.at(3).as<bool>());
  EXPECT_TRUE(r.at(4).as<bool>());

  // A list of entries, as the deferred files reach the scripts.
  std::vector<shell::ManifestConfig> later{{"a.ab", 1, "m1", false}, {"b.ab", 2, "m2", false}};
  env.setGlobal("later", later);
  // Result 1 is the sum of the sizes, 1 + 2 = 3, which shows that ipairs visits both entries and
  // that their fields can be read.
  EXPECT_EQ(env.doString("local n = 0 for _, e in ipairs(later) do n = n + e.size end return #later, n", "t").at(1).as<int>(), 3);
  EXPECT_NE(errorOf("return hotfix.Missing").find("GameHotfixConfig has no member 'Missing'"), std::string::npos);
}

TEST_F(BootLuaTest, TheBootSceneOffersLoadLocalABAndNothingElse) {
  testsupport::TestEngine t;
  auto* scene = t->createObject("PatchScene")->addComponent<shell::PatchScene>();
  env.setGlobal("scene", scene);
  auto r = env.doString("return scene:LoadLocalAB('missing.ab')", "t");
  // A failed load still returns one value, nil, and the log names the full path below the
  // streaming folder.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].isNil());
  EXPECT_TRUE(t.logged("加载 AssetBundle 失败: " + (t.streaming() / "missing.ab").string()));
  // A scene method that was not published is an unknown member to scripts, reported like a
  // misspelt name.
  EXPECT_NE(errorOf("return scene.OnCheckHotfix").find("PatchScene has no member 'OnCheckHotfix'"), std::string::npos);
}

}  // namespace
