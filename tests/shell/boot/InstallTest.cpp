// The installed-or-not decision and the first-run install: copying, extraction with its
// progress, unsafe archive names, the cleaning of old copies and the error page.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <optional>

#include "support/BootFixture.h"

namespace fs = std::filesystem;
using boottest::Boot;
using shell::PatchScene;
using testsupport::readFile;
using testsupport::TestEngine;
using testsupport::writeFile;

// Runs each case on a fresh engine up to the hotfix check, then reads from the log and the trace
// which way the scene took to get there.
TEST(InstallDecision, Table) {
  // ReinstallAfterPage9 is an install too, one that shows page 9 on its way.
  enum Action { Install, ReinstallAfterPage9, NoInstall };
  struct Case {
    std::optional<std::string> persistent;  // version of the persistent version file
    std::string packaged;
    int flag;  // the installed flag of the packaged version
    Action expected;
  };
  // A missing version file or an unset flag leads to an install whatever the other says: 1.2.0
  // over a packaged 1.0.0 still installs with flag 0. With the flag set, the versions decide:
  // equal or newer stays, and the older 0.9.0 is reinstalled after page 9.
  const Case cases[] = {
      {std::nullopt, "1.0.0", 0, Install},  {std::nullopt, "1.0.0", 1, Install},
      {"1.0.0", "1.0.0", 0, Install},       {"1.0.0", "1.0.0", 1, NoInstall},
      {"1.2.0", "1.0.0", 1, NoInstall},     {"1.2.0", "1.0.0", 0, Install},
      {"0.9.0", "1.0.0", 1, ReinstallAfterPage9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.persistent ? *c.persistent : std::string("none")) + " / " + c.packaged + " / flag " +
                 std::to_string(c.flag));
    TestEngine t;
    Boot boot(t);
    boottest::writePackage(t.streaming(), c.packaged, boottest::sampleScripts());
    if (c.persistent) writeFile(t.persistent() / "version", boottest::versionJson(*c.persistent));
    // The key is the platform id and the packaged version, such as "10000_1.0.0", so a package
    // with another version starts with its own unset flag.
    t.settings().setInt("10000_" + c.packaged, c.flag);
    boot.start();
    ASSERT_TRUE(boot.runUntilLogged("start check hotfix files"));
    // Comparing the two truth values also checks the opposite case: a NoInstall row must not log
    // the copying.
    EXPECT_EQ(t.logged("first time in game, copy assets"), c.expected != NoInstall);
    EXPECT_EQ(boot.traced("Main/tips_controller page=9"), c.expected == ReinstallAfterPage9);
    EXPECT_EQ(boot.traced("Main/tips_controller page=1"), c.expected != NoInstall);
    EXPECT_EQ(boot.page(), 2 /* checking */);
    // Holds in each row: an install sets the flag, and a row without one had it set already.
    EXPECT_EQ(t.settings().getInt("10000_" + c.packaged), 1);
  }
}

TEST(FirstRunInstall, CopiesThePackagedFilesAndExtractsFoldersAndFilesWithProgressToNOfN) {
  TestEngine t;
  Boot boot(t);
  boottest::writePackage(t.streaming(), "1.0.0", boottest::sampleScripts());
  boot.start();
  ASSERT_TRUE(boot.runUntilLogged("start check hotfix files"));

  const fs::path d = t.persistent();
  // Compared with the packaged files, so the check follows whatever writePackage writes.
  for (const char* name : {"version", "manifest", "AssetBundles/dep.all", "AssetBundles/AssetBundles",
                           "AssetBundles/AssetBundles.manifest"})
    EXPECT_EQ(readFile(d / name), readFile(t.streaming() / name)) << name;
  EXPECT_EQ(readFile(d / "LuaPath" / "Main.lua.txt"), "main");
  EXPECT_EQ(readFile(d / "LuaPath" / "game" / "Boot.lua.txt"), "boot");
  EXPECT_EQ(readFile(d / "LuaPath" / "common" / "deep" / "util.lua.txt"), "util");
  // The copied archive is removed once its contents are extracted.
  EXPECT_FALSE(fs::exists(d / "LuaPath.zip"));
  // Directory entries count neither way: the bar ends at 3 of 3.
  EXPECT_TRUE(boot.traced("Main/download_bar value=3 max=3"));
  // The archive has five entries, two of them directories, so both the label and the bar reach
  // their end after three files.
  EXPECT_TRUE(boot.traced("Main/down_load_label text=100%"));
  EXPECT_FALSE(boot.traced("Main/download_bar value=4 max=4"));
  EXPECT_TRUE(t.logged("extract finished cost "));
  EXPECT_TRUE(t.logged("on get hot fix"));
}

