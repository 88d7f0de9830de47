// The player's command line is a contract; these run the real binary.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>

#include "player/Player.h"
#include "support/Paths.h"
#include "support/PlayerProcess.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

namespace fs = std::filesystem;
using testsupport::printed;
using testsupport::ProcessResult;
using testsupport::readFile;
using testsupport::runPlayer;
using testsupport::TempDir;

namespace {

using Args = std::vector<std::string>;

Args operator+(Args a, const Args& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::size_t lineCount(const ProcessResult& run) { return std::count(run.output.begin(), run.output.end(), '\n'); }

// An empty package: assets/ and resources/ only.
struct Package {
  TempDir dir{"player"};
  fs::path package = dir / "package";
  fs::path data = dir / "data" / "nested";
  Package() {
    fs::create_directories(package / "assets");
    fs::create_directories(package / "resources");
  }
  Args common() const { return {"--package", package.string(), "--data", data.string(), "--clock", "virtual"}; }
};

}  // namespace

TEST(PlayerCommandLine, HelpListsEveryOption) {
  ProcessResult run = runPlayer({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"--package", "--data", "--prefs", "--settings", "--platform", "--clock", "--exit-on-log",
                             "--exit-after", "--log-file"})
    EXPECT_TRUE(printed(run, option)) << option;
}

TEST(PlayerCommandLine, BadArgumentsGiveOneLineNamingTheArgumentAndStatusTwo) {
  struct Case {
    Args args;
    std::string named;
  };
  Package p;
  for (const Case& c : std::vector<Case>{{{"--clock", "fast"}, "--clock"},
                                         {{"--platform", "phone"}, "--platform"},
                                         {{"--exit-after", "soon"}, "--exit-after"},
                                         {{"--no-such-option"}, "--no-such-option"},
                                         {{"--package", (p.dir / "missing").string()}, "--package"}}) {
    ProcessResult run = runPlayer(c.args);
    EXPECT_EQ(run.status, 2) << c.args[0];
    EXPECT_TRUE(printed(run, c.named)) << c.args[0] << ": " << run.output;
    EXPECT_EQ(lineCount(run), 1u) << c.args[0] << ": " << run.output;
  }
}

TEST(PlayerCommandLine, ExitConditionsAndTheLogFile) {
  Package p;
  const auto log = p.dir / "logs" / "player.log";
  ProcessResult met = runPlayer(p.common() + Args{"--exit-on-log", "player started", "--exit-after", "5", "--log-file",
                                                  log.string()});
  EXPECT_EQ(met.status, 0) << met.output;
  EXPECT_TRUE(fs::is_directory(p.data));
  EXPECT_TRUE(printed(met, "info player started")) << met.output;
  EXPECT_NE(readFile(log).find("info player started"), std::string::npos);

  ProcessResult missed = runPlayer(p.common() + Args{"--exit-on-log", "never written", "--exit-after", "0.5"});
  EXPECT_EQ(missed.status, 1) << missed.output;

  ProcessResult timed = runPlayer(p.common() + Args{"--exit-after", "0.5"});
  EXPECT_EQ(timed.status, 0) << timed.output;
}

TEST(PlayerLogFormat, LevelWordThenMessageWithIndentedContinuationLines) {
  EXPECT_EQ(player::formatLogLine("info", "one line"), "info one line\n");
  EXPECT_EQ(player::formatLogLine("exception", "first\nsecond\nthird"), "exception first\n  second\n  third\n");
}

TEST(PlayerCommandLine, InterruptStopsTheRealClockLoopCleanly) {
  Package p;
  testsupport::ChildProcess player(testsupport::playerProgram().string(),
                                   {"--package", p.package.string(), "--data", p.data.string()});
  ASSERT_TRUE(player.started());
  // Once it runs frames, press Ctrl-C.
  ASSERT_TRUE(player.waitForOutput("player started")) << player.output();
  player.signal(SIGINT);
  EXPECT_EQ(player.wait(), 0) << player.output();
  EXPECT_NE(player.output().find("player stopped by interrupt"), std::string::npos) << player.output();
}

TEST(PlayerCommandLine, AZippedPackageHoldsTheDefaultBuildSettings) {
  TempDir dir("player-zip");
  const auto zip = dir / "package.zip";
  testsupport::ZipBuilder()
      .addDirectory("assets")
      .addDirectory("resources")
      .add("build-settings.json", readFile(testsupport::sourceDir() / "demo" / "build-settings.json"))
      .write(zip);
  ProcessResult run = runPlayer({"--package", zip.string(), "--data", (dir / "data").string(), "--clock", "virtual",
                                 "--exit-on-log", "player started", "--exit-after", "5"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(printed(run, "info [BuildSettings] loaded " + zip.string() + "!/build-settings.json")) << run.output;
}
