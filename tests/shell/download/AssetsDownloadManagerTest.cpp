// The planner of deferred downloads: the owed list across runs, stored files and the
// been-loaded list, completed bundles, the full-manifest index on a worker, bundle names.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "shell/crypto/HashUtil.h"
#include "shell/download/AssetsDownloadManager.h"
#include "shell/download/AssetsDownloaderEventBundle.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
using shell::AssetsDownloadManager;
using shell::AssetsDownloaderEventBundle;
using shell::ManifestConfig;
using shell::ManifestList;
using testsupport::readFile;
using testsupport::writeFile;

// Drives the planner through files in the engine's persistent folder and checks its lists, its log
// and what it writes back. The deferred files are those in manifest_later minus those in
// later_been_loaded_files; each stored file reported to the planner leaves that set, and the next
// frame step records it on disk. Loaded state is kept between calls, so a test that rewrites a
// file calls Dispose before it expects the new content. The full manifest is a separate index,
// built at once in the editor and by a worker job on a device.
std::string manifestOf(const std::vector<std::string>& paths) {
  ManifestList list;
  list.assetsList.emplace();
  for (const auto& p : paths) {
    ManifestConfig e;
    e.path = p;
    e.size = 10;
    // The SHA-1 text has 40 digits and is cut to the 32 of an MD5; it is derived from the path,
    // not from any file content.
    e.md5 = shell::HashUtil::Get(p).substr(0, 32);
    list.assetsList->push_back(e);
  }
  return list.ToJson();
}

std::vector<std::string> pathsOf(const std::vector<ManifestConfig>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.path);
  return out;
}

// Gives each test its own engine, whose persistent folder holds the planner's files. The planner
// is fetched through Instance at every use, so no test holds on to a pointer.
class PlannerTest : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& text) { writeFile(engine_.persistent() / name, text); }
  bool exists(const std::string& name) const { return fs::exists(engine_.persistent() / name); }
  AssetsDownloadManager* planner() { return AssetsDownloadManager::Instance(); }

  testsupport::TestEngine engine_;
};

TEST_F(PlannerTest, TheOwedListIsManifestLaterWithoutTheFilesAlreadyStored) {
  EXPECT_TRUE(planner()->CheckLoadingList().empty());
  EXPECT_FALSE(planner()->IsFileNeedDownload("a"));
  EXPECT_TRUE(engine_.logged("[AssetsDownloadManager] local manifest not found: "));
  EXPECT_TRUE(engine_.logged("[AssetsDownloadManager] CheckLoadingList return laterCount=0, fullCount=0"));

  write("manifest_later", manifestOf({"a", "b", "c", "d", "e"}));
  // Each stored path is written with a comma before it, so the text starts with one: this names b
  // and d.
  write("later_been_loaded_files", ",b,d");
  planner()->Dispose();  // the next call reads the files again
  auto owed = planner()->CheckLoadingList();
  EXPECT_EQ(pathsOf(owed), (std::vector<std::string>{"a", "c", "e"}));
  EXPECT_TRUE(planner()->IsFileNeedDownload("c"));
  EXPECT_FALSE(planner()->IsFileNeedDownload("b"));
  // The raw text is kept as read, because later entries are appended to it.
  EXPECT_EQ(planner()->laterBeenLoadStr, ",b,d");

  // Not a manifest: logged, nothing owed.
  write("manifest_later", "{ not json");
  planner()->Dispose();
  EXPECT_TRUE(planner()->CheckLoadingList().empty());
  EXPECT_TRUE(engine_.logged("[AssetsDownloadManager] manifest_later parse failed or assetsList is null"));
}

TEST_F(PlannerTest, StoredDeferredFilesAreWrittenOnceAFrameAndTheLastClearsBothFiles) {
  write("manifest_later", manifestOf({"a", "b", "c", "d"}));
  write("later_been_loaded_files", ",a");
  planner()->CheckLoadingList();

  // A path outside the deferred set changes nothing, so no write is scheduled for the next frame.
  planner()->SetAssetBeenLoad("not-deferred");
  EXPECT_FALSE(planner()->waitForNextFrame);

  planner()->SetAssetBeenLoad("b");
  planner()->SetAssetBeenLoad("d");
  // The lookup forgets the file at once, although the record on disk waits for the frame step.
  EXPECT_FALSE(planner()->IsFileNeedDownload("b"));
  EXPECT_EQ(readFile(engine_.persistent() / "later_been_loaded_files"), ",a");  // not before the frame step
  engine_.frames(1);
  // Several in one frame: appended in reverse list order.
  EXPECT_EQ(readFile(engine_.persistent() / "later_been_loaded_files"), ",a,d,b");
  // The list began as b, c, d, since a was already recorded; walking it from the end met d before
  // b, which gives the order above.
  EXPECT_EQ(pathsOf(*planner()->laterList), std::vector<std::string>{"c"});

  // This is the last file owed. Nothing is left to record, so both files go and the next run
  // starts with no deferred work.
  planner()->SetAssetBeenLoad("c");
  engine_.frames(1);
  EXPECT_FALSE(exists("manifest_later"));
  EXPECT_FALSE(exists("later_been_loaded_files"));
}

