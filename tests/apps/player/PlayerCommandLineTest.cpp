// The player's command line is a contract; these run the real binary.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>

#include "engine/storage/ArchiveReader.h"
#include "player/Player.h"
#include "shell/core/BuildSettings.h"
#include "support/BootFixture.h"
#include "support/LogCapture.h"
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

// Takes the left list by value and extends that copy, so a test can write p.common() + Args{...}
// and leave the shared options unchanged.
Args operator+(Args a, const Args& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Counts newline characters, so a last line without one is not counted. An error message has to
// end in a newline to count as one line.
std::size_t lineCount(const ProcessResult& run) { return std::count(run.output.begin(), run.output.end(), '\n'); }

// An empty package: assets/ and resources/ only.
struct Package {
  // Has to stay the first member: package and data are built from it, and members are initialised
  // in the order they are declared.
  TempDir dir{"player"};
  fs::path package = dir / "package";
  // Neither this folder nor its parent is created here, so a run that succeeds has to make both
  // levels itself.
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
                             "--exit-after", "--log-file", "--window", "--headless", "--screenshot", "--start-lua",
                             "--event", "--summary"})
    EXPECT_TRUE(printed(run, option)) << option;
}

// Status 2 is kept for bad arguments, apart from the 1 that a run gives when the awaited log line
// never comes.
TEST(PlayerCommandLine, BadArgumentsGiveOneLineNamingTheArgumentAndStatusTwo) {
  struct Case {
    Args args;
    std::string named;
  };
  Package p;
  // "nan", "inf" and "1e400" are there because a floating-point parser may take the first two as
  // numbers, and the third is beyond a double's range of about 1.8e308. The --event cases break
  // one part each: a time that is no number, an unknown action, a negative time, and no time at
  // all. For --lang, 0 and 7 are numbers outside the accepted ones.
  for (const Case& c : std::vector<Case>{{{"--clock", "fast"}, "--clock"},
                                         {{"--platform", "phone"}, "--platform"},
                                         {{"--exit-after", "soon"}, "--exit-after"},
                                         {{"--no-such-option"}, "--no-such-option"},
                                         {{"--package", (p.dir / "missing").string()}, "--package"},
                                         {{"--exit-after", "nan"}, "--exit-after"},
                                         {{"--exit-after", "inf"}, "--exit-after"},
                                         {{"--exit-after", "-1"}, "--exit-after"},
                                         {{"--exit-after", "1e400"}, "--exit-after"},
                                         {{"--data", ""}, "--data"},
                                         {{"--package", ""}, "--package"},
                                         {{"--prefs", ""}, "--prefs"},
                                         {{"--settings", ""}, "--settings"},
                                         {{"--event", "soon:quit"}, "--event"},
                                         {{"--event", "1:jump"}, "--event"},
                                         {{"--event", "-1:quit"}, "--event"},
                                         {{"--event", "quit"}, "--event"},
                                         {{"--lang", "kr"}, "--lang"},
                                         {{"--lang", "0"}, "--lang"},
                                         {{"--lang", "7"}, "--lang"},
                                         {{"--log-level", "debug"}, "--log-level"}}) {
    // The arguments are passed without common(), so the single line printed has to be about the
    // one under test.
    ProcessResult run = runPlayer(c.args);
    EXPECT_EQ(run.status, 2) << c.args[0];
    EXPECT_TRUE(printed(run, c.named)) << c.args[0] << ": " << run.output;
    EXPECT_EQ(lineCount(run), 1u) << c.args[0] << ": " << run.output;
  }
}

