// The boot scene's first frame takes the bundle manager and releases what it holds (a
// restarted boot), and LoadLocalAB reads bundles from the streaming assets.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/BundleArchiveWriter.h"
#include "engine/assets/TextAsset.h"
#include "shell/assetbundles/AssetBundleManager.h"
#include "support/BootFixture.h"

namespace {

using Quenrix::ABSystem::AssetBundleManager;

TEST(PatchSceneBundles, TheFirstFrameResetsTheBundleManagerAndLoadLocalABReadsTheStreamingAssets) {
  testsupport::TestEngine t;
  boottest::Boot boot(t);
  boottest::writePackage(t.streaming(), "1.0.0", boottest::sampleScripts());
  engine::BundleArchiveWriter w("local.ab");
  w.add("notice.txt", engine::BundleAssetKind::Text, std::string("welcome"));
  const auto bytes = w.build();
  std::ofstream(t.streaming() / "local.ab", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));

  // What a game that is left for a new boot still holds.
  auto* manager = AssetBundleManager::Instance();
  auto loader = manager->CreateLoader();
  loader->bundleName = "held.ab";
  auto held = manager->CreateBundleInfo(loader, nullptr, nullptr);
  held->Retain();
  ASSERT_EQ(manager->loadedBundles().size(), 1u);

  auto* scene = boot.start();
  t.frames(1);
  EXPECT_EQ(scene->abManager, manager);
  EXPECT_TRUE(manager->loadedBundles().empty());

  auto archive = scene->LoadLocalAB("local.ab");
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->loadAsset<engine::TextAsset>("notice.txt")->text(), "welcome");
  EXPECT_FALSE(scene->LoadLocalAB("missing.ab"));
  EXPECT_TRUE(t.logged("加载 AssetBundle 失败: " + (t.streaming() / "missing.ab").string()));
  // Names from scripts stay inside the streaming assets.
  std::filesystem::copy_file(t.streaming() / "local.ab", t.root() / "outside.ab");
  for (const char* name : {"../outside.ab", "/etc/passwd", "a/../../outside.ab"}) {
    EXPECT_FALSE(scene->LoadLocalAB(name)) << name;
    EXPECT_TRUE(t.logged(std::string("[PatchScene] LoadLocalAB refused \"") + name)) << name;
  }
}

}  // namespace
