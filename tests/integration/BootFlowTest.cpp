// The two typical boot runs up to the script hotfix check: in process on the virtual clock,
// and through the player's command line as a new user would run it.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>

#include "support/BootFixture.h"
#include "support/Paths.h"
#include "support/PlayerProcess.h"

namespace fs = std::filesystem;
using boottest::Boot;
using shell::PatchScene;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::TestEngine;
using testsupport::writeFile;

// Two engines run one after the other on the same data folder, as two launches of the player
// would. The first must install the scripts, the second must find them and skip the install.
TEST(BootFlow, FirstRunInstallsThenTheSecondRunGoesStraightToTheHotfixCheck) {
  TempDir data("boot-data");
  // Points the engine at the shared data folder but keeps its own streaming and package folders,
  // so only the data passes from run to run. It has to be called before the boot starts.
  const auto useData = [&](TestEngine& t) {
    t->app().setPaths({data.path().string(), t.streaming().string(), t.package().string()});
  };
  {
    TestEngine t;
    useData(t);
    Boot boot(t);
    boottest::writePackage(t.streaming(), "1.0.0", boottest::sampleScripts());
    boot.start();
    ASSERT_TRUE(boot.runUntilLogged("start check hotfix files", 60));
    EXPECT_TRUE(boot.traced("Main/tips_controller page=1"));
    EXPECT_TRUE(boot.traced("Main/download_bar value=3 max=3"));
    EXPECT_TRUE(boot.traced("Main/tips_controller page=2"));
    // The archive is only a step on the way: after the install it must be gone and its unpacked
    // scripts must be there.
    EXPECT_FALSE(fs::exists(data / "LuaPath.zip"));
    EXPECT_TRUE(fs::exists(data / "LuaPath" / "game" / "Boot.lua.txt"));
    EXPECT_EQ(t.settings().getInt("10000_1.0.0"), 1);
    // Page 1 came up half a second before the copy began.
    EXPECT_GE(t->time().time, 0.5);
  }
  {
    TestEngine t;
    useData(t);
    Boot boot(t);
    boottest::writePackage(t.streaming(), "1.0.0", boottest::sampleScripts());
    // The first run ended with this flag at 1. Setting it by hand keeps the second run from
    // depending on settings that pass between engines.
    t.settings().setInt("10000_1.0.0", 1);
    boot.start();
    ASSERT_TRUE(boot.runUntilLogged("local files check over ~", 60));
    // Neither the install message nor page 1 may appear, which shows that the install was skipped
    // and not just repeated quickly.
    EXPECT_FALSE(t.logged("first time in game"));
    EXPECT_FALSE(boot.traced("Main/tips_controller page=1"));
    // The page numbers are the UI package's (demo/resources), as the README lists them.
    EXPECT_EQ(boot.page(), 2);
  }
}

namespace {

using testsupport::printed;
using testsupport::ProcessResult;
using testsupport::runPlayer;
using Args = std::vector<std::string>;

// A package as ./dev run prepares it: the demo's resources and a package of our own.
struct PlayerPackage {
  // The two paths below are built from this folder, so it must stay the first member.
  TempDir dir{"player-boot"};
  fs::path package = dir / "package";
  // The spaces and the words in this name catch code that splits arguments at spaces or looks for
  // "manifest" or "version" anywhere in a full path.
  fs::path data = dir / "data with manifest and version in its path";
  PlayerPackage(const std::string& version = "1.0.0") {
    fs::create_directories(package / "resources");
    fs::copy(boottest::sourceRoot() / "demo" / "resources", package / "resources", fs::copy_options::recursive);
    boottest::writePackage(package / "assets", version, boottest::sampleScripts());
  }
  // On the virtual clock a run also gets an exit limit of 30, so it ends even if the awaited log
  // line never comes. On the real clock there is no such limit and the caller has to stop the
  // player.
  Args args(const Args& extra, const std::string& clock = "virtual") const {
    Args all{"--package", package.string(), "--data", data.string(), "--clock", clock};
    if (clock == "virtual") all.insert(all.end(), {"--exit-after", "30"});
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  }
};

}  // namespace