TEST(PlayerCommandLine, ExitConditionsAndTheLogFile) {
  Package p;
  // The logs folder does not exist yet, so the player has to create it before it can write the
  // file.
  const auto log = p.dir / "logs" / "player.log";
  // These three runs fix the meaning of the exit status: 0 when the awaited text appears before
  // the limit, 1 when the limit comes first, and 0 again when only a limit was given, since
  // reaching it is then the expected end.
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

  // The terminal shows warnings and worse; the log file keeps every line, and --exit-on-log sees them all.
  const auto quiet = p.dir / "quiet.log";
  // "player started" is an info line, which this level keeps off the terminal. Status 0 therefore
  // shows that the wait looks at lines before they are filtered.
  ProcessResult warnings = runPlayer(p.common() + Args{"--log-level", "warning", "--log-file", quiet.string(),
                                                       "--exit-on-log", "player started", "--exit-after", "5"});
  EXPECT_EQ(warnings.status, 0) << warnings.output;
  EXPECT_FALSE(printed(warnings, "info ")) << warnings.output;
  EXPECT_NE(readFile(quiet).find("info player started"), std::string::npos);
}

TEST(PlayerCommandLine, TheLanguageIsANumberOrItsBranchName) {
  Package p;
  // Each pair holds the argument and the log text it has to lead to. "RUS" shows that case does
  // not matter, "3" that a number selects the en branch, and "main" that this name stands for
  // language 1.
  for (const auto& [lang, branch] : std::vector<std::pair<std::string, std::string>>{
           {"kor", "branch kor"}, {"RUS", "branch rus"}, {"3", "branch en"}, {"main", "language 1:"}}) {
    ProcessResult run = runPlayer(p.common() + Args{"--lang", lang, "--exit-on-log", branch, "--exit-after", "5"});
    // The awaited text does the checking: if the branch is not logged within the limit, the run
    // ends with 1 instead of 0.
    EXPECT_EQ(run.status, 0) << lang << ": " << run.output;
  }
}

TEST(PlayerLogFormat, LevelWordThenMessageWithIndentedContinuationLines) {
  EXPECT_EQ(player::formatLogLine("info", "one line"), "info one line\n");
  // Continuation lines are indented by two spaces, so a line that starts at the margin is the
  // beginning of a new entry.
  EXPECT_EQ(player::formatLogLine("exception", "first\nsecond\nthird"), "exception first\n  second\n  third\n");
  // Text from a server or a manifest: its control bytes never reach the terminal or the file raw.
  using namespace std::string_literals;
  // The s suffix makes a std::string that keeps its length; as a plain C string the input would
  // end at the \0 after "a". Newline becomes an indented continuation and tab passes through,
  // while the other control bytes turn into two-digit lowercase hex, as \r into \x0d and the
  // delete byte into \x7f.
  EXPECT_EQ(player::formatLogLine("error", "a\0b\r\x1b[2Jc\nd\te\x7f"s), "error a\\x00b\\x0d\\x1b[2Jc\n  d\te\\x7f\n");
}

TEST(PlayerCommandLine, InterruptStopsTheRealClockLoopCleanly) {
  Package p;
  // The options are spelt out instead of taken from common(), which would select the virtual
  // clock.
  testsupport::ChildProcess player(testsupport::playerProgram().string(),
                                   {"--headless", "--package", p.package.string(), "--data", p.data.string()});
  ASSERT_TRUE(player.started());
  // Once it runs frames, press Ctrl-C.
  ASSERT_TRUE(player.waitForOutput("player started")) << player.output();
  player.signal(SIGINT);
  // A process killed by the signal itself would not end with status 0, so this shows that the loop
  // stopped and the player returned normally.
  EXPECT_EQ(player.wait(), 0) << player.output();
  EXPECT_NE(player.output().find("player stopped by interrupt"), std::string::npos) << player.output();
}

TEST(PlayerCommandLine, AZippedPackageHoldsTheDefaultBuildSettings) {
  TempDir dir("player-zip");
  const auto zip = dir / "package.zip";
  // The empty directory entries give the archive the same two folders that Package creates on
  // disk. No --settings is passed, so the settings have to come from the archive's root.
  testsupport::ZipBuilder()
      .addDirectory("assets")
      .addDirectory("resources")
      .add("build-settings.json", readFile(testsupport::sourceDir() / "demo" / "build-settings.json"))
      .write(zip);
  ProcessResult run = runPlayer({"--package", zip.string(), "--data", (dir / "data").string(), "--clock", "virtual",
                                 "--exit-on-log", "player started", "--exit-after", "5"});
  EXPECT_EQ(run.status, 0) << run.output;
  // In the logged path, "!/" separates the archive file from the entry inside it.
  EXPECT_TRUE(printed(run, "info [BuildSettings] loaded " + zip.string() + "!/build-settings.json")) << run.output;
}