TEST(FirstRunInstall, UnsafeEntryNamesAreRefusedAndNothingIsWrittenOutsideTheFolder) {
  TestEngine t;
  Boot boot(t);
  testsupport::ZipBuilder zip;
  // The first five names leave the target folder in different ways: through parent steps, an
  // absolute path, backslashes and a drive prefix. The last one merely contains a "." step, which
  // is dropped, so it lands at ok/fine.lua.txt.
  zip.add("../evil", "x").add("../../evil2", "x").add("/abs/evil3", "x").add("a\\..\\..\\evil4", "x")
      .add("C:/evil5", "x").add("ok/./fine.lua.txt", "fine");
  boottest::writePackage(t.streaming(), "1.0.0", zip);
  boot.start();
  ASSERT_TRUE(boot.runUntilLogged("start check hotfix files"));

  // This is where "../evil" would land when joined to the LuaPath folder.
  EXPECT_FALSE(fs::exists(t.persistent() / "evil"));
  EXPECT_FALSE(fs::exists(t.root() / "evil2"));
  EXPECT_FALSE(fs::exists("/abs/evil3"));
  EXPECT_EQ(readFile(t.persistent() / "LuaPath" / "ok" / "fine.lua.txt"), "fine");
  int files = 0;
  // Counting what is there, instead of testing known names, also finds a refused entry written
  // under a changed name.
  for (auto& e : fs::recursive_directory_iterator(t.persistent() / "LuaPath")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  EXPECT_EQ(t.countLogged("refused the archive entry", engine::LogType::Error), 5);
  // Refused entries are left out of the total as well, so the bar still fills: 1 of 1, not 1 of 6.
  EXPECT_TRUE(boot.traced("Main/download_bar value=1 max=1"));
}

TEST(FirstRunInstall, OldCopiesAreMatchedByTheirNameInsideTheDataDirectoryNotItsPath) {
  TestEngine t;
  // The data directory's own path holds "version", "manifest" and "LuaPath".
  const fs::path d = t.root() / "manifest-version-LuaPath" / "data";
  fs::create_directories(d / "LuaPath" / "old");
  fs::create_directories(d / "AssetBundles");
  // The first five names belong to an install and must go. The last three hold state that has to
  // survive a reinstall.
  for (const char* name : {"version", "manifest", "manifest_later", "LuaPath.zip", "AssetBundles/dep.all",
                           "login_hotfix_download_iddonwload_cache.txt", "later_been_loaded_files", "settings.sqlite3"})
    writeFile(d / name, "old");
  // Points the engine at the specially named directory before the scene is created.
  t->app().setPaths({d.string(), t.streaming().string(), t.package().string()});
  auto* scene = t->createObject("PatchScene")->addComponent<PatchScene>();
  // Called directly and without running a frame, so the result comes from the cleaning alone.
  scene->ClearPersistentPath();

  for (const char* gone : {"version", "manifest", "manifest_later", "LuaPath.zip", "LuaPath", "AssetBundles"})
    EXPECT_FALSE(fs::exists(d / gone)) << gone;
  // Matching on the full path would delete these too, since each path contains
  // "manifest-version-LuaPath".
  for (const char* kept : {"login_hotfix_download_iddonwload_cache.txt", "later_been_loaded_files", "settings.sqlite3"})
    EXPECT_TRUE(fs::exists(d / kept)) << kept;
}

TEST(FirstRunInstall, AMissingPackagedFileShowsTheErrorPageWhoseConfirmInstallsAgainFromZeroedCounters) {
  {
  // The inner block ends the first engine and its Boot before the second pair is made, because a
  // Boot's destructor clears the trace listener.
  TestEngine t;
  Boot boot(t);
  boottest::writePackage(t.streaming(), "1.0.0", boottest::sampleScripts());
  // Removed after the package is written, so the copying fails on this file alone.
  fs::remove(t.streaming() / "manifest");
  boot.start();
  ASSERT_TRUE(t.runUntilWall([&] { return boot.page() == 12 /* install failed */; }));
  EXPECT_TRUE(t.logged("cannot read the packaged file " + (t.streaming() / "manifest").string()));
  EXPECT_FALSE(t.logged("start check hotfix files"));

  boot.confirm();
  boot.confirm();  // a second press while the install runs starts nothing more
  // The page number is the same for the first failure, so the count of 2 is what proves that the
  // second install ran and failed.
  ASSERT_TRUE(t.runUntilWall([&] { return boot.page() == 12 /* install failed */ && t.countLogged("the install failed", engine::LogType::Error) == 2; }));
  EXPECT_EQ(t.countLogged("an install is already running", engine::LogType::Warning), 1);

  writeFile(t.streaming() / "manifest", R"({"assetsList":[]})");
  // Drops the lines of the failed rounds, so the full bar found below comes from this install.
  boot.trace.clear();
  boot.confirm();
  ASSERT_TRUE(boot.runUntilLogged("start check hotfix files"));
  EXPECT_TRUE(boot.traced("Main/download_bar value=3 max=3"));
  EXPECT_EQ(readFile(t.persistent() / "LuaPath" / "Main.lua.txt"), "main");
  }

  // A second install in the same process (a new boot scene) counts from zero again.
  TestEngine second;
  Boot again(second);
  boottest::writePackage(second.streaming(), "1.0.0", boottest::sampleScripts());
  again.start();
  ASSERT_TRUE(again.runUntilLogged("start check hotfix files"));
  // Counters carried over from the first install would show a larger total than 3 here.
  EXPECT_TRUE(again.traced("Main/download_bar value=3 max=3"));
}

TEST(FirstRunInstall, AnArchiveThatCannotBeExtractedShowsTheErrorPage) {
  TestEngine t;
  Boot boot(t);
  boottest::writePackage(t.streaming(), "1.0.0", boottest::sampleScripts());
  // The file can be read, so the copying succeeds and the failure comes when the archive is
  // opened.
  writeFile(t.streaming() / "LuaPath.zip", "this is no zip archive");
  boot.start();
  ASSERT_TRUE(t.runUntilWall([&] { return boot.page() == 12 /* install failed */; }));
  // The path named is the copy in the persistent folder, not the packaged file.
  EXPECT_TRUE(t.logged("cannot open the archive " + (t.persistent() / "LuaPath.zip").string()));
  EXPECT_FALSE(t.logged("start check hotfix files"));
  EXPECT_EQ(t.settings().getInt("10000_1.0.0"), 0);
}

// The install copies a file of a directory package the way the package's reads take it:
// through a link that stays inside the package, never through one that leads outside.
TEST(FirstRunInstall, ACopyFollowsALinkOnlyWhileItStaysInsideTheDirectoryPackage) {
  for (const bool outside : {true, false}) {
    SCOPED_TRACE(outside ? "a link out of the package" : "a link inside the package");
    TestEngine t;
    Boot boot(t);
    boottest::writePackage(t.streaming(), "1.0.0", boottest::sampleScripts());
    const fs::path linked = t.streaming() / "AssetBundles" / "AssetBundles.manifest";
    const fs::path target = outside ? t.root() / "private.txt" : t.package() / "shared" / "bundles.manifest";
    writeFile(target, "the link's target");
    fs::remove(linked);
    fs::create_symlink(target, linked);
    boot.start();
    const fs::path copy = t.persistent() / "AssetBundles" / "AssetBundles.manifest";
    if (outside) {
      ASSERT_TRUE(t.runUntilWall([&] { return boot.page() == 12 /* install failed */; }));
      EXPECT_TRUE(t.logged("[PatchScene] cannot read the packaged file " + linked.string()));
      EXPECT_TRUE(t.logged("is a link that leads outside the archive"));
      EXPECT_FALSE(fs::exists(copy));
      EXPECT_EQ(t.settings().getInt("10000_1.0.0"), 0);
    } else {
      ASSERT_TRUE(boot.runUntilLogged("start check hotfix files"));
      EXPECT_EQ(readFile(copy), "the link's target");
    }
  }
}

namespace {

// True if a file or folder with a temporary extension remains at any depth. extension() gives the
// last one, so "Main.lua.part" is found by ".part".
bool anyTemporaryFileUnder(const fs::path& root) {
  for (auto& e : fs::recursive_directory_iterator(root)) {
    const auto ext = e.path().extension();
    if (ext == ".part" || ext == ".tmp") return true;
  }
  return false;
}

// Flips the CRC that the central directory records for `name`.
void corruptCrc(const fs::path& zip, const std::string& name) {
  // Patches the written archive in memory, because the builder records correct CRCs.
  std::string bytes = readFile(zip);
  // Walks the central directory headers by their signature. Searching on from at + 4 steps past
  // the one just examined.
  for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
    // The name length is a little-endian 16-bit number at offset 28. The casts keep bytes above
    // 127 from turning negative. For "zz/broken.lua.txt" the bytes 17 and 0 give 17.
    const std::size_t length = std::uint8_t(bytes[at + 28]) | std::uint8_t(bytes[at + 29]) << 8;
    // The name follows the 46 fixed bytes of the header. Comparing over the recorded length
    // demands the whole name, not just a common beginning.
    if (bytes.compare(at + 46, length, name) == 0) {
      // The CRC starts at offset 16. XOR with a nonzero value is certain to change the byte, so
      // the entry cannot match by chance.
      bytes[at + 16] = char(bytes[at + 16] ^ 0x55);
      writeFile(zip, bytes);
      return;
    }
  }
  FAIL() << name << " is not in " << zip;
}

}  // namespace

