// The way of a fetched file into the data directory without an engine: staging names and the
// entry check, where a file may go, the check and move on a real folder (the rollback keeping
// what it replaces), and the removal of stale staging files.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "shell/crypto/Md5Util.h"
#include "shell/download/DownloadStaging.h"
#include "shell/download/UpdateRollback.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
namespace ds = shell::downloadstaging;
using shell::ManifestConfig;
using testsupport::readFile;
using testsupport::writeFile;

ManifestConfig entryOf(const std::string& path, const std::string& body) {
  return ManifestConfig{path, std::int64_t(body.size()), shell::Md5Util::Get(body), true};
}

std::set<std::string> namesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) names.insert(e.path().lexically_relative(dir).generic_string());
  return names;
}

TEST(DownloadStagingNames, TheMd5NamesTheStagingFileAndDecidesTheCheck) {
  const std::string md5 = shell::Md5Util::Get("body");
  std::string upper = md5;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::string md5;
    std::int64_t size;
    std::string staging;     // of the target "/d/a.bin"
    std::string mismatch4;   // of 4 bytes whose MD5 is md5
    std::string mismatch5;   // of 5 bytes with an unknown MD5
  };
  const Case cases[] = {
      {md5, 4, "/d/a.bin." + md5 + ".download", "", "5 bytes arrived, the entry says 4"},
      {upper, 0, "/d/a.bin." + md5 + ".download", "", "its MD5 is unknown, the entry says " + md5},
      {"not-a-digest", 4, "/d/a.bin.download", "", "5 bytes arrived, the entry says 4"},
      {"", 0, "/d/a.bin.download", "", ""},
      {shell::Md5Util::Get("other"), 4, "/d/a.bin." + shell::Md5Util::Get("other") + ".download",
       "its MD5 is " + md5 + ", the entry says " + shell::Md5Util::Get("other"), "5 bytes arrived, the entry says 4"},
  };
  for (const auto& c : cases) {
    const ManifestConfig entry{"a.bin", c.size, c.md5, true};
    EXPECT_EQ(ds::StagingPathOf("/d/a.bin", entry), c.staging) << c.md5;
    EXPECT_EQ(ds::MismatchOf(entry, 4, md5), c.mismatch4) << c.md5;
    EXPECT_EQ(ds::MismatchOf(entry, 5, ""), c.mismatch5) << c.md5;
  }
}

TEST(DownloadStagingTargets, OnlyPathsInsideTheDirectoryThatAreNotTheShellsOwn) {
  shell::manifestentries::ShellFiles own;
  own.AddSettingsFile("prefs/store.db");
  const std::pair<const char*, const char*> cases[] = {
      {"a/b.bin", nullptr},
      {"../x", "refused path \"../x\": climbs out of the data directory"},
      {"/etc/passwd", "refused path \"/etc/passwd\": absolute"},
      {"./version", "refused path \"./version\": it is the shell's record file \"version\""},
      {"f.bin.download", "refused path \"f.bin.download\": it is the name of a download's staging file"},
      {"prefs/store.db-wal", "refused path \"prefs/store.db-wal\": it is the shell's settings store"},
      {"update_kept/files/a", "refused path \"update_kept/files/a\": it is one of the files the shell keeps to "
                              "roll an update back"},
  };
  for (const auto& [path, refusal] : cases) {
    auto target = ds::TargetOf("/data", ManifestConfig{path, 1, "", true}, own);
    if (!refusal) {
      EXPECT_EQ(target.valueOr("(refused)"), "/data/" + std::string(path));
    } else {
      EXPECT_FALSE(target) << path;
      EXPECT_EQ(target.error(), refusal);
    }
  }
}

class DownloadStagingStore : public ::testing::Test {
 protected:
  std::string root() const { return dir_.path().string(); }
  std::string target(const std::string& path) const { return (dir_ / path).string(); }

  // Stages `body` for `entry` and stores it; "" or the reason.
  std::string store(const ManifestConfig& entry, const std::string& body) {
    const std::string staging = ds::StagingPathOf(target(entry.path), entry);
    writeFile(staging, body);
    return ds::CheckAndStore(staging, target(entry.path), entry, root()).error();
  }

  testsupport::TempDir dir_;
};

