// The hot update's steps without a boot screen: size texts, reading and comparing manifests,
// the free-space check, the commit of the new version (ended at each commit point and run
// again), and the removal of obsolete files.

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "shell/download/AssetsDownloadManager.h"
#include "shell/download/DataDirectoryPath.h"
#include "shell/download/HotUpdate.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
namespace hu = shell::hotupdate;
using shell::AssetsDownloadManager;
using shell::ManifestConfig;
using shell::ManifestList;
using shell::VersionConfig;
using testsupport::readFile;
using testsupport::writeFile;

// The parameters take the MD5 before the size, while ManifestConfig is filled as path, size, md5,
// pack, so the two middle arguments change places here. With the defaults the result is a ten-byte
// front file; passing false for pack makes it a deferred one, which a comparison puts into
// laterUpdateList.
ManifestConfig entry(const std::string& path, const std::string& md5, std::int64_t size = 10, bool pack = true) {
  return ManifestConfig{path, size, md5, pack};
}

std::vector<std::string> pathsOf(const std::vector<ManifestConfig>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.path);
  return out;
}

// The commit tests compare the stored files with this text byte for byte, so expectations go
// through the same ToJson as the manifests that are installed.
std::string manifestText(const std::vector<ManifestConfig>& entries) {
  ManifestList list;
  list.assetsList = entries;
  return list.ToJson();
}

