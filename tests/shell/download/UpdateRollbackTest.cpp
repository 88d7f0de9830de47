// The kept version of a hot update and its restore: the files an update replaces, adds and
// deletes, and the old records, from the first stored file through the commit to the restore;
// a restore ended at each of its steps and finished by the next start; a second update
// committed before the first reported up; the launch record.

#include <gtest/gtest.h>

#include <map>

#include "shell/download/AssetsDownloadManager.h"
#include "shell/download/HotUpdate.h"
#include "shell/download/UpdateRollback.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
namespace hu = shell::hotupdate;
namespace rb = shell::rollback;
using shell::ManifestConfig;
using shell::ManifestList;
using shell::VersionConfig;
using testsupport::readFile;
using testsupport::writeFile;

ManifestConfig entry(const std::string& path, const std::string& md5) { return ManifestConfig{path, 1, md5, true}; }

std::string manifestText(const std::vector<ManifestConfig>& entries) {
  ManifestList list;
  list.assetsList = entries;
  return list.ToJson();
}

std::string versionText(const std::string& version) {
  VersionConfig v;
  v.version = version;
  return v.ToJson();
}

// Every regular file of the directory with its content, the shell's launch record aside.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[e.path().lexically_relative(dir).generic_string()] = readFile(e.path());
  files.erase(rb::LAUNCH_RECORD);
  return files;
}

class RollbackTest : public ::testing::Test {
 protected:
  // Version 1.0.0: "a" is replaced by the update, "gone" deleted, "same" left alone; the
  // old version owes nothing deferred but has a been-loaded list.
  void SetUp() override {
    writeFile(dir_ / "version", versionText("1.0.0"));
    writeFile(dir_ / "manifest", manifestText(old_));
    writeFile(dir_ / "later_been_loaded_files", ",x");
    writeFile(dir_ / "a", "a 1.0.0");
    writeFile(dir_ / "sub" / "gone", "gone 1.0.0");
    writeFile(dir_ / "same", "same");
    before_ = snapshot(dir_.path());
  }

  std::string root() const { return dir_.path().string(); }

  // What the downloader does for one checked file.
  void store(const std::string& path, const std::string& content) {
    rb::KeepBeforeStore(root(), path);
    writeFile(dir_ / path, content);
  }

  // The update to `version` as the boot flow runs it: keeping begun, the files stored (one
  // of them twice, as a retried fetch), the records kept, the commit, the obsolete files.
  void update(const std::string& version, const std::vector<ManifestConfig>& manifest,
              const std::vector<std::pair<std::string, std::string>>& files,
              const std::vector<ManifestConfig>& obsolete) {
    ASSERT_EQ(rb::BeginKeeping(root(), rb::InstalledVersion(root())).error(), "");
    for (const auto& [path, content] : files) store(path, content);
    for (const auto& [path, content] : files) store(path, content);
    ASSERT_EQ(rb::KeepRecords(root()).error(), "");
    ASSERT_EQ(hu::CommitHotUpdate(root(), {entry("later", "l")}, manifestText(manifest),
                                  VersionConfig::Parse(versionText(version)).value())
                  .error(),
              "");
    hu::DeleteObsoleteFiles(root(), obsolete);
  }

  void update101() { update("1.0.1", new_, {{"a", "a 1.0.1"}, {"new/n", "n 1.0.1"}}, {entry("sub/gone", "g")}); }

  testsupport::TestEngine engine_;
  testsupport::TempDir dir_;
  std::vector<ManifestConfig> old_{entry("a", "a0"), entry("sub/gone", "g"), entry("same", "s")};
  std::vector<ManifestConfig> new_{entry("a", "a1"), entry("new/n", "n1"), entry("same", "s")};
  std::map<std::string, std::string> before_;
};

