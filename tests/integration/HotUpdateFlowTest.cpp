// The whole road through the tools' command lines on the virtual clock, as `./dev run` takes it:
// shell-pack builds the demo's 1.0.0 package and the server side of its update to 1.0.1, the
// devserver serves them on free loopback ports, the package is pointed at those ports, and the
// player on a fresh data directory installs, runs the hotfix, checks the version, downloads and
// commits the hot update and starts the game, then prints its summary; a second run on the same
// data directory takes the "latest version" path.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <vector>

#include "shell/records/VersionConfig.h"
#include "support/Paths.h"
#include "support/PlayerProcess.h"
#include "support/Process.h"
#include "support/Programs.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runPack;
using testsupport::StopWith;
using Json = nlohmann::json;

// The summary's rows by name: the time column ("0.53 s" or "-") and the note after it.
struct Row {
  std::string time, note;
};
std::map<std::string, Row> summaryRows(const std::string& output) {
  std::map<std::string, Row> rows;
  const auto at = output.rfind("\nsummary:\n");
  if (at == std::string::npos) return rows;
  static const std::regex row(R"(^  ([a-z ]+?) +([0-9]+\.[0-9]{2} s|-|[0-9]+ bytes|[0-9]+ sent, [0-9]+ received|[0-9.]+ s of game time, [0-9.]+ s of wall time)(?: +(.*))?$)");
  std::istringstream in(output.substr(at + 10));
  for (std::string line; std::getline(in, line) && line.starts_with("  ");) {
    std::smatch m;
    if (std::regex_match(line, m, row)) rows[m[1]] = {m[2], m[3]};
    else rows["unreadable: " + line] = {};
  }
  return rows;
}

}  // namespace