TEST(PlayerCommandLine, AnUnusableSettingsStoreIsABadArgument) {
  Package p;
  testsupport::writeFile(p.dir / "notes.txt", "not a database, and it stays as it is\n");
  struct Case {
    fs::path prefs;
    std::string reason;
  };
  // Three ways for the path to be unusable: its parent folder is missing, it is a folder itself,
  // or it is an existing file of another kind.
  const Case cases[] = {
      {p.dir / "missing" / "settings.sqlite3", "does not exist"},
      {p.dir.path(), "is a directory"},
      {p.dir / "notes.txt", "not a database"},
  };
  for (const Case& c : cases) {
    ProcessResult run = runPlayer(p.common() + Args{"--prefs", c.prefs.string(), "--exit-after", "5"});
    EXPECT_EQ(run.status, 2) << c.prefs;
    EXPECT_TRUE(printed(run, "--prefs")) << run.output;
    EXPECT_TRUE(printed(run, c.reason)) << run.output;
    EXPECT_EQ(lineCount(run), 1u) << run.output;
  }
  // A refusal may leave no trace: the file that was no database keeps its text, and the missing
  // parent folder is not created.
  EXPECT_EQ(readFile(p.dir / "notes.txt"), "not a database, and it stays as it is\n");
  EXPECT_FALSE(fs::exists(p.dir / "missing"));
  // A new store in an existing folder is fine.
  ProcessResult fresh = runPlayer(p.common() + Args{"--prefs", (p.dir / "prefs.db").string(), "--exit-after", "0.1"});
  EXPECT_EQ(fresh.status, 0) << fresh.output;
  EXPECT_TRUE(fs::exists(p.dir / "prefs.db"));
}

TEST(PlayerCommandLine, TheDataDirectoryMayNeitherLieInThePackageNorHoldIt) {
  // A package the install would run from: removing old copies in the data directory would
  // delete its own files if the two overlapped.
  TempDir dir("player-overlap");
  const fs::path package = dir / "package";
  // A complete package is needed rather than the empty one of Package, so that an install would
  // have real files to work on if the check let it through.
  boottest::writePackage(package / "assets", "1.0.0", boottest::sampleScripts());
  fs::create_directories(package / "resources");
  fs::create_directory_symlink(package, dir / "link");
  // Read before any run, as the reference that the package's version file is compared with after
  // each one.
  const std::string version = readFile(package / "assets" / "version");
  struct Case {
    fs::path data;
    std::string problem;
  };
  // The cases cover both directions, data inside the package and package inside the data.
  // Comparing the paths as written would miss the link, and resolving only existing paths would
  // miss the folder that is not there yet.
  const Case cases[] = {
      {package / "assets", "lies inside the package"},
      {package, "is the package itself"},
      {package / "assets" / "new" / "deeper", "lies inside the package"},  // not there yet
      {dir / "link" / "assets", "lies inside the package"},               // the same folder by another name
      {dir.path(), "holds the package"},
  };
  for (const Case& c : cases) {
    ProcessResult run = runPlayer({"--package", package.string(), "--data", c.data.string(), "--clock", "virtual",
                                   "--exit-on-log", "start check hotfix files", "--exit-after", "30"});
    EXPECT_EQ(run.status, 2) << c.data;
    EXPECT_TRUE(printed(run, "--data")) << run.output;
    EXPECT_TRUE(printed(run, c.problem)) << run.output;
    EXPECT_EQ(lineCount(run), 1u) << run.output;
    // The message alone would not show that the refusal came in time, so the package's own files
    // are checked after each run as well.
    EXPECT_EQ(readFile(package / "assets" / "version"), version) << c.data;
    EXPECT_TRUE(fs::exists(package / "assets" / "LuaPath.zip")) << c.data;
    EXPECT_TRUE(fs::exists(package / "assets" / "AssetBundles" / "dep.all")) << c.data;
  }
  // Neither the requested folder nor a settings store may appear, so the check has to come before
  // the player creates anything in the data directory.
  EXPECT_FALSE(fs::exists(package / "assets" / "new"));
  EXPECT_FALSE(fs::exists(package / "assets" / "settings.sqlite3"));
  // A sibling whose name merely starts like the package's is outside it.
  ProcessResult sibling = runPlayer({"--package", package.string(), "--data", (dir / "package-data").string(),
                                     "--clock", "virtual", "--exit-on-log", "start check hotfix files", "--exit-after",
                                     "30"});
  EXPECT_EQ(sibling.status, 0) << sibling.output;
  // The installed script shows that this run really got as far as filling its data directory, and
  // the next line that it left the package alone.
  EXPECT_TRUE(fs::exists(dir / "package-data" / "LuaPath" / "Main.lua.txt"));
  EXPECT_EQ(readFile(package / "assets" / "version"), version);
}