TEST(HotUpdateSizeText, KilobytesBelowOneMebibyteRoundedUpToTwoDecimals) {
  // The unit is chosen from the byte count before rounding: 1048575 is still below one mebibyte,
  // so it shows as 1024KB and not as 1MB. 1025 bytes are 1.00098KB and show as 1.01KB, which tells
  // rounding up from rounding to the nearest.
  const std::pair<double, const char*> cases[] = {
      {0, "0KB"},          {100, "0.1KB"},       {1536, "1.5KB"},         {1048575, "1024KB"},
      {1048576, "1MB"},    {5000000, "4.77MB"},  {123456789, "117.74MB"}, {1025, "1.01KB"},
      {3145728, "3MB"},    {1073741824, "1024MB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(hu::getDescStrOfSize(bytes), text) << bytes;
  EXPECT_EQ(hu::ProgressText(1572864, 3145728), "1.5MB/3MB(50%)");
  // The percentage is not rounded up as the sizes are: 1048575 of 3145728 is 33.3 percent and
  // shows as 33.
  EXPECT_EQ(hu::ProgressText(1048575, 3145728), "1024KB/3MB(33%)");
  // A total of zero must give 0% and not the result of a division by zero.
  EXPECT_EQ(hu::ProgressText(0, 0), "0KB/0KB(0%)");
}

TEST(HotUpdateComparison, Md5DecidesAndEveryChangedFileFindsItsGroup) {
  const std::vector<std::string> depends{"AssetBundles/dep.all", "AssetBundles/AssetBundles",
                                         "AssetBundles/AssetBundles.manifest"};
  // The deferred file "owed-changed" is missing from the local manifest, and "local-only" is the
  // one local path that the remote list lacks.
  const std::vector<ManifestConfig> local = {
      entry("same-md5-new-size", "m1", 10), entry("changed", "m2"), entry("local-only", "m3"),
      entry("AssetBundles/dep.all", "d1"), entry("owed-unchanged", "o1", 5, false)};
  // The first entry changes its size from 10 to 99 under the same MD5 and must land in no update
  // list.
  const std::vector<ManifestConfig> remote = {
      entry("same-md5-new-size", "m1", 99),      entry("changed", "m22", 30),
      entry("new-deferred", "n1", 40, false),    entry("AssetBundles/dep.all", "d2", 7),
      entry("new-front", "n2", 50),              entry("owed-unchanged", "o1", 5, false),
      entry("owed-changed", "c2", 8, false)};
  // "owed-gone" is no longer in the remote list, so its debt lapses: it may appear neither among
  // the deferred files nor, being absent from the local manifest, among those to delete.
  const std::vector<ManifestConfig> owed = {entry("owed-unchanged", "o1", 5, false),
                                            entry("owed-changed", "c1", 8, false),
                                            entry("owed-gone", "g1", 8, false)};
  auto r = hu::CompareManifests(local, remote, owed, depends);
  EXPECT_EQ(pathsOf(r.depUpdateList), std::vector<std::string>{"AssetBundles/dep.all"});
  EXPECT_EQ(pathsOf(r.finalUpdateList), (std::vector<std::string>{"changed", "new-front"}));
  // The remote list has "owed-unchanged" before "owed-changed", but here it comes last: the
  // entries that differ from the local manifest go first, and owed files whose MD5 stayed the same
  // are appended after them.
  EXPECT_EQ(pathsOf(r.laterUpdateList), (std::vector<std::string>{"new-deferred", "owed-changed", "owed-unchanged"}));
  EXPECT_EQ(r.laterDic.at("owed-changed").md5, "c2");  // changed again: the new entry, once
  EXPECT_EQ(pathsOf(r.needDeleteList), std::vector<std::string>{"local-only"});
  // Only the front files count: 30 for "changed" plus 50 for "new-front". The 7 bytes of the
  // dependency file and the 40, 8 and 5 of the deferred ones stay out.
  EXPECT_DOUBLE_EQ(r.totalSize, 80);  // dependency and deferred files are not counted
  EXPECT_EQ(r.fullDic.size(), remote.size());
  EXPECT_EQ(r.laterDic.size(), 3u);

  // No owed list and an empty local manifest: everything is new.
  auto all = hu::CompareManifests({}, remote, std::nullopt, depends);
  // All seven remote entries have to land in a group, even the one with the unchanged MD5, since
  // there is no local entry to match it. A lost or doubled entry would change the sum.
  EXPECT_EQ(all.finalUpdateList.size() + all.laterUpdateList.size() + all.depUpdateList.size(), remote.size());
  EXPECT_TRUE(all.needDeleteList.empty());
}

TEST(HotUpdateComparison, ManifestTextsThatAreNoManifests) {
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  // Each text is given to both readers. The remote reader refuses it with a reason, while the
  // local reader falls back to an empty list, which only costs a full download. An empty remote
  // list would instead make the installed files look obsolete.
  const std::pair<const char*, const char*> bad[] = {
      {"{ broken", "not valid JSON"},
      {"[]", "not a JSON object"},
      {R"({"other":[]})", "has no \"assetsList\" array"},
      {R"({"assetsList":[{"path":"a"},{"path":"a"}]})", "lists the path \"a\" twice"},
  };
  for (const auto& [text, reason] : bad) {
    std::string error;
    EXPECT_FALSE(hu::ReadRemoteManifest(text, &error)) << text;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
    EXPECT_TRUE(hu::ReadLocalManifest(text).empty()) << text;
  }
  // One error for each of the four texts, all from the local reader; the remote reader hands its
  // reason to the caller instead.
  EXPECT_EQ(log.count("it counts as empty, so every file of the remote manifest is downloaded", engine::LogType::Error), 4);
  // The error pointer may be null, and an entry needs no MD5 to be accepted: "b" has only a path.
  auto good = hu::ReadRemoteManifest(R"({"assetsList":[{"path":"a","md5":"x"},{"path":"b"}]})", nullptr);
  ASSERT_TRUE(good);
  EXPECT_EQ(pathsOf(*good), (std::vector<std::string>{"a", "b"}));
}

TEST(HotUpdateFreeSpace, ThePromptSaysWhenTheDownloadDoesNotFit) {
  testsupport::TempDir dir;
  auto fits = hu::CheckFreeSpace(dir.path().string(), 1024);
  EXPECT_TRUE(fits.known);
  EXPECT_TRUE(fits.fits);
  EXPECT_GT(fits.available, 0u);
  EXPECT_EQ(hu::SizePromptText("Download #num# now?", "4.77MB", fits), "Download 4.77MB now?");

  // 1e18 bytes are about 888 PiB, more than the disk under the temporary directory can have free.
  auto tooBig = hu::CheckFreeSpace(dir.path().string(), 1e18);
  EXPECT_FALSE(tooBig.fits);
  const std::string prompt = hu::SizePromptText("Download #num# now?", hu::getDescStrOfSize(1e18), tooBig);
  // The question itself stays, with the size filled in; the warning is added on a line of its own
  // below it.
  EXPECT_EQ(prompt.rfind("Download ", 0), 0u);
  EXPECT_NE(prompt.find("\nNot enough free space: " + hu::getDescStrOfSize(1e18) + " needed, " +
                        hu::getDescStrOfSize(double(tooBig.available)) + " free"),
            std::string::npos)
      << prompt;
  // The log line gives exact byte counts, where the prompt gives rounded sizes. The needed size is
  // a double and must still print as plain digits, not with an exponent.
  const std::string line = hu::NoRoomLogLine(dir.path().string(), tooBig);
  EXPECT_NE(line.find("1000000000000000000 bytes"), std::string::npos);
  EXPECT_NE(line.find(std::to_string(tooBig.available) + " bytes free"), std::string::npos);

  // Space that can't be measured, here because the folder does not exist, counts as enough, so a
  // failed query does not block the update.
  auto unknown = hu::CheckFreeSpace((dir.path() / "missing").string(), 1);
  EXPECT_FALSE(unknown.known);
  EXPECT_TRUE(unknown.fits);
}

// A data directory after a hot update to 1.1: what each file holds.
class CommitTest : public ::testing::Test {
 protected:
  // Also called by hand in the middle of a test to return the directory to version 1.0, so it has
  // to write every file that a commit changes or removes.
  void SetUp() override {
    VersionConfig v;
    v.version = "1.0";
    writeFile(dir_ / "version", v.ToJson());
    writeFile(dir_ / "manifest", manifestText(oldManifest_));
    writeFile(dir_ / "manifest_later", manifestText({entry("deferred", "old", 1, false)}));
    // The old deferred file is marked as loaded, so nothing is owed before the update. Only the
    // MD5 change from "old" to "new" makes it due again.
    writeFile(dir_ / "later_been_loaded_files", ",deferred");
    newVersion_.version = "1.1";
  }

  std::string installedVersion() const { return VersionConfig::Parse(readFile(dir_ / "version"))->version; }
  std::string root() const { return dir_.path().string(); }

  // The next start: the installed version is old, so the update runs again from the files.
  hu::ManifestComparison rerun() const {
    // Local manifest and owed list come from the disk, as whatever an interrupted commit left
    // there is the only memory the next start has. Without dependency paths, every difference goes
    // to the front or the deferred list.
    auto local = hu::ReadLocalManifest(readFile(dir_ / "manifest"));
    return hu::CompareManifests(local, newManifest_, AssetsDownloadManager::ReadOwedLaterList(root()), {});
  }

  testsupport::TestEngine engine_;  // the log
  testsupport::TempDir dir_;
  // Both MD5s differ from those in newManifest_, so the update has exactly one front file and one
  // deferred file.
  std::vector<ManifestConfig> oldManifest_{entry("front", "f1"), entry("deferred", "old", 1, false)};
  std::vector<ManifestConfig> newManifest_{entry("front", "f2"), entry("deferred", "new", 1, false)};
  VersionConfig newVersion_;
};

TEST_F(CommitTest, ManifestLaterThenManifestThenVersionLast) {
  std::vector<hu::CommitPoint> order;
  auto comparison = hu::CompareManifests(oldManifest_, newManifest_, AssetsDownloadManager::ReadOwedLaterList(root()), {});
  EXPECT_EQ(pathsOf(comparison.laterUpdateList), std::vector<std::string>{"deferred"});
  // The hook runs after the files of its point are in place, which lets a test record the order or
  // stop the commit there by throwing.
  const std::string error = hu::CommitHotUpdate(root(), comparison.laterUpdateList, manifestText(newManifest_), newVersion_,
                                                [&](hu::CommitPoint p) { order.push_back(p); });
  EXPECT_EQ(error, "");
  // The order carries the recovery. Once the new manifest is in, a comparison finds no difference
  // any more, so the deferred files must already be on record in "manifest_later". The version
  // goes last because an old version is what makes the next start repeat the update.
  EXPECT_EQ(order, (std::vector<hu::CommitPoint>{hu::CommitPoint::LaterManifest, hu::CommitPoint::Manifest,
                                                 hu::CommitPoint::Version}));
  EXPECT_EQ(installedVersion(), "1.1");
  EXPECT_EQ(readFile(dir_ / "manifest"), manifestText(newManifest_));
  EXPECT_EQ(readFile(dir_ / "manifest_later"), manifestText({entry("deferred", "new", 1, false)}));
  // The old been-loaded list named the old "deferred": it would hide the changed one.
  EXPECT_FALSE(fs::exists(dir_ / "later_been_loaded_files"));
  EXPECT_EQ(pathsOf(*AssetsDownloadManager::ReadOwedLaterList(root())), std::vector<std::string>{"deferred"});
  // No temporary file may remain beside the three committed ones.
  for (const auto& e : fs::directory_iterator(dir_.path())) EXPECT_NE(e.path().extension(), ".tmp") << e.path();

  // Nothing deferred: "manifest_later" goes.
  EXPECT_EQ(hu::CommitHotUpdate(root(), {}, manifestText(newManifest_), newVersion_), "");
  EXPECT_FALSE(fs::exists(dir_ / "manifest_later"));
}

// An exception thrown from the hook stands for the process ending at that point. It has to pass
// through CommitHotUpdate unchanged, and the rest of the commit must not run.
TEST_F(CommitTest, EndedAtAnyCommitPointTheNextStartUpdatesAgainAndLosesNothing) {
  struct Ended {};
  for (auto point : {hu::CommitPoint::LaterManifest, hu::CommitPoint::Manifest}) {
    // The previous round finished its second commit and left version 1.1, so each round starts
    // from a fresh 1.0 directory.
    SetUp();
    auto comparison = hu::CompareManifests(oldManifest_, newManifest_, AssetsDownloadManager::ReadOwedLaterList(root()), {});
    EXPECT_THROW(hu::CommitHotUpdate(root(), comparison.laterUpdateList, manifestText(newManifest_), newVersion_,
                                     [&](hu::CommitPoint p) {
                                       if (p == point) throw Ended{};
                                     }),
                 Ended);
    // The old version stays, so the next start runs the update again.
    EXPECT_EQ(installedVersion(), "1.0");
    auto again = rerun();
    if (point == hu::CommitPoint::Manifest) {
      EXPECT_TRUE(again.finalUpdateList.empty());  // the new manifest is in: nothing to fetch again
    } else {
      // The manifest on disk still has "f1" for the front file, so the comparison with "f2" lists
      // it again.
      EXPECT_EQ(pathsOf(again.finalUpdateList), std::vector<std::string>{"front"});
    }
    // The changed deferred file is still owed, with its new MD5.
    ASSERT_EQ(again.laterUpdateList.size(), 1u);
    // After LaterManifest, the old manifest still shows the difference between "old" and "new".
    // After Manifest, both lists agree and the entry can come only from the owed list, which
    // requires the old been-loaded list to be gone by then.
    EXPECT_EQ(again.laterUpdateList[0].md5, "new");
    // Repeating the commit over the half-finished one needs no cleanup first and ends in the same
    // state as an undisturbed run.
    ASSERT_EQ(hu::CommitHotUpdate(root(), again.laterUpdateList, manifestText(newManifest_), newVersion_), "");
    EXPECT_EQ(installedVersion(), "1.1");
    EXPECT_EQ(readFile(dir_ / "manifest_later"), manifestText({entry("deferred", "new", 1, false)}));
  }

  // Ended after the version file: the update is complete; the next start has nothing to do.
  SetUp();
  auto comparison = hu::CompareManifests(oldManifest_, newManifest_, AssetsDownloadManager::ReadOwedLaterList(root()), {});
  EXPECT_THROW(hu::CommitHotUpdate(root(), comparison.laterUpdateList, manifestText(newManifest_), newVersion_,
                                   [](hu::CommitPoint p) {
                                     if (p == hu::CommitPoint::Version) throw Ended{};
                                   }),
               Ended);
  EXPECT_EQ(installedVersion(), "1.1");
  // A complete update still owes its deferred file; fetching that is the game's work after the
  // start.
  EXPECT_EQ(pathsOf(*AssetsDownloadManager::ReadOwedLaterList(root())), std::vector<std::string>{"deferred"});
}

TEST_F(CommitTest, AFailedWriteIsReportedAndTheVersionStaysOld) {
  fs::remove(dir_ / "manifest");
  // A folder with something in it takes the manifest's place, so the file can't be written there.
  // SetUp's file has to be removed first for the folder to be created.
  fs::create_directories(dir_ / "manifest" / "in-the-way");
  const std::string error = hu::CommitHotUpdate(root(), {}, manifestText(newManifest_), newVersion_);
  EXPECT_NE(error.find((dir_ / "manifest").string()), std::string::npos) << error;
  // The manifest is written before the version, so its failure ends the commit while 1.0 is still
  // installed.
  EXPECT_EQ(installedVersion(), "1.0");
}

TEST(HotUpdateObsoleteFiles, OnlyRegularFilesInsideTheDataDirectoryAreDeleted) {
  testsupport::TempDir root;
  testsupport::LogCapture log;
  const fs::path dir = root.path() / "data";
  writeFile(dir / "old.txt", "x");
  writeFile(dir / "sub" / "old.ab", "x");
  writeFile(root.path() / "outside.txt", "keep");
  fs::create_directories(dir / "folder");
  // The update's own manifest is a regular file inside the directory and is named in the list
  // below, yet it must survive.
  writeFile(dir / "manifest", "the new manifest");
  const std::vector<ManifestConfig> list = {entry("old.txt", ""),   entry("sub/old.ab", ""), entry("../outside.txt", ""),
                                            entry("folder", ""),    entry("missing", ""),    entry("manifest", "")};
  // Of six entries only "old.txt" and "sub/old.ab" count. The path outside, the folder, the
  // missing file and the manifest are passed over without stopping the rest.
  EXPECT_EQ(hu::DeleteObsoleteFiles(dir.string(), list), 2);
  EXPECT_FALSE(fs::exists(dir / "old.txt"));
  EXPECT_FALSE(fs::exists(dir / "sub" / "old.ab"));
  EXPECT_TRUE(fs::exists(root.path() / "outside.txt"));
  EXPECT_TRUE(fs::exists(dir / "folder"));
  EXPECT_TRUE(fs::exists(dir / "manifest"));
  EXPECT_TRUE(log.contains("refused path \"../outside.txt\""));
}

TEST(DataDirectoryPath, OutsideInputStaysInsideTheDirectory) {
  // Paths are checked by their parts and joined without being normalized, so "a/./b" keeps its
  // dot. In "..a/b.." the dots belong to the names and are allowed. "a/..", "a/" and "." are
  // refused although they do not leave the directory, as none of them names a file in it.
  const std::pair<const char*, const char*> cases[] = {
      {"a.txt", "/data/a.txt"},
      {"AssetBundles/dep.all", "/data/AssetBundles/dep.all"},
      {"a/./b", "/data/a/./b"},
      {"..a/b..", "/data/..a/b.."},
      {"", nullptr},
      {"/etc/passwd", nullptr},
      {"../x", nullptr},
      {"a/../../x", nullptr},
      {"a/..", nullptr},
      {"a/", nullptr},
      {".", nullptr},
  };
  for (const auto& [relative, resolved] : cases) {
    auto got = shell::ResolveInDataDirectory("/data", relative);
    if (resolved)
      EXPECT_EQ(got.value_or("(refused)"), resolved) << relative;
    else
      EXPECT_FALSE(got) << relative << " -> " << *got;
  }
  // The explicit length keeps the zero byte in the view. As a plain C string the input would end
  // after "a" and look like a valid name.
  EXPECT_FALSE(shell::ResolveInDataDirectory("/data", std::string_view("a\0b", 3)));
}

}  // namespace