TEST(WholeRoad, InstallsUpdatesStartsTheGameAndSummarisesThenTheNextRunIsLatest) {
  testsupport::TempDir dir("whole-road");
  const fs::path package = dir / "package", server = dir / "server", data = dir / "data";
  const fs::path demo = testsupport::sourceDir() / "demo";
  auto packaged = runPack({"package", demo.string(), package.string()});
  ASSERT_EQ(packaged.status, 0) << packaged.output;
  auto update = runPack({"update", package.string(), (demo / "1.0.1").string(), server.string()});
  ASSERT_EQ(update.status, 0) << update.output;

  std::vector<std::string> serve = {"--content", server.string(), "--port", "0", "--game-port", "0"};
  if (fs::exists(demo / "game-server.json")) serve.insert(serve.end(), {"--game-script", (demo / "game-server.json").string()});
  testsupport::ChildProcess devserver(testsupport::builtProgram("apps/devserver/shell-devserver").string(), serve);
  StopWith stop{devserver};
  ASSERT_TRUE(devserver.waitForOutput("game: listening on", 1, 30)) << devserver.output();
  std::smatch http, game;
  const std::string printed = devserver.output();
  ASSERT_TRUE(std::regex_search(printed, http, std::regex("http: listening on (http://127\\.0\\.0\\.1:[0-9]+)")));
  ASSERT_TRUE(std::regex_search(printed, game, std::regex("game: listening on (127\\.0\\.0\\.1):([0-9]+)")));
  // The package of this run points at the ports the devserver took; the update does not depend on them.
  auto pointed = runPack({"package", demo.string(), package.string(), "--server", http[1].str(), "--game-server",
                       game[1].str() + ":" + game[2].str()});
  ASSERT_EQ(pointed.status, 0) << pointed.output;

  const auto play = [&] {
    return testsupport::runPlayer({"--package", package.string(), "--data", data.string(), "--clock", "virtual",
                                   "--exit-after", "600", "--trace-ui", "--auto-confirm", "--summary"});
  };
  const auto run = play();
  ASSERT_EQ(run.status, 0) << run.output;
  const auto at = [&](const std::string& text) { return run.output.find(text); };
  // The boot runs in one order; in the game scene the server session and the deferred downloads
  // start together and race, so each is ordered only within its own thread of events.
  const std::vector<std::vector<const char*>> chains = {
      {"ui Main/tips_controller page=1\n",
       "[PatchScene] branch=need_hotfix_manifest_check",
       "remote manifest load success",
       "need download size is ",
       "ui Main/tips_controller page=3\n",
       "ui Main/tips_controller page=4\n",
       "all file loaded.",
       "version and manifest been updated",
       "[PatchScene] OnStartGame begin",
       "[PatchScene] abManager.Init callback",
       "[demo] awake: version 1.0.1",  // the host wakes as the object becomes active
       "[PatchScene] LoadObjects done, luaObj active",
       // The demo's session, played by itself to its end.
       "[demo] game.Boot: demo game scripts 1.0.1",
       "[demo] logged in: ",
       "[demo] transition done"},
      {"[demo] transition done", "[demo] connected to 127.0.0.1:", "[demo] received welcome (100)",
       "[demo] session over\n"},
      {"[demo] transition done", "[demo] deferred download done: 3 files", "[demo] deferred image shown: Gallery/Sunset",
       "[demo] session over\n", "\nsummary:\n"}};
  for (const auto& inOrder : chains)
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
      ASSERT_NE(at(inOrder[i]), std::string::npos) << inOrder[i] << "\n" << run.output;
      if (i > 0) {
        EXPECT_LT(at(inOrder[i - 1]), at(inOrder[i])) << inOrder[i];
      }
    }
  EXPECT_FALSE(testsupport::printed(run, "down load assets failed ~")) << run.output;
  EXPECT_FALSE(testsupport::printed(run, "OnStartGame ignored")) << run.output;

  // What the commit left: the server's manifest as sent, the new version with the servers of
  // this run, the changed files.
  EXPECT_EQ(testsupport::readFile(data / "manifest"), testsupport::readFile(server / "manifest"));
  const auto installed = shell::VersionConfig::Parse(testsupport::readFile(data / "version"));
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->version, "1.0.1");
  EXPECT_EQ(installed->versionUrl, http[1].str() + "/version");
  EXPECT_EQ(installed->port, game[2].str());
  EXPECT_EQ(testsupport::readFile(data / "LuaPath/game/Boot.lua.txt"),
            testsupport::readFile(server / "files/LuaPath/game/Boot.lua.txt"));
  // The summary: every row readable, the boot's stages run with their notes, and at least the
  // bytes of the files needed before the game started (the manifest and the answers come on top).
  auto rows = summaryRows(run.output);
  for (const char* name : {"install", "hotfix", "version check", "hot update", "game start", "login", "game session",
                           "deferred downloads", "downloaded", "game messages", "run"})
    EXPECT_TRUE(rows.count(name)) << name << "\n" << run.output;
  for (const auto& [name, row] : rows) EXPECT_FALSE(name.starts_with("unreadable")) << name;
  for (const char* name : {"install", "hotfix", "version check", "hot update", "game start"})
    EXPECT_NE(rows[name].time, "-") << name;
  EXPECT_EQ(rows["hotfix"].note, "chunk run");
  EXPECT_EQ(rows["version check"].note, "update 1.0.0 -> 1.0.1");
  EXPECT_TRUE(rows["hot update"].note.starts_with("to 1.0.1: ")) << rows["hot update"].note;
  std::uint64_t needed = 0;
  const Json served = Json::parse(testsupport::readFile(server / "manifest"));
  for (const auto& e : served["assetsList"])
    if (e["packToPackage"].get<bool>() && fs::exists(server / "files" / e["path"].get<std::string>()))
      needed += e["size"].get<std::uint64_t>();
  ASSERT_GT(needed, 0u);
  EXPECT_GE(std::stoull(rows["downloaded"].time), needed) << rows["downloaded"].time;
  // The demo defers its docs and one bundle: owed while the game has not fetched them, and
  // forgotten once it has stored the last.
  const Json later = Json::parse(testsupport::readFile(server / "manifest_later"));
  EXPECT_EQ(rows["deferred downloads"].note, "every deferred file stored");
  EXPECT_FALSE(fs::exists(data / "manifest_later"));
  for (const auto& e : later["assetsList"])
    EXPECT_EQ(testsupport::readFile(data / e["path"].get<std::string>()),
              testsupport::readFile(server / "files" / e["path"].get<std::string>()));
  // The session: login, chat and ping sent; their three echoes and the script's two pushes heard;
  // the game closed the connection and quit before --exit-after.
  EXPECT_EQ(rows["login"].note, "success");
  EXPECT_EQ(rows["game session"].note, "closed");
  EXPECT_EQ(rows["game messages"].time, "3 sent, 5 received");
  // Game time runs ahead of the server's answers on this clock, so the bound is wide; the demo's
  // own waits are in wall time.
  EXPECT_LT(std::stod(rows["run"].time), 600.0) << rows["run"].time;

  const auto again = play();
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_TRUE(testsupport::printed(again, "[PatchScene] branch=latest_version_direct_enter")) << again.output;
  EXPECT_FALSE(testsupport::printed(again, "remote manifestUrl is")) << again.output;
  EXPECT_FALSE(testsupport::printed(again, "ui Main/tips_controller page=1\n")) << again.output;
  EXPECT_TRUE(testsupport::printed(again, "[demo] awake: version 1.0.1")) << again.output;
  rows = summaryRows(again.output);
  EXPECT_EQ(rows["install"].time, "-");
  EXPECT_EQ(rows["hot update"].time, "-");
  EXPECT_EQ(rows["version check"].note, "latest version 1.0.1");
  EXPECT_NE(rows["game start"].time, "-");
}

