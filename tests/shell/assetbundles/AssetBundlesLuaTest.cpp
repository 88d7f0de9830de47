// The bundle manager as scripts use it: a script reads the dependency file from bytes, loads
// a bundle built here with the content tool's code, reads its text asset through the record,
// holds and releases it, and sees it unloaded once nothing holds it.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "engine/assets/TextAsset.h"
#include "engine/lua/LuaEnv.h"
#include "engine/lua/Publish.h"
#include "engine/lua/Registries.h"
#include "shell/assetbundles/lua_assetbundles.h"
#include "support/BundleFixture.h"

namespace {

using namespace abtest;

// Opened in binary mode because the bytes go to the script unchanged: the binary form may hold any
// byte, and the text form must keep its line ends. A file that cannot be opened gives an empty
// string.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds one script environment per test, with the engine's and the bundle classes published into
// it. Globals set by one run call stay for the next, so a test can start a load in one chunk and
// read its result in another.
class AssetBundlesLuaTest : public ::testing::Test {
 protected:
  AssetBundlesLuaTest() {
    engine::lua::Publisher lua(env);
    engine::lua::publishEngine(lua);  // the engine's kinds the room's classes derive from and take
    shell::publishAssetBundles(lua);
  }
  // The values a chunk returns come back in order, the first at index 0; "t" is the chunk name.
  std::vector<engine::lua::LuaRef> run(const std::string& code) { return env.doString(code, "t"); }