TEST_F(RollbackTest, TheUpdateKeepsWhatItReplacesAndDeletesAndTheRestoreBringsItAllBack) {
  EXPECT_FALSE(rb::IsKeeping(root()));
  rb::KeepBeforeStore(root(), "a");  // nothing is kept before an update begins
  EXPECT_FALSE(fs::exists(dir_ / rb::KEPT_FOLDER));

  update101();
  EXPECT_EQ(readFile(dir_ / "a"), "a 1.0.1");
  EXPECT_FALSE(fs::exists(dir_ / "sub/gone"));
  EXPECT_TRUE(fs::exists(dir_ / "manifest_later"));
  EXPECT_FALSE(fs::exists(dir_ / "later_been_loaded_files"));
  // Moved, not copied: the kept copies are the old files themselves.
  const fs::path kept = dir_ / rb::KEPT_FOLDER;
  EXPECT_EQ(readFile(kept / "files/a"), "a 1.0.0");
  EXPECT_EQ(readFile(kept / "files/sub/gone"), "gone 1.0.0");
  EXPECT_TRUE(fs::exists(kept / "added/new/n"));
  EXPECT_FALSE(fs::exists(kept / "files/same"));
  EXPECT_EQ(readFile(kept / "records/version"), versionText("1.0.0"));
  EXPECT_EQ(rb::UnconfirmedVersion(root(), "1.0.1"), "1.0.1");
  EXPECT_EQ(rb::KeptVersion(root()), "1.0.0");

  const auto result = rb::Restore(root(), "1.0.1", {"login_hotfix_download_iddonwload_cache.txt"});
  ASSERT_EQ(result.error(), "");
  EXPECT_EQ(result->from, "1.0.1");
  EXPECT_EQ(result->to, "1.0.0");
  EXPECT_EQ(result->files, 2);
  EXPECT_EQ(result->removed, 1);
  auto after = snapshot(dir_.path());
  EXPECT_EQ(after, before_);  // "manifest_later" is gone again: 1.0.0 had none
  EXPECT_EQ(rb::ReadLaunchRecord(root()).refused, "1.0.1");
  EXPECT_FALSE(rb::IsKeeping(root()));
  EXPECT_FALSE(rb::UnconfirmedVersion(root(), "1.0.0"));
}

