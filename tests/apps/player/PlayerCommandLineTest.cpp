// The player's command line is a contract; these run the real binary.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "player/Player.h"
#include "support/Paths.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

using ProcessRun = testsupport::ProcessResult;

std::string playerBinary() { return testsupport::builtProgram("apps/player/shell-player").string(); }

ProcessRun runPlayer(const std::string& args) {
  return testsupport::runShell(testsupport::shellQuoted(playerBinary()) + " " + args);
}

// An empty package: assets/ and resources/ only.
struct Package {
  TempDir dir{"player"};
  fs::path package = dir / "package";
  fs::path data = dir / "data" / "nested";
  Package() {
    fs::create_directories(package / "assets");
    fs::create_directories(package / "resources");
  }
  std::string common() const {
    return "--package " + package.string() + " --data " + data.string() + " --clock virtual";
  }
};

}  // namespace

TEST(PlayerCommandLine, HelpListsEveryOption) {
  ProcessRun run = runPlayer("--help");
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"--package", "--data", "--prefs", "--settings", "--platform", "--clock", "--exit-on-log",
                             "--exit-after", "--log-file"})
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

TEST(PlayerCommandLine, BadArgumentsGiveOneLineNamingTheArgumentAndStatusTwo) {
  struct Case {
    std::string args;
    std::string named;
  };
  Package p;
  for (const Case& c : std::vector<Case>{{"--clock fast", "--clock"},
                                         {"--platform phone", "--platform"},
                                         {"--exit-after soon", "--exit-after"},
                                         {"--no-such-option", "--no-such-option"},
                                         {"--package " + (p.dir / "missing").string(), "--package"}}) {
    ProcessRun run = runPlayer(c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_NE(run.output.find(c.named), std::string::npos) << c.args << ": " << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << c.args << ": " << run.output;
  }
}

TEST(PlayerCommandLine, ExitConditionsAndTheLogFile) {
  Package p;
  const auto log = p.dir / "logs" / "player.log";
  ProcessRun met = runPlayer(p.common() + " --exit-on-log 'player started' --exit-after 5 --log-file " + log.string());
  EXPECT_EQ(met.status, 0) << met.output;
  EXPECT_TRUE(fs::is_directory(p.data));
  EXPECT_NE(met.output.find("info player started"), std::string::npos) << met.output;
  EXPECT_NE(readFile(log).find("info player started"), std::string::npos);

  ProcessRun missed = runPlayer(p.common() + " --exit-on-log 'never written' --exit-after 0.5");
  EXPECT_EQ(missed.status, 1) << missed.output;

  ProcessRun timed = runPlayer(p.common() + " --exit-after 0.5");
  EXPECT_EQ(timed.status, 0) << timed.output;
}

TEST(PlayerLogFormat, LevelWordThenMessageWithIndentedContinuationLines) {
  EXPECT_EQ(player::formatLogLine("info", "one line"), "info one line\n");
  EXPECT_EQ(player::formatLogLine("exception", "first\nsecond\nthird"), "exception first\n  second\n  third\n");
}

TEST(PlayerCommandLine, InterruptStopsTheRealClockLoopCleanly) {
  Package p;
  const auto log = p.dir / "run.log";
  std::string exe = playerBinary();
  std::string packageArg = p.package.string(), dataArg = p.data.string(), logArg = log.string();
  const char* argv[] = {exe.c_str(), "--package", packageArg.c_str(), "--data", dataArg.c_str(),
                        "--log-file", logArg.c_str(), nullptr};
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    execv(exe.c_str(), const_cast<char* const*>(argv));
    _exit(127);
  }
  // Wait until it runs frames, then press Ctrl-C.
  for (int i = 0; i < 500 && readFile(log).find("player started") == std::string::npos; ++i) usleep(10000);
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(readFile(log).find("player stopped by interrupt"), std::string::npos);
}

TEST(PlayerCommandLine, AZippedPackageHoldsTheDefaultBuildSettings) {
  TempDir dir("player-zip");
  const auto zip = dir / "package.zip";
  testsupport::ZipBuilder()
      .addDirectory("assets")
      .addDirectory("resources")
      .add("build-settings.json", readFile(testsupport::sourceDir() / "demo" / "build-settings.json"))
      .write(zip);
  ProcessRun run = runPlayer("--package " + zip.string() + " --data " + (dir / "data").string() +
                             " --clock virtual --exit-on-log 'player started' --exit-after 5");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("info [BuildSettings] loaded " + zip.string() + "!/build-settings.json"), std::string::npos)
      << run.output;
}