TEST(FirstRunInstall, AReinstallOfAnInstalledVersionClearsItsFlagBeforeTouchingAFile) {
  // The version file is gone, so the version installed before installs again; it fails.
  TestEngine t;
  Boot boot(t);
  boottest::writePackage(t.streaming(), "1.0.0", boottest::sampleScripts());
  writeFile(t.streaming() / "LuaPath.zip", "this is no zip archive");
  // A set flag together with a missing version file leads to an install, as in the decision table.
  t.settings().setInt("10000_1.0.0", 1);
  boot.start();
  ASSERT_TRUE(t.runUntilWall([&] { return boot.page() == 12 /* install failed */; }));
  // The next start must not take the partial install as done.
  EXPECT_EQ(t.settings().getInt("10000_1.0.0", 0), 0);
  // The version file was copied before the extraction failed. With the flag still at 1 the next
  // start would see equal versions and skip the install.
  EXPECT_TRUE(fs::exists(t.persistent() / "version"));
}

TEST(FirstRunInstall, AFailedExtractionRemovesWhatItWroteBeforeTheErrorPage) {
  // A folder of its own goes whole; the data directory itself keeps everything but the
  // archive's files.
  for (const char* folder : {"LuaPath", ""}) {
    SCOPED_TRACE(std::string("folder \"") + folder + "\"");
    TestEngine t;
    Boot boot(t);
    auto scripts = boottest::sampleScripts();
    for (int i = 0; i < 40; ++i)
      scripts.add("many/file" + std::to_string(i) + ".lua.txt", std::string(5000, 'a' + i % 26));
    scripts.add("zz/broken.lua.txt", "this entry's recorded CRC is wrong");
    boottest::writePackage(t.streaming(), "1.0.0", scripts);
    corruptCrc(t.streaming() / "LuaPath.zip", "zz/broken.lua.txt");
    auto* scene = boot.start();
    scene->extractFolders = {folder};
    ASSERT_TRUE(t.runUntilWall([&] { return boot.page() == 12 /* install failed */; }));
    const fs::path target = t.persistent() / folder;
    EXPECT_TRUE(t.logged("cannot extract " + (t.persistent() / "LuaPath.zip").string()));
    EXPECT_TRUE(t.logged("zz/broken.lua.txt"));
    EXPECT_FALSE(fs::exists(t.persistent() / "LuaPath"));
    EXPECT_FALSE(fs::exists(target / "Main.lua.txt"));
    EXPECT_FALSE(fs::exists(target / "many" / "file0.lua.txt"));
    EXPECT_FALSE(fs::exists(t.persistent() / "LuaPath.zip"));
    EXPECT_TRUE(fs::exists(t.persistent() / "version"));  // copied, not extracted
    EXPECT_FALSE(anyTemporaryFileUnder(t.persistent()));
    EXPECT_EQ(t.settings().getInt("10000_1.0.0", 0), 0);
  }
}