TEST_F(RollbackTest, ARestoreEndedAtAnyStepIsFinishedByTheNextStart) {
  update101();
  const auto clean = [&] {
    testsupport::TempDir other;
    fs::copy(dir_.path(), other.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    EXPECT_EQ(rb::Restore(other.path().string(), "1.0.1").error(), "");
    return snapshot(other.path());
  }();
  ASSERT_EQ(clean, before_);

  struct Ended {};
  const rb::RestorePoint points[] = {rb::RestorePoint::Marked,     rb::RestorePoint::AddedRemoved,
                                     rb::RestorePoint::FileBack,   rb::RestorePoint::RecordsBack,
                                     rb::RestorePoint::Remembered, rb::RestorePoint::Cleared};
  for (const auto point : points) {
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove_all(e.path());
    SetUp();
    update101();
    EXPECT_THROW(rb::Restore(root(), "1.0.1", {},
                             [&](rb::RestorePoint p) {
                               if (p == point) throw Ended{};
                             }),
                 Ended);
    // The next start: a restore under way is finished first, whatever the version file says.
    if (point != rb::RestorePoint::Cleared) {
      ASSERT_TRUE(rb::RestorePending(root())) << int(point);
      const auto result = rb::Restore(root(), rb::InstalledVersion(root()));
      ASSERT_EQ(result.error(), "") << int(point);
      EXPECT_EQ(result->from, "1.0.1") << int(point);
    }
    EXPECT_FALSE(rb::RestorePending(root()));
    EXPECT_EQ(snapshot(dir_.path()), before_) << int(point);
    EXPECT_EQ(rb::ReadLaunchRecord(root()).refused, "1.0.1") << int(point);
  }
}

TEST_F(RollbackTest, ACommitRunAgainKeepsTheFirstRecords) {
  ASSERT_EQ(rb::BeginKeeping(root(), "1.0.0").error(), "");
  store("a", "a 1.0.1");
  ASSERT_EQ(rb::KeepRecords(root()).error(), "");
  struct Ended {};
  const auto newVersion = VersionConfig::Parse(versionText("1.0.1")).value();
  EXPECT_THROW(hu::CommitHotUpdate(root(), {}, manifestText(new_), newVersion,
                                   [](hu::CommitPoint p) {
                                     if (p == hu::CommitPoint::Manifest) throw Ended{};
                                   }),
               Ended);
  // The next start runs the update again over the new manifest and the old version.
  EXPECT_FALSE(rb::UnconfirmedVersion(root(), "1.0.0"));
  ASSERT_EQ(rb::BeginKeeping(root(), "1.0.0").error(), "");
  store("a", "a 1.0.1");
  ASSERT_EQ(rb::KeepRecords(root()).error(), "");
  ASSERT_EQ(hu::CommitHotUpdate(root(), {}, manifestText(new_), newVersion).error(), "");
  ASSERT_EQ(rb::Restore(root(), "1.0.1").error(), "");
  EXPECT_EQ(readFile(dir_ / "manifest"), manifestText(old_));
  EXPECT_EQ(readFile(dir_ / "a"), "a 1.0.0");
}

TEST_F(RollbackTest, ASecondUpdateBeforeTheReportKeepsTheLastConfirmedVersion) {
  update101();
  // 1.0.2 replaces a file of 1.0.1 only, a file of 1.0.1 and 1.0.0, and drops a file 1.0.1 added.
  update("1.0.2", {entry("a", "a2"), entry("same", "s2")}, {{"a", "a 1.0.2"}, {"same", "same 1.0.2"}},
         {entry("new/n", "n1")});
  EXPECT_EQ(rb::KeptVersion(root()), "1.0.0");
  EXPECT_EQ(rb::UnconfirmedVersion(root(), "1.0.2"), "1.0.2");
  EXPECT_FALSE(fs::exists(dir_ / rb::KEPT_FOLDER / "files/new/n"));  // not 1.0.0's
  const auto result = rb::Restore(root(), "1.0.2");
  ASSERT_EQ(result.error(), "");
  EXPECT_EQ(result->to, "1.0.0");
  EXPECT_EQ(snapshot(dir_.path()), before_);
}

TEST_F(RollbackTest, TheReportDropsTheKeptFilesAndDeletionsThenGoAsBefore) {
  update101();
  rb::DropKept(root(), "version 1.0.1 reported that it is up");
  EXPECT_FALSE(fs::exists(dir_ / rb::KEPT_FOLDER));
  EXPECT_FALSE(rb::UnconfirmedVersion(root(), "1.0.1"));
  EXPECT_NE(rb::Restore(root(), "1.0.1").error(), "");
  EXPECT_EQ(readFile(dir_ / "a"), "a 1.0.1");
  writeFile(dir_ / "old", "x");
  EXPECT_EQ(hu::DeleteObsoleteFiles(root(), {entry("old", "o")}), 1);
  EXPECT_FALSE(fs::exists(dir_ / "old"));
  // A manifest naming the kept folder or the launch record gets nothing of them.
  ASSERT_EQ(rb::BeginKeeping(root(), "1.0.1").error(), "");
  writeFile(dir_ / rb::LAUNCH_RECORD, "{}");
  rb::KeepBeforeStore(root(), std::string(rb::KEPT_FOLDER) + "/index");
  EXPECT_TRUE(rb::IsKeeping(root()));
  EXPECT_EQ(hu::DeleteObsoleteFiles(
                root(), {entry(rb::LAUNCH_RECORD, "r"), entry(std::string(rb::KEPT_FOLDER) + "/index", "i")}),
            0);
  EXPECT_TRUE(fs::exists(dir_ / rb::LAUNCH_RECORD));
  EXPECT_TRUE(rb::IsKeeping(root()));
}

TEST(LaunchRecord, RoundTripAndUnusableTextCountsAsEmpty) {
  testsupport::TestEngine engine;
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  EXPECT_EQ(rb::ReadLaunchRecord(dir.path().string()).version, "");
  rb::LaunchRecord record{"1.0.1", 1, true, "0.9"};
  ASSERT_EQ(rb::WriteLaunchRecord(dir.path().string(), record).error(), "");
  const auto read = rb::ReadLaunchRecord(dir.path().string());
  EXPECT_EQ(read.version, "1.0.1");
  EXPECT_EQ(read.failedLaunches, 1);
  EXPECT_TRUE(read.launching);
  EXPECT_EQ(read.refused, "0.9");
  writeFile(dir.path() / rb::LAUNCH_RECORD, "{ torn");
  EXPECT_EQ(rb::ReadLaunchRecord(dir.path().string()).version, "");
  EXPECT_TRUE(log.contains("the launch record is unusable"));
}

}  // namespace
