// The bundle manager as the boot flow starts it: the boot scene's first frame makes it and
// resets it; at game start Init reads "dep.all" from the package when the cache has none
// (and copies it into the cache), and from the cache on the next start; bundles load
// either way.

#include <gtest/gtest.h>

#include "engine/assets/TextAsset.h"
#include "shell/assetbundles/AssetBundleManager.h"
#include "support/BootFixture.h"
#include "support/BundleFixture.h"

namespace fs = std::filesystem;
using Quenrix::ABSystem::AssetBundleInfo;
using Quenrix::ABSystem::AssetBundleManager;

TEST(BundleInit, FirstRunReadsThePackagesDependencyFileAndTheNextRunTheCachedCopy) {
  testsupport::TempDir data("bundle-data");
  testsupport::TempDir work("bundle-build");
  auto built = abtest::buildBundles(work.path(), {{"UI/Common"}, {"UI/Login", {"UI/Common"}}});

  auto run = [&](bool packageHasDepFile) {
    testsupport::TestEngine t;
    t->app().setPaths({data.path().string(), t.streaming().string(), t.package().string()});
    boottest::Boot boot(t);
    boottest::writePackage(t.streaming(), "1.0.0", boottest::sampleScripts());
    for (const auto& archive : built.archives)
      fs::copy_file(archive, t.streaming() / "AssetBundles" / archive.filename(), fs::copy_options::overwrite_existing);
    if (packageHasDepFile)
      fs::copy_file(built.dependencyFile, t.streaming() / "AssetBundles" / "dep.all", fs::copy_options::overwrite_existing);
    else
      fs::remove(t.streaming() / "AssetBundles" / "dep.all");

    // Installed before: the boot goes straight to its checks, and the cache holds no "dep.all".
    testsupport::writeFile(data.path() / "version", boottest::versionJson("1.0.0"));
    t.settings().setInt("10000_1.0.0", 1);
    auto* scene = boot.start();
    ASSERT_TRUE(boot.runUntilLogged("local files check over ~"));
    ASSERT_NE(scene->abManager, nullptr);
    EXPECT_EQ(scene->abManager, AssetBundleManager::Instance());

    // What the game start does once the hot update is over.
    bool initialised = false;
    scene->abManager->Init([&] { initialised = true; });
    ASSERT_TRUE(t.runUntilWall([&] { return initialised; }));
    EXPECT_FALSE(t.logged("not exist!"));
    ASSERT_TRUE(scene->abManager->depInfoReader());
    EXPECT_EQ(scene->abManager->depInfoReader()->infoMap.size(), 2u);

    std::shared_ptr<AssetBundleInfo> login;
    scene->abManager->Load("UI/Login", [&](const auto& info) { login = info; });
    ASSERT_TRUE(t.runUntilWall([&] { return login != nullptr; }));
    EXPECT_EQ(std::dynamic_pointer_cast<engine::TextAsset>(login->mainObject())->text(), "UI/Login");
    EXPECT_EQ(login->deps->size(), 1u);
  };

  run(/*packageHasDepFile=*/true);
  const auto cached = data.path() / "AssetBundles" / "dep.all";
  ASSERT_TRUE(fs::exists(cached));
  EXPECT_EQ(testsupport::readFile(cached), testsupport::readFile(built.dependencyFile));
  // The package no longer holds it: the second start must not need it.
  run(/*packageHasDepFile=*/false);
}

TEST(BundleInit, StartLuaGivesTheBundleManagerItsDependencyDataBeforeTheScriptsStart) {
  testsupport::TempDir work("bundle-build");
  auto built = abtest::buildBundles(work.path(), {{"UI/Common"}, {"UI/Login", {"UI/Common"}}});
  testsupport::TestEngine t;
  shell::PatchScene::SetStartLuaAfterInstall(t.engine(), true);
  boottest::Boot boot(t);
  boottest::writePackage(t.streaming(), "1.0.0", boottest::sampleScripts());
  for (const auto& archive : built.archives)
    fs::copy_file(archive, t.streaming() / "AssetBundles" / archive.filename(), fs::copy_options::overwrite_existing);
  fs::copy_file(built.dependencyFile, t.streaming() / "AssetBundles" / "dep.all", fs::copy_options::overwrite_existing);
  testsupport::writeFile(t.persistent() / "version", boottest::versionJson("1.0.0"));
  t.settings().setInt("10000_1.0.0", 1);
  auto* scene = boot.start();

  // The host's awakening is the first moment scripts can ask for a bundle.
  std::size_t recordsWhenTheHostCame = 0;
  bool hostSeen = false;
  const auto sink = t->log().addSink([&](engine::LogType, std::string_view message, std::string_view) {
    if (hostSeen || message.find("[LuaInstance] Awake begin") == std::string_view::npos) return;
    hostSeen = true;
    const auto& reader = scene->abManager->depInfoReader();
    recordsWhenTheHostCame = reader ? reader->infoMap.size() : 0;
  });
  ASSERT_TRUE(boot.runUntilLogged("[PatchScene] --start-lua: LuaObject active"));
  EXPECT_TRUE(hostSeen);
  EXPECT_EQ(recordsWhenTheHostCame, 2u);
  EXPECT_TRUE(t.logged("[PatchScene] --start-lua: the bundle manager has its dependency data"));
  EXPECT_FALSE(t.logged("Load before the dependency data is loaded"));
  EXPECT_TRUE(fs::exists(t.persistent() / "AssetBundles" / "dep.all"));  // cached, as the game start does
  t->log().removeSink(sink);
}
