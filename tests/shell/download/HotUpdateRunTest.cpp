// One whole hot update on the virtual clock against a loopback server, in the boot flow's
// order: the remote manifest, the comparison, the dependency files, the front files, the
// commit and the removal of obsolete files, the game start's owed list, and the in-game
// download of the deferred files with the completed-bundle event.

#include <gtest/gtest.h>

#include "DownloadFixture.h"
#include "engine/core/Engine.h"
#include "shell/core/CoroutineReplacer.h"
#include "shell/download/AssetsDownloadManager.h"
#include "shell/download/AssetsDownloaderEventBundle.h"
#include "shell/download/HotUpdate.h"
#include "shell/records/VersionConfig.h"

namespace {

using namespace downloadtest;
namespace hu = shell::hotupdate;
using shell::AssetsDownloaderEventBundle;
using shell::AssetsDownloadManager;
using shell::ManifestList;
using shell::VersionConfig;
using testsupport::readFile;
using testsupport::writeFile;

const std::vector<std::string> kDependFiles{"AssetBundles/dep.all", "AssetBundles/AssetBundles",
                                            "AssetBundles/AssetBundles.manifest"};

std::string manifestText(const std::vector<ManifestConfig>& entries) {
  ManifestList list;
  list.assetsList = entries;
  return list.ToJson();
}

std::vector<std::string> pathsOf(const std::vector<ManifestConfig>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.path);
  return out;
}

class HotUpdateRun : public DownloadTest {
 protected:
  // Runs one task to its end the way the boot flow does: on its own scene object, destroyed
  // when it completes. False when it stopped with onError.
  bool download(const std::string& taskId, const std::vector<ManifestConfig>& list, int* biggestStep = nullptr) {
    auto* d = task(taskId, list);
    d->ClearDownLoadRecord();
    bool over = false, failed = false;
    int last = 0;
    d->StarDownLoad(
        [&] {
          over = true;
          engine::destroy(d->sceneObject());
        },
        [&] {
          if (biggestStep) *biggestStep = std::max(*biggestStep, d->loadedNum - last);
          last = d->loadedNum;
        },
        [&] { failed = true; });
    EXPECT_TRUE(runUntil([&] { return over || failed; }, 20)) << taskId;
    engine_.frames(1);
    return over && !failed;
  }
};