// Makes a write fail in two ways that come from the operating system, and checks that its reason
// reaches the log and that the flag stays unset.
TEST(FirstRunInstall, AWriteFailureDuringExtractionNamesTheSystemsReasonAndLeavesTheFlagUnset) {
  struct Case {
    const char* what;
    bool sizeLimit;  // otherwise the target folder cannot be written
  };
  for (const Case c : {Case{"target folder cannot be written", false}, Case{"file size limit", true}}) {
    SCOPED_TRACE(c.what);
    TestEngine t;
    Boot boot(t);
    auto scripts = boottest::sampleScripts();
    // One MiB of spaces compresses so well that copying the archive stays below the size limit,
    // and the limit is met by the extracted file.
    scripts.add("big.lua.txt", std::string(1 << 20, ' '));  // deflates to a few KiB
    boottest::writePackage(t.streaming(), "1.0.0", scripts);
    std::string reason;
    struct rlimit oldLimit {};
    if (c.sizeLimit) {
      // Any write past 256 KiB fails with EFBIG, also for root.
      std::signal(SIGXFSZ, SIG_IGN);
      // The signal is ignored before the limit is set, since its default action would end the test
      // process instead of letting the write return an error. The old limit is kept to be put
      // back.
      getrlimit(RLIMIT_FSIZE, &oldLimit);
      struct rlimit limit = oldLimit;
      // Lowers the soft limit and leaves the hard one, so an ordinary user may raise it again.
      limit.rlim_cur = 256 * 1024;
      setrlimit(RLIMIT_FSIZE, &limit);
      reason = "cannot write " + (t.persistent() / "LuaPath" / "big.lua.txt").string() + ": File too large";
    } else {
      // A read-only folder; root writes into one anyway, so for root a file stands in the folder's place.
      const fs::path locked = t.persistent() / "locked";
      // Each branch has its own system message, so the expected reason is chosen along with the
      // obstacle.
      if (geteuid() == 0) {
        writeFile(locked, "a file, not a folder");
        reason = ": Not a directory";
      } else {
        fs::create_directories(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        reason = ": Permission denied";
      }
    }
    auto* scene = boot.start();
    // Changed after the scene is built but before the engine runs, so the install already extracts
    // into the blocked place.
    if (!c.sizeLimit) scene->extractFolders = {"locked/LuaPath"};
    // Kept in a variable so that the limit is restored before an assertion can leave the test. A
    // limit left in place would affect the tests that follow in this process.
    const bool failed = t.runUntilWall([&] { return boot.page() == 12 /* install failed */; });
    if (c.sizeLimit) setrlimit(RLIMIT_FSIZE, &oldLimit);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(t.logged(reason)) << reason;
    EXPECT_EQ(t.settings().getInt("10000_1.0.0", 0), 0);
    EXPECT_FALSE(t.logged("start check hotfix files"));
    EXPECT_FALSE(fs::exists(t.persistent() / "LuaPath" / "Main.lua.txt"));
    EXPECT_FALSE(anyTemporaryFileUnder(t.persistent()));
    std::error_code ec;
    // Gives the folder its rights back so that it can be removed afterwards. The error code
    // swallows the failure in the size-limit case, where no such folder exists.
    fs::permissions(t.persistent() / "locked", fs::perms::owner_all, ec);
  }
}

TEST(FirstRunInstall, ABlankPackagedVersionIsABadVersionRecordAndInstallsNothing) {
  TestEngine t;
  Boot boot(t);
  // The record is valid JSON and its version is an empty string.
  boottest::writePackage(t.streaming(), "", boottest::sampleScripts());
  boot.start();
  ASSERT_TRUE(t.runUntilWall([&] { return boot.page() == 12 /* install failed */; }));
  EXPECT_TRUE(t.logged("bad version record"));
  // The refusal comes before the install begins, so no file is copied.
  EXPECT_FALSE(t.logged("first time in game, copy assets"));
  EXPECT_FALSE(fs::exists(t.persistent() / "version"));
  // With an empty version the flag's key would be just the platform prefix.
  EXPECT_FALSE(t.settings().hasKey("10000_"));

  // The confirm reads the packaged version again: fixed, it installs.
  writeFile(t.streaming() / "version", boottest::versionJson("1.0.0"));
  boot.confirm();
  ASSERT_TRUE(boot.runUntilLogged("start check hotfix files"));
  // The flag is stored under the corrected version.
  EXPECT_EQ(t.settings().getInt("10000_1.0.0"), 1);
}

// Ends the scene while its extraction still has work, and checks that neither the success path nor
// the failure path runs afterwards.
TEST(FirstRunInstall, DestroyingTheBootSceneMidInstallCancelsItsJobsCleanly) {
  TestEngine t;
  Boot boot(t);
  auto scripts = boottest::sampleScripts();
  // 300 files of 20000 bytes make about 6 MB, enough work to be caught in the middle.
  for (int i = 0; i < 300; ++i) scripts.add("many/file" + std::to_string(i) + ".lua.txt", std::string(20000, 'x'));
  boottest::writePackage(t.streaming(), "1.0.0", scripts);
  boot.start();
  ASSERT_TRUE(boot.runUntilLogged("all loaded ~~~~~~"));
  t->destroy(boot.scene->sceneObject());
  // The component went with its object, and page() would otherwise read through a dangling
  // pointer.
  boot.scene = nullptr;
  // Waits for the job queue to empty, so the checks below see the files as the cancelled jobs
  // leave them.
  ASSERT_TRUE(t.runUntilWall([&] { return t->jobs().pending() == 0; }));
  // A few more frames give a late completion the chance to run, which would then show in the log.
  t.frames(5);
  EXPECT_FALSE(t.logged("start check hotfix files"));
  EXPECT_FALSE(t.logged("the install failed"));
  // An interrupted install must be repeated at the next start.
  EXPECT_EQ(t.settings().getInt("10000_1.0.0", 0), 0);
  EXPECT_FALSE(anyTemporaryFileUnder(t.persistent()));
}