TEST_F(DownloadStagingStore, AMatchingFileReplacesItsTargetAndAnyOtherIsRemoved) {
  writeFile(dir_ / "sub" / "a.bin", "old");
  EXPECT_EQ(store(entryOf("sub/a.bin", "new content"), "new content"), "");
  EXPECT_EQ(readFile(dir_ / "sub" / "a.bin"), "new content");

  auto shorter = entryOf("b.bin", "the body");
  EXPECT_EQ(store(shorter, "the bod"), target("b.bin") + " does not match its manifest entry: 7 bytes arrived, the entry says 8");
  auto other = entryOf("c.bin", "the body");
  EXPECT_EQ(store(other, "THE BODY"), target("c.bin") + " does not match its manifest entry: its MD5 is " +
                                          shell::Md5Util::Get("THE BODY") + ", the entry says " + other.md5);
  EXPECT_EQ(namesIn(dir_.path()), (std::set<std::string>{"sub/a.bin"}));

  // A folder where the file goes stays; the staging file goes.
  fs::create_directories(dir_ / "d.bin");
  EXPECT_EQ(store(entryOf("d.bin", "x"), "x"), "cannot write " + target("d.bin") + ": Is a directory");
  EXPECT_TRUE(fs::is_directory(dir_ / "d.bin"));
  EXPECT_EQ(namesIn(dir_.path()), (std::set<std::string>{"sub/a.bin"}));

  const std::string missing = target("e.bin.download");
  EXPECT_EQ(ds::CheckAndStore(missing, target("e.bin"), ManifestConfig{"e.bin", 0, "", true}, root())
                .error()
                .rfind("cannot read " + missing + ": ", 0),
            0u);
}

TEST_F(DownloadStagingStore, AnMd5ComputedAsTheBodyArrivedIsComparedAndTheFileNotReadAgain) {
  const auto entry = entryOf("given.bin", "the body");
  const std::string staging = ds::StagingPathOf(target(entry.path), entry);
  writeFile(staging, "the body");
  const std::string other = shell::Md5Util::Get("other");
  EXPECT_EQ(ds::CheckAndStore(staging, target(entry.path), entry, root(), {.md5 = other}).error(),
            target("given.bin") + " does not match its manifest entry: its MD5 is " + other + ", the entry says " +
                entry.md5);
  EXPECT_FALSE(fs::exists(staging));
  writeFile(staging, "the body");
  EXPECT_EQ(ds::CheckAndStore(staging, target(entry.path), entry, root(), {.md5 = entry.md5}).error(), "");
  EXPECT_EQ(readFile(dir_ / "given.bin"), "the body");
}

TEST_F(DownloadStagingStore, WhileAnUpdateCanBeRolledBackTheReplacedFileIsKeptFirst) {
  namespace rb = shell::rollback;
  writeFile(dir_ / "a.bin", "a of 1.0.0");
  ASSERT_EQ(rb::BeginKeeping(root(), "1.0.0").error(), "");
  EXPECT_EQ(store(entryOf("a.bin", "a of 1.0.1"), "a of 1.0.1"), "");
  EXPECT_EQ(store(entryOf("new.bin", "n"), "n"), "");
  EXPECT_NE(store(entryOf("refused.bin", "r"), "wrong"), "");  // nothing stored, nothing kept
  EXPECT_EQ(readFile(dir_ / "a.bin"), "a of 1.0.1");
  EXPECT_EQ(readFile(dir_ / rb::KEPT_FOLDER / "files" / "a.bin"), "a of 1.0.0");
  EXPECT_TRUE(fs::exists(dir_ / rb::KEPT_FOLDER / "added" / "new.bin"));
  EXPECT_FALSE(fs::exists(dir_ / rb::KEPT_FOLDER / "added" / "refused.bin"));
}

TEST_F(DownloadStagingStore, OnlyStagingFilesNoFetchOfTheEntriesWouldUseAreStale) {
  const auto a = entryOf("sub/a.bin", "a");
  const ManifestConfig plain{"b.bin", 1, "", true};
  const std::string old = shell::Md5Util::Get("old");
  const std::string current = "sub/a.bin." + a.md5 + ".download.part";
  for (const std::string& name : {current, "sub/a.bin." + old + ".download.part", "sub/a.bin." + old + ".download",
                                 std::string("sub/a.bin.download"), std::string("b.bin.download.part"),
                                 "b.bin." + old + ".download", std::string("sub/a.bin"), std::string("sub/notes.txt"),
                                 std::string("sub/other.bin.download"), std::string("elsewhere/a.bin.download")})
    writeFile(dir_ / name, "x");
  ds::RemoveStaleStaging(root(), {a, plain, ManifestConfig{"../outside", 1, "", true}});
  EXPECT_EQ(namesIn(dir_.path()), (std::set<std::string>{current, "b.bin.download.part", "sub/a.bin", "sub/notes.txt",
                                                          "sub/other.bin.download", "elsewhere/a.bin.download"}));
}

}  // namespace