// The steps share one package and one data folder and build on each other, so their order matters:
// install, repeat, newer package, broken package, then screen options.
TEST(PlayerBoot, TypicalRunsNewerPackageErrorPageAndScreenOptions) {
  PlayerPackage p;
  const Args untilHotfix{"--trace-ui", "--exit-on-log", "start check hotfix files"};
  // Download records of an earlier version survive the install.
  fs::create_directories(p.data);
  writeFile(p.data / "login_hotfix_download_iddonwload_cache.txt", ",a,b");

  ProcessResult first = runPlayer(p.args(untilHotfix));
  EXPECT_EQ(first.status, 0) << first.output;
  EXPECT_TRUE(printed(first, "ui Main/tips_controller page=1\n")) << first.output;
  EXPECT_TRUE(printed(first, "ui Main/download_bar value=3 max=3\n")) << first.output;
  EXPECT_TRUE(printed(first, "ui Main/tips_controller page=2\n"));
  EXPECT_TRUE(printed(first, "info local files check over ~\n"));
  EXPECT_FALSE(fs::exists(p.data / "LuaPath.zip"));
  EXPECT_TRUE(fs::exists(p.data / "LuaPath" / "Main.lua.txt"));
  EXPECT_EQ(readFile(p.data / "login_hotfix_download_iddonwload_cache.txt"), ",a,b");

  // Same package and same data as before, so this run must go straight through without an install.
  ProcessResult second = runPlayer(p.args(untilHotfix));
  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_TRUE(printed(second, "info local files check over ~\n"));
  EXPECT_FALSE(printed(second, "first time in game"));
  EXPECT_FALSE(printed(second, "ui Main/tips_controller page=1\n"));

  // Replaces version 1.0.0 with 1.1.0 while the data folder still holds the older install; the
  // player then has to show page 9.
  boottest::writePackage(p.package / "assets", "1.1.0", boottest::sampleScripts());
  ProcessResult newer = runPlayer(p.args(untilHotfix));
  EXPECT_EQ(newer.status, 0) << newer.output;
  const auto page9 = newer.output.find("ui Main/tips_controller page=9\n");
  const auto install = newer.output.find("first time in game, copy assets");
  ASSERT_NE(page9, std::string::npos) << newer.output;
  EXPECT_GT(install, page9);

  fs::remove(p.package / "assets" / "manifest");
  // Without its data the player is back at a first run and has to install, which the missing
  // manifest makes impossible. The output must name the manifest's full path.
  fs::remove_all(p.data);
  ProcessResult missing = runPlayer(p.args({"--trace-ui", "--exit-on-log", "the install failed"}));
  EXPECT_EQ(missing.status, 0) << missing.output;
  EXPECT_TRUE(printed(missing, "ui Main/tips_controller page=12\n")) << missing.output;
  EXPECT_TRUE(printed(missing, (p.package / "assets" / "manifest").string()));

  // The package still has no manifest, so this run and the next wait for lines that do not need a
  // successful install.
  ProcessResult narrow = runPlayer(p.args({"--screen", "1136x640", "--lang", "4", "--exit-on-log", "final design height"}));
  EXPECT_EQ(narrow.status, 0) << narrow.output;
  EXPECT_TRUE(printed(narrow, "final design with 1136\n")) << narrow.output;
  ProcessResult wide = runPlayer(p.args({"--screen", "2400x1080", "--lang", "4", "--exit-on-log", "branch rus"}));
  EXPECT_EQ(wide.status, 0) << wide.output;
  // The expected widths match the screen width scaled to a height of 640: 2400 * 640 / 1080 is
  // 1422.2, shown as 1422, and 1136 at a height of 640 stays 1136.
  EXPECT_TRUE(printed(wide, "final design with 1422\n")) << wide.output;
  EXPECT_TRUE(printed(wide, "[PatchScene] language 4: branch rus, font RUS_KOR"));

  // A value that cannot be parsed ends the player with status 2 and exactly one line of output,
  // which names the option.
  ProcessResult bad = runPlayer({"--screen", "wide"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(printed(bad, "--screen")) << bad.output;
  EXPECT_EQ(std::count(bad.output.begin(), bad.output.end(), '\n'), 1) << bad.output;
}

// With no manifest each install fails and shows page 12, and each confirmation starts another try,
// so the player goes round this loop until it is stopped.
TEST(PlayerBoot, AutoConfirmClicksOncePerPageThatShowsTheConfirmButton) {
  PlayerPackage p;
  fs::remove(p.package / "assets" / "manifest");
  // Real time: each retry waits for real file reads. The player runs until two failures
  // have shown, however long a slow machine takes, and is then stopped with Ctrl-C.
  testsupport::ChildProcess player(testsupport::playerProgram().string(), p.args({"--auto-confirm", "--headless"}, "real"));
  ASSERT_TRUE(player.started());
  EXPECT_TRUE(player.waitForOutput("the install failed", 2)) << player.output();
  player.signal(SIGINT);
  // Status 0 means that the interrupt led to an orderly exit; a process killed by the signal would
  // not report that.
  EXPECT_EQ(player.wait(), 0) << player.output();
  const std::string& out = player.output();
  std::size_t failures = 0, clicks = 0;
  // Continues one character after each hit, so every occurrence is counted.
  for (auto at = out.find("the install failed"); at != std::string::npos; at = out.find("the install failed", at + 1))
    ++failures;
  for (auto at = out.find("[player] auto-confirm on tip page 12"); at != std::string::npos;
       at = out.find("[player] auto-confirm on tip page 12", at + 1))
    ++clicks;
  EXPECT_GE(failures, 2u) << out;
  // Every error page but possibly the last one, still showing at the exit, was confirmed once.
  EXPECT_GE(clicks + 1, failures);
  // Together the two bounds allow one click per failure or one fewer: with 3 failures, 2 or 3
  // clicks pass, while 4 would mean that a page was clicked twice.
  EXPECT_LE(clicks, failures);
  // The line break in the search text keeps "page 1" from matching "page 12", which is expected in
  // this output.
  EXPECT_EQ(out.find("auto-confirm on tip page 1\n"), std::string::npos) << out;
}