TEST_F(PlannerTest, ADeferredBundleIsAnnouncedOnceBothItsFilesAreStored) {
  write("manifest_later", manifestOf({"AssetBundles/x.ab", "AssetBundles/x.ab.manifest", "AssetBundles/unknown.ab",
                                      "AssetBundles/unknown.ab.manifest"}));
  planner()->CheckLoadingList();
  planner()->bundleDebugNameOf = [](const std::string& name) -> std::optional<std::string> {
    if (name == "x.ab") return std::string("Assets/UI\\x");
    return std::nullopt;
  };
  std::vector<std::string> events;
  AssetsDownloaderEventBundle::AddLoadAssetOverEvent({this, "over", [&](const std::string& n) { events.push_back(n); }});

  write("AssetBundles/x.ab", "bundle");
  planner()->SetAssetBeenLoad("AssetBundles/x.ab");  // its manifest file is not there yet
  EXPECT_TRUE(events.empty());
  write("AssetBundles/x.ab.manifest", "manifest");
  planner()->SetAssetBeenLoad("AssetBundles/x.ab.manifest");
  planner()->SetAssetBeenLoad("AssetBundles/x.ab.manifest");  // no longer deferred
  EXPECT_EQ(events, std::vector<std::string>{"Assets.UI.x"});

  // Both files in place before either is reported (two fetches that end together): the
  // second report completes the bundle, and only it sends.
  write("AssetBundles/y.ab", "bundle");
  write("AssetBundles/y.ab.manifest", "manifest");
  planner()->laterDic.insert(ManifestConfig{"AssetBundles/y.ab", 1, "", false});
  planner()->laterDic.insert(ManifestConfig{"AssetBundles/y.ab.manifest", 1, "", false});
  planner()->bundleDebugNameOf = [](const std::string& name) { return std::optional<std::string>("Assets/" + name); };
  planner()->SetAssetBeenLoad("AssetBundles/y.ab");
  EXPECT_EQ(events.size(), 1u);
  planner()->SetAssetBeenLoad("AssetBundles/y.ab.manifest");
  EXPECT_EQ(events.back(), "Assets.y.ab");
  events.resize(1);

  // The dependency data does not know it: nothing is sent.
  planner()->bundleDebugNameOf = [](const std::string& name) -> std::optional<std::string> {
    if (name == "x.ab") return std::string("Assets/UI\\x");
    return std::nullopt;
  };
  write("AssetBundles/unknown.ab", "bundle");
  write("AssetBundles/unknown.ab.manifest", "manifest");
  planner()->SetAssetBeenLoad("AssetBundles/unknown.ab");
  planner()->SetAssetBeenLoad("AssetBundles/unknown.ab.manifest");
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(PlannerTest, BundleNamesOfAssetPathsAndBack) {
  planner()->CheckLoadingList();
  // The name is a hash and cannot be turned back into a path, so this call also records the path
  // for GetPathByAbName.
  const std::string name = planner()->GetAbNameByPathAndRecord("Assets/UI/Main.prefab");
  EXPECT_EQ(name, shell::HashUtil::Get("assets/ui/main.prefab") + ".ab");
  // Only case differs, so the hash is the same.
  EXPECT_EQ(planner()->GetAbNameByPathAndRecord("assets/ui/MAIN.prefab"), name);
  EXPECT_EQ(planner()->GetPathByAbName(name), "Assets/UI/Main.prefab");  // the first recorded stays
  EXPECT_EQ(planner()->GetPathByAbName("never.ab"), "");
  EXPECT_TRUE(engine_.logged("could not find path of ab never.ab"));
}

TEST_F(PlannerTest, OffDeviceTheIndexIsBuiltAtOnceWithWarningsForBadEntries) {
  engine_->app().setPlatform(engine::PlatformKind::Editor);
  write("manifest", R"({"assetsList":[{"path":"a","size":1},{"path":""},{"path":"a","size":2},{"path":"b"},)"
                    R"({"path":"./c//d"},{"path":"./version"}]})");
  planner()->CheckLoadingList();
  EXPECT_TRUE(planner()->IsFileExist("a"));
  EXPECT_TRUE(planner()->IsFileExist("b"));
  // Paths in their normal form; the shell's own files are no manifest's.
  EXPECT_TRUE(planner()->IsFileExist("c/d"));
  EXPECT_FALSE(planner()->IsFileExist("version"));
  EXPECT_FALSE(planner()->IsFileExist("./version"));
  EXPECT_FALSE(planner()->IsFileExist(""));
  EXPECT_EQ(planner()->GetManifestConfigOfFilePath("a")->size, 2);  // the later duplicate
  EXPECT_FALSE(planner()->GetManifestConfigOfFilePath("c").has_value());
  EXPECT_TRUE(engine_.logged("[AssetsDownloadManager] local manifest has empty path at index=1"));
  EXPECT_TRUE(engine_.logged("[AssetsDownloadManager] duplicate manifest path ignored: a, index=2"));
  EXPECT_FALSE(planner()->isFullManifestReady());  // keeps what it was

  write("manifest", "[1, 2]");
  planner()->Dispose();
  planner()->CheckLoadingList();
  EXPECT_FALSE(planner()->IsFileExist("a"));
  EXPECT_TRUE(engine_.logged("[AssetsDownloadManager] local manifest load failed: "));
}

TEST_F(PlannerTest, OnADeviceTheIndexIsPublishedByTheWorkerAndReadWithoutWaiting) {
  write("manifest", manifestOf({"a", "b", "c"}));
  // Every worker busy, so the index job waits and the main thread sees the empty map.
  auto& jobs = engine_->jobs();
  std::atomic<bool> go{false};
  for (unsigned i = 0; i < jobs.workerCount(); ++i) {
    jobs.submit("block", [&go] {
      // Gives up after roughly five seconds, so a failed check cannot leave the workers blocked
      // for good.
      for (int n = 0; n < 5000 && !go; ++n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  planner()->CheckLoadingList();
  EXPECT_TRUE(planner()->isFullManifestLoading());
  // The file does list a, but a lookup during loading answers from the empty map instead of
  // waiting for the job.
  EXPECT_FALSE(planner()->IsFileExist("a"));
  planner()->StartLoadFullManifestIndexAsync((engine_.persistent() / "manifest").string());  // already loading
  go = true;
  // Ready and loading are separate flags that may change at different moments, so each gets its
  // own wait.
  ASSERT_TRUE(engine_.runUntilWall([&] { return planner()->isFullManifestReady(); }));
  EXPECT_TRUE(planner()->IsFileExist("a"));
  EXPECT_TRUE(planner()->IsFileExist("c"));
  ASSERT_TRUE(engine_.runUntilWall([&] { return !planner()->isFullManifestLoading(); }));
  // Exactly one line shows that the second start, made while loading, did not queue another job.
  EXPECT_EQ(engine_.countLogged("[AssetsDownloadManager] async manifest ready, fullCount=3", engine::LogType::Info), 1);

  // Once ready, a second start does nothing.
  write("manifest", manifestOf({"z"}));
  planner()->StartLoadFullManifestIndexAsync((engine_.persistent() / "manifest").string());
  EXPECT_FALSE(planner()->isFullManifestLoading());
  // The file now lists only z, so still finding a proves that it was not read again.
  EXPECT_TRUE(planner()->IsFileExist("a"));

  // A manifest that is not one: an empty index, not ready, and the reason in the log.
  write("manifest", "nothing");
  // Clears the ready state, which would otherwise turn the next start into a no-op as above.
  planner()->Dispose();
  planner()->CheckLoadingList();
  // Waits on loading, because ready never becomes true for a manifest that cannot be parsed.
  ASSERT_TRUE(engine_.runUntilWall([&] { return !planner()->isFullManifestLoading(); }));
  EXPECT_FALSE(planner()->isFullManifestReady());
  EXPECT_FALSE(planner()->IsFileExist("a"));
  EXPECT_TRUE(engine_.logged("[AssetsDownloadManager] async local manifest load failed: "));
}

// Holds every worker of the job service until released, so an index job waits in the queue.
// It returns once every worker holds a block (a loaded machine may start them late), and a
// block lets go by itself after a minute, so a failing test cannot hang.
class BusyWorkers {
 public:
  explicit BusyWorkers(engine::JobService& jobs) {
    for (unsigned i = 0; i < jobs.workerCount(); ++i)
      jobs.submit("block", [go = go_, held = held_] {
        ++*held;
        for (int n = 0; n < 60000 && !*go; ++n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
    for (int n = 0; n < 60000 && *held_ < int(jobs.workerCount()); ++n)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(*held_, int(jobs.workerCount())) << "the workers never took their blocks";
  }
  ~BusyWorkers() { release(); }
  void release() { *go_ = true; }

 private:
  std::shared_ptr<std::atomic<bool>> go_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<int>> held_ = std::make_shared<std::atomic<int>>(0);
};

const std::string kDropped = "[AssetsDownloadManager] async manifest dropped, a newer request replaced it: ";
const std::string kReady = "[AssetsDownloadManager] async manifest ready, fullCount=";

// A start, then Dispose and a start again while the first job has not finished.
TEST_F(PlannerTest, TheNewestStartsIndexIsPublishedAndASupersededJobReportsNothingAsReady) {
  write("manifest", manifestOf({"a", "b"}));
  BusyWorkers busy(engine_->jobs());
  planner()->CheckLoadingList();
  planner()->Dispose();
  write("manifest", manifestOf({"a", "b", "c"}));
  planner()->CheckLoadingList();
  EXPECT_TRUE(planner()->isFullManifestLoading());
  busy.release();
  ASSERT_TRUE(engine_.runUntilWall([&] { return engine_.logged(kDropped) && !planner()->isFullManifestLoading(); }));
  EXPECT_TRUE(planner()->isFullManifestReady());
  EXPECT_TRUE(planner()->IsFileExist("c"));
  EXPECT_EQ(planner()->fullDic()->size(), 3u);
  EXPECT_EQ(engine_.countLogged(kReady, engine::LogType::Info), 1);
  EXPECT_EQ(engine_.countLogged(kDropped, engine::LogType::Info), 1);
}

// The lists of a manifest check arrive while a job still builds the index of the file.
TEST_F(PlannerTest, TheListsOfACheckArrivingWhileAnIndexJobRunsAreTheIndex) {
  write("manifest", manifestOf({"a", "b"}));
  BusyWorkers busy(engine_->jobs());
  planner()->CheckLoadingList();
  ManifestConfig kept;
  kept.path = "kept";
  planner()->SetManifestLists({}, AssetsDownloadManager::ManifestDic({kept}), {});
  EXPECT_FALSE(planner()->isFullManifestLoading());
  busy.release();
  ASSERT_TRUE(engine_.runUntilWall([&] { return engine_.logged(kDropped); }));
  EXPECT_TRUE(planner()->isFullManifestReady());
  EXPECT_TRUE(planner()->IsFileExist("kept"));
  EXPECT_FALSE(planner()->IsFileExist("a"));
  EXPECT_FALSE(planner()->isFullManifestLoading());
  EXPECT_FALSE(engine_.logged(kReady));
}

TEST_F(PlannerTest, TheListsOfAManifestCheckReplaceTheFiles) {
  write("manifest_later", manifestOf({"old"}));
  write("later_been_loaded_files", ",stale");
  ManifestConfig later;
  later.path = "new";
  using Dic = AssetsDownloadManager::ManifestDic;
  planner()->SetManifestLists({later}, Dic({later, ManifestConfig{"kept", 0, "", false}}), Dic({later}));
  EXPECT_TRUE(planner()->isFullManifestReady());
  EXPECT_TRUE(planner()->IsFileExist("kept"));
  EXPECT_EQ(pathsOf(planner()->CheckLoadingList()), std::vector<std::string>{"new"});
  EXPECT_EQ(planner()->laterBeenLoadStr, "");

  // Another deferred file stored later is written over the old list, not after it.
  planner()->laterList->push_back(ManifestConfig{"other", 1, "", false});
  planner()->laterDic.insert(planner()->laterList->back());
  planner()->SetAssetBeenLoad("new");
  engine_.frames(1);
  EXPECT_EQ(readFile(engine_.persistent() / "later_been_loaded_files"), ",new");
}

}  // namespace