TEST(WholeRoad, WithNoServerAndNothingToPressTheRunSaysWhatItWaitsFor) {
  testsupport::TempDir dir("road-no-server");
  // Port 1: nothing listens there, so the hotfix check fails at once.
  auto packaged = runPack({"package", (testsupport::sourceDir() / "demo").string(), (dir / "package").string(),
                        "--server", "http://127.0.0.1:1"});
  ASSERT_EQ(packaged.status, 0) << packaged.output;
  const auto run = testsupport::runPlayer({"--package", (dir / "package").string(), "--data", (dir / "data").string(),
                                           "--clock", "virtual", "--exit-after", "20", "--summary"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string notice = "[player] tip page 6 waits for its confirm button, which nothing here presses";
  const auto first = run.output.find(notice);
  ASSERT_NE(first, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(notice, first + 1), std::string::npos) << "once per page";
  // The addresses that failed, and what serves them, are named once.
  const std::string named = "[player] the checks go to http://127.0.0.1:1/version and http://127.0.0.1:1/hotfix";
  EXPECT_NE(run.output.find(named), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(named, run.output.find(named) + 1), std::string::npos) << run.output;
  auto rows = summaryRows(run.output);
  EXPECT_NE(rows["install"].time, "-");
  EXPECT_EQ(rows["hotfix"].note, "failed, until the end");
  EXPECT_EQ(rows["version check"].time, "-");
}

TEST(WholeRoad, AutoConfirmGoesOnTryingARefusedCheckWithAGrowingPause) {
  testsupport::TempDir dir("road-refused");
  // Port 1: nothing listens there, so every hotfix check fails within its frame.
  auto packaged = runPack({"package", (testsupport::sourceDir() / "demo").string(), (dir / "package").string(),
                        "--server", "http://127.0.0.1:1"});
  ASSERT_EQ(packaged.status, 0) << packaged.output;
  const auto run = testsupport::runPlayer({"--package", (dir / "package").string(), "--data", (dir / "data").string(),
                                           "--clock", "virtual", "--exit-after", "70", "--auto-confirm", "--summary"});
  ASSERT_EQ(run.status, 0) << run.output;
  // Presses at once, then after 1, 2, 4, 8, 16 and 30 s: seven within the run, each logged.
  std::size_t previous = run.output.find("info [player] auto-confirm on tip page 6\n");
  ASSERT_NE(previous, std::string::npos) << run.output;
  const char* pauses[] = {"1", "2", "4", "8", "16", "30"};
  for (int i = 0; i < 6; ++i) {
    const std::string line = "[player] auto-confirm on tip page 6 (attempt " + std::to_string(i + 2) + ", after " +
                             pauses[i] + " s)\n";
    const auto at = run.output.find(line);
    ASSERT_NE(at, std::string::npos) << line << run.output;
    EXPECT_LT(previous, at) << line;
    previous = at;
  }
  EXPECT_FALSE(testsupport::printed(run, "(attempt 8,")) << run.output;
  EXPECT_FALSE(testsupport::printed(run, "waits for its confirm button")) << run.output;
  auto rows = summaryRows(run.output);
  EXPECT_EQ(rows["hotfix"].note, "failed, until the end (8 attempts)");
}

TEST(WholeRoad, EachCheckThatFailsOnceIsCountedAsTwoAttemptsInTheSummary) {
  testsupport::TempDir dir("road-faults");
  const fs::path package = dir / "package", server = dir / "server", data = dir / "data";
  const fs::path demo = testsupport::sourceDir() / "demo";
  ASSERT_EQ(runPack({"package", demo.string(), package.string()}).status, 0);
  ASSERT_EQ(runPack({"update", package.string(), (demo / "1.0.1").string(), server.string()}).status, 0);
  testsupport::ChildProcess devserver(testsupport::builtProgram("apps/devserver/shell-devserver").string(),
                                      {"--content", server.string(), "--port", "0", "--fault",
                                       "hotfix:status=503:times=1", "--fault", "version:status=503:times=1",
                                       "--fault", "manifest:status=503:times=1"});
  StopWith stop{devserver};
  ASSERT_TRUE(devserver.waitForOutput("http: listening on", 1, 30)) << devserver.output();
  std::smatch http;
  const std::string printed = devserver.output();
  ASSERT_TRUE(std::regex_search(printed, http, std::regex("http: listening on (http://127\\.0\\.0\\.1:[0-9]+)")));
  ASSERT_EQ(runPack({"package", demo.string(), package.string(), "--server", http[1].str()}).status, 0);

  const auto run = testsupport::runPlayer({"--package", package.string(), "--data", data.string(), "--clock",
                                           "virtual", "--exit-after", "600", "--auto-confirm", "--summary",
                                           "--exit-on-log", "[PatchScene] OnStartGame begin"});
  ASSERT_EQ(run.status, 0) << run.output;
  auto rows = summaryRows(run.output);
  // The two checks fail to page 6 and are confirmed; the manifest is retried by itself.
  EXPECT_EQ(rows["hotfix"].note, "chunk run (2 attempts)") << run.output;
  EXPECT_EQ(rows["version check"].note, "update 1.0.0 -> 1.0.1 (2 attempts)");
  EXPECT_TRUE(rows["hot update"].note.starts_with("to 1.0.1: ")) << rows["hot update"].note;
  EXPECT_TRUE(rows["hot update"].note.ends_with(" deferred (2 attempts)")) << rows["hot update"].note;
  EXPECT_EQ(rows["install"].note, "");
}