TEST(PlayerCommandLine, EndlessOrOversizedSettingsAreLoggedAndLeftUnread) {
  Package p;
  // Reading /dev/zero to its end would never finish, so the kind of file has to be checked before
  // reading. Unlike an empty --settings value, which gives status 2, this is only logged and the
  // run ends normally.
  ProcessResult endless = runPlayer(p.common() + Args{"--settings", "/dev/zero", "--exit-on-log", "[BuildSettings]",
                                                      "--exit-after", "5"});
  EXPECT_EQ(endless.status, 0) << endless.output;
  EXPECT_TRUE(printed(endless, "error [BuildSettings] /dev/zero: not a regular file")) << endless.output;

  const auto zip = p.dir / "package.zip";
  // The entry is one byte over the limit, the smallest size that has to be refused. It sits in a
  // zip, so the limit is tested on an archive entry too and not just on a file on disk.
  testsupport::ZipBuilder()
      .addDirectory("assets")
      .addDirectory("resources")
      .add("build-settings.json", std::string(shell::BuildSettings::MAX_FILE_BYTES + 1, ' '))
      .write(zip);
  ProcessResult big = runPlayer({"--package", zip.string(), "--data", p.data.string(), "--clock", "virtual",
                                 "--exit-on-log", "[BuildSettings]", "--exit-after", "5"});
  EXPECT_EQ(big.status, 0) << big.output;
  EXPECT_TRUE(printed(big, "build-settings.json: larger than 1 MiB")) << big.output;
}

TEST(PlayerTemplates, ALargerThanOneMebibyteTemplateIsNotRead) {
  TempDir dir("player-templates");
  testsupport::writeFile(dir / "resources" / "Small.template.json", R"({"name": "small"})");
  // That is 1,048,577 bytes, one more than 1 MiB, so an off-by-one in the limit would show.
  testsupport::writeFile(dir / "resources" / "Big.template.json", std::string((1 << 20) + 1, ' '));
  auto opened = engine::ArchiveReader::open(dir.path());
  ASSERT_TRUE(opened) << opened.error();
  // Has to exist before the reads below, whose log output it collects.
  testsupport::LogCapture log;
  EXPECT_EQ(player::readPackageTemplate(**opened, "Small.template.json"), R"({"name": "small"})");
  // Too large and missing both give nullopt, so the caller cannot tell them apart by the result;
  // the log line checked at the end names the oversized file.
  EXPECT_EQ(player::readPackageTemplate(**opened, "Big.template.json"), std::nullopt);
  EXPECT_EQ(player::readPackageTemplate(**opened, "Missing.template.json"), std::nullopt);
  EXPECT_TRUE(log.contains("resources/Big.template.json is larger than 1 MiB")) << log.text();
}