TEST_F(HotUpdateRun, FromTheRemoteManifestToTheDeferredBundlesInGame) {
  const fs::path data = engine_.persistent();
  // Installed: version 1.0.0 with its manifest; of its deferred files one was stored.
  const auto dep1 = entryOf("AssetBundles/dep.all", "dep v1");
  const auto main1 = entryOf("Lua/Main.lua", "main v1");
  const auto ui1 = entryOf("AssetBundles/ui.ab", "ui v1", false);
  const auto uiManifest = entryOf("AssetBundles/ui.ab.manifest", "ui manifest", false);
  const auto keep = entryOf("AssetBundles/keep.ab", "keep", false);
  const auto obsolete = entryOf("obsolete.txt", "old");
  VersionConfig installed;
  installed.platformId = "10000";
  installed.version = "1.0.0";
  writeFile(data / "version", installed.ToJson());
  writeFile(data / "manifest", manifestText({dep1, main1, ui1, uiManifest, keep, obsolete}));
  writeFile(data / "manifest_later", manifestText({ui1, uiManifest, keep}));
  writeFile(data / "later_been_loaded_files", ",AssetBundles/keep.ab");
  writeFile(data / "AssetBundles" / "keep.ab", "keep");
  writeFile(data / "obsolete.txt", "old");

  // The server's version 2.0.0: the dependency file, the main script and the deferred bundle
  // changed, six new front files.
  const auto dep2 = serve("AssetBundles/dep.all", "dep v2");
  const auto main2 = serve("Lua/Main.lua", "main v2");
  const auto ui2 = serve("AssetBundles/ui.ab", "ui v2", false);
  serve(uiManifest.path, "ui manifest", false);
  std::vector<ManifestConfig> remote = {dep2, main2, ui2, uiManifest, keep};
  for (int i = 0; i < 6; ++i) remote.push_back(serve("Lua/new" + std::to_string(i) + ".lua", std::string(5000, char('a' + i))));
  const std::string remoteText = manifestText(remote);
  server_.route("GET", "/manifest/manifest", ScriptedResponse(200, remoteText, "application/json"));

  // The remote manifest through the request pump.
  auto request = engine::WebRequest::get(server_.url("/manifest") + "/" + VersionConfig::manifestName);
  request->setTimeout(10);
  bool fetched = false;
  shell::CoroutineReplacer::Instance()->AddLoading(request, [&] { fetched = true; });
  request->start();
  ASSERT_TRUE(runUntil([&] { return fetched; }));
  auto remoteList = hu::ReadRemoteManifest(request->text());
  ASSERT_TRUE(remoteList) << remoteList.error();
  const std::string remoteManifestStr = request->text();
  request->dispose();

  auto local = hu::ReadLocalManifest(readFile(data / "manifest"));
  auto owed = AssetsDownloadManager::ReadOwedLaterList(data.string());
  auto plan = hu::CompareManifests(local, *remoteList, owed, kDependFiles);
  EXPECT_EQ(pathsOf(plan.depUpdateList), std::vector<std::string>{"AssetBundles/dep.all"});
  EXPECT_EQ(plan.finalUpdateList.size(), 7u);
  EXPECT_EQ(pathsOf(plan.laterUpdateList), (std::vector<std::string>{"AssetBundles/ui.ab", "AssetBundles/ui.ab.manifest"}));
  EXPECT_EQ(pathsOf(plan.needDeleteList), std::vector<std::string>{"obsolete.txt"});
  EXPECT_TRUE(hu::CheckFreeSpace(data.string(), plan.totalSize).fits);
  auto* planner = AssetsDownloadManager::Instance();
  planner->SetManifestLists(plan.laterUpdateList, plan.fullDic, plan.laterDic);

  ASSERT_TRUE(download("dep_download_id", plan.depUpdateList));
  EXPECT_EQ(readFile(data / "AssetBundles" / "dep.all"), "dep v2");
  int biggestStep = 0;
  ASSERT_TRUE(download("login_hotfix_download_id", plan.finalUpdateList, &biggestStep));
  EXPECT_EQ(biggestStep, 1);

  VersionConfig next = installed;
  next.version = "2.0.0";
  ASSERT_EQ(hu::CommitHotUpdate(data.string(), plan.laterUpdateList, remoteManifestStr, next).error(), "");
  EXPECT_EQ(hu::DeleteObsoleteFiles(data.string(), plan.needDeleteList), 1);
  EXPECT_EQ(VersionConfig::Parse(readFile(data / "version"))->version, "2.0.0");
  EXPECT_EQ(readFile(data / "manifest"), remoteText);
  EXPECT_EQ(readFile(data / "Lua" / "Main.lua"), "main v2");
  EXPECT_EQ(readFile(data / "Lua" / "new5.lua"), std::string(5000, 'f'));
  EXPECT_FALSE(fs::exists(data / "obsolete.txt"));
  EXPECT_FALSE(fs::exists(data / "later_been_loaded_files"));

  // Game start: the owed list, then the scripts fetch it while the game runs.
  auto laterUpdateList = planner->CheckLoadingList();
  EXPECT_EQ(pathsOf(laterUpdateList), pathsOf(plan.laterUpdateList));
  EXPECT_TRUE(planner->IsFileExist("Lua/new3.lua"));
  planner->bundleDebugNameOf = [](const std::string& name) -> std::optional<std::string> {
    if (name == "ui.ab") return std::string("Assets/UI/ui");
    return std::nullopt;
  };
  std::vector<std::string> arrived;
  AssetsDownloaderEventBundle::AddLoadAssetOverEvent({this, "arrived", [&](const std::string& n) { arrived.push_back(n); }});
  ASSERT_TRUE(download("game", laterUpdateList));
  EXPECT_EQ(arrived, std::vector<std::string>{"Assets.UI.ui"});
  EXPECT_EQ(readFile(data / "AssetBundles" / "ui.ab"), "ui v2");
  EXPECT_FALSE(fs::exists(data / "manifest_later"));
  EXPECT_FALSE(fs::exists(data / "later_been_loaded_files"));

  // The next start owes nothing.
  planner->Dispose();
  EXPECT_TRUE(planner->CheckLoadingList().empty());
}

}  // namespace