  engine::lua::LuaEnv env;
};

TEST_F(AssetBundlesLuaTest, AScriptLoadsABundleReadsItsTextAndHoldsAndReleasesIt) {
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary dep.all" : "text dep.all");
    // Each round has a new manager but the same script environment, which is why the round ends by
    // clearing its globals.
    Manager f;
    auto built = buildBundles(f.work(), {{"UI/Common"}, {"UI/Hero", {"UI/Common"}}}, binary);
    for (const auto& a : built.archives) f.place(a, /*inCache=*/true);
    // A Lua string may contain zero bytes, so the binary file passes through as safely as the text
    // one.
    env.setGlobal("depBytes", readAll(built.dependencyFile));
    // Handlers are given both as wrapped delegates and as a plain function, since scripts use
    // both. missingCalled is needed because the failed load passes nil, which cannot be told from
    // a handler that never ran.
    run(R"(
      local ABSystem = Quenrix.ABSystem
      m = ABSystem.AssetBundleManager.Instance
      inited, progress = false, {}
      m:Init(depBytes, function() inited = true end)
      m.onProgress = ABSystem.LoadProgressHandler(function(p) progress[#progress + 1] = p.complete .. '/' .. p.total end)
      loader = m:Load('UI/Hero', 3, ABSystem.LoadAssetCompleteHandler(function(info) hero = info end))
      m:Load('UI/Nowhere', function(info) missing = info; missingCalled = true end)
    )");
    ASSERT_TRUE(f.t.runUntilWall([&] { return run("return hero ~= nil and missingCalled == true").at(0).as<bool>(); }));

    // The checks below read the results by position, so a value added here has to go at the end or
    // the indexes shift.
    auto r = run(R"(
      local reader = m.depInfoReader
      reader:Analyze()
      local data = reader:GetAssetBundleInfoByShortName('ui/hero')
      return inited, hero.mainObject.text, hero.bundleName, hero.data.debugName, #hero.deps,
             hero.deps[1].mainObject.text, m:GetBundleInfo('ui/hero') == hero, missing == nil,
             loader.bundleInfo == hero, loader.prority, hero.data.compositeType == Quenrix.ABSystem.AssetBundleExportType.Asset,
             data.dependList[1].debugName, m:GetAssetBundleFullName('ui/common'), m.isCurrentLoading, #progress
    )");
    EXPECT_TRUE(r.at(0).as<bool>());
    EXPECT_EQ(r.at(1).as<std::string>(), "UI/Hero");
    EXPECT_EQ(r.at(2).as<std::string>(), fileName("UI/Hero"));
    EXPECT_EQ(r.at(3).as<std::string>(), "UI/Hero");
    EXPECT_EQ(r.at(4).as<int>(), 1);
    EXPECT_EQ(r.at(5).as<std::string>(), "UI/Common");
    EXPECT_TRUE(r.at(6).as<bool>());
    EXPECT_TRUE(r.at(7).as<bool>());
    EXPECT_TRUE(r.at(8).as<bool>());
    EXPECT_EQ(r.at(9).as<int>(), 3);
    EXPECT_TRUE(r.at(10).as<bool>());
    EXPECT_EQ(r.at(11).as<std::string>(), "UI/Common");
    EXPECT_EQ(r.at(12).as<std::string>(), fileName("UI/Common"));
    EXPECT_FALSE(r.at(13).as<bool>());
    EXPECT_EQ(r.at(14).as<int>(), 3) << "three loaders finished: the missing one, the dependency, the bundle";

    // Holds: anonymous and by an owner; a sweep leaves a held bundle alone.
    auto holds = run(R"(
      hero:Retain()
      local counted = hero.refCount
      hero:Release()
      text = hero.mainObject
      hero:Retain(text)
      hero:Retain(text)
      local owners = #hero.references
      local okNil, nilError = pcall(hero.Retain, hero, nil)
      return counted, hero.refCount, owners, okNil, nilError, hero.references[1].name
    )");
    EXPECT_EQ(holds.at(0).as<int>(), 1);
    // Owner holds are kept in references and do not show in refCount: it is 0 here although text
    // holds the bundle.
    EXPECT_EQ(holds.at(1).as<int>(), 0);
    // Retaining twice with the same owner makes one entry, so the single Release further down is
    // enough to let go.
    EXPECT_EQ(holds.at(2).as<int>(), 1);
    EXPECT_FALSE(holds.at(3).as<bool>());
    EXPECT_NE(holds.at(4).as<std::string>().find("Please set the user!"), std::string::npos);
    EXPECT_EQ(holds.at(5).as<std::string>(), "main");

    // Moves past the five seconds of minimum life, so that from here on only the hold can keep the
    // bundle.
    f.t->time().time += 6;
    run("m:UnloadUnusedBundle(true)");
    EXPECT_TRUE(run("return m:GetBundleInfo('UI/Hero') == hero").at(0).as<bool>()) << "the owner holds it";

    // One forced call is expected to take both: with the owner gone UI/Hero is unloaded, and that
    // releases UI/Common for the following pass.
    run("hero:Release(text); m:UnloadUnusedBundle(true)");
    // The script still has the record in hero, so it can see what disposal leaves behind: no
    // bundle and no dependencies.
    auto gone = run("return m:GetBundleInfo('UI/Hero'), m:GetBundleInfo('UI/Common'), hero.bundle, #hero.deps, text.text");
    EXPECT_TRUE(gone.at(0).isNil());
    EXPECT_TRUE(gone.at(1).isNil()) << "its dependency went in the next pass";
    EXPECT_TRUE(gone.at(2).isNil());
    EXPECT_EQ(gone.at(3).as<int>(), 0);
    EXPECT_EQ(gone.at(4).as<std::string>(), "UI/Hero") << "objects taken from the archive stay usable";
    // The script's references are dropped and collected while this round's manager still exists;
    // otherwise records and the progress handler would live on into the next round.
    run("m:RemoveAll(); hero, text, loader, missing = nil, nil, nil, nil; m.onProgress = nil");
    env.fullGc();
  }
}

TEST_F(AssetBundlesLuaTest, DependencyBytesThatAreNoFileLeaveNoBundleKnown) {
  Manager f;
  // The raw string hands the \r\n to Lua, which turns it into the line end after the header. Init
  // takes nil in place of a callback.
  run(R"(
    m = Quenrix.ABSystem.AssetBundleManager.Instance
    m:Init('ABDT\r\nnot a record', nil)
    m:Load('UI/A', function(info) answered = true; got = info end)
  )");
  ASSERT_TRUE(f.t.runUntil([&] { return run("return answered == true").at(0).as<bool>(); }, 10));
  // got is nil both before and after the answer, so the wait above is on answered.
  EXPECT_TRUE(run("return got").at(0).isNil());
  EXPECT_TRUE(f.t.logged("[ABSystem] the dependency file is damaged"));
}

TEST_F(AssetBundlesLuaTest, TheManagerHasExactlyTheScriptsNames) {
  std::set<std::string> names;
  for (const auto& type : env.published())
    if (type.path == "Quenrix.ABSystem.AssetBundleManager")
      for (const auto& m : type.members) names.insert(m.name);
  // The sets must be equal, so publishing another member, or dropping one, fails here until the
  // list is changed along with it.
  EXPECT_EQ(names, (std::set<std::string>{"Instance", "Init", "Load", "AddLoading", "GetAssetBundleFullName",
                                          "GetAssetBundleInfoByAssetPath", "GetBundleInfo", "UnloadUnusedBundle",
                                          "RemoveBundle", "RemoveBundleNextFrame", "RemoveAll", "isCurrentLoading",
                                          "depInfoReader", "version", "NAME", "enableLog", "onProgress", "pathResolver"}));
  // Index 1 picks the second returned value, NAME. The class is reached once by its full path and
  // once by its short global name.
  EXPECT_EQ(run("Quenrix.ABSystem.AssetBundleManager.enableLog = false; return AssetBundleManager.version, "
                "AssetBundleManager.NAME")
                .at(1)
                .as<std::string>(),
            "AssetBundleManager");
  // The script's assignment has to arrive in the C++ static, not in a field of the Lua table.
  EXPECT_FALSE(Quenrix::ABSystem::AssetBundleManager::enableLog);
  // A static outlives the test, and other tests read the log, so it is switched on again.
  Quenrix::ABSystem::AssetBundleManager::enableLog = true;
}

}  // namespace
