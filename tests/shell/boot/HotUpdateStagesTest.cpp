// The boot scene's hot update against a loopback server: the manifest's retries and error
// page, the dependency download with its failure page, the size prompt, the front download
// with its failure page and the commit, then the game start, which runs once.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <nlohmann/json.hpp>

#include "engine/ui/Container.h"
#include "engine/ui/TextField.h"
#include "shell/crypto/Md5Util.h"
#include "support/BootFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSettings.h"

namespace {

namespace fs = std::filesystem;
using boottest::Boot;
using shell::PatchScene;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedResponse;
using testsupport::TestEngine;
using testsupport::writeFile;

// Plays whole hot updates against a local server and checks the pages shown, the requests made and
// the files left on disk. Update prepares the installed state and the server's version answer; a
// test adds the manifest and file routes, starts the scene and runs the engine until a page or a
// log line appears. Manifest entries built here carry the real size and md5 of their content, so a
// changed text counts as a changed file. Routes and local files must be set before start().
nlohmann::json entry(const std::string& path, const std::string& content, bool front = true) {
  return {{"path", path}, {"size", content.size()}, {"md5", shell::Md5Util::Get(content)}, {"packToPackage", front}};
}

// Installed 1.0.5 with a local manifest; the server has 1.0.7 with its manifest at /m.
struct Update {
  Update() {
    // The package is 1.0.0 and the stored version 1.0.5, so an update from an already patched
    // install is tested.
    boottest::writePackage(t.streaming(), "1.0.0", boottest::sampleScripts());
    writeFile(t.streaming() / "version", boottest::versionJsonAt("1.0.0", server.url("")));
    writeFile(t.persistent() / "version", boottest::versionJsonAt("1.0.5", server.url("")));
    t.settings().setInt("10000_1.0.0", 1);
    server.route("PUT", "/hotfix", ScriptedResponse(200, "{}", "application/json"));
    // The version answer points both the manifest and the files back at this server, which lets
    // requests() show everything that was fetched.
    server.route("PUT", "/version",
                 ScriptedResponse(200,
                                  nlohmann::json{{"VersionId", "1.0.7"},
                                                 {"MinHotFixVersion", "1.0.0"},
                                                 {"ManifestUrl", server.url("/m")},
                                                 {"ResourceUrl", server.url("/files")}}
                                      .dump(),
                                  "application/json"));
    // old.txt is left out of the remote manifests that get committed, and so shows whether
    // deletion happens. same.txt keeps its content and shows whether unchanged files are skipped.
    const nlohmann::json local{{"assetsList",
                                {entry("Lua/Main.lua", "main v1"), entry("AssetBundles/dep.all", "dep v1"),
                                 entry("old.txt", "old"), entry("same.txt", "same")}}};
    writeFile(t.persistent() / "manifest", local.dump());
    writeFile(t.persistent() / "old.txt", "old");
  }
  // Kept apart from the constructor so that a test can change routes and files first. scene is
  // null until this has run, and title() needs it.
  PatchScene* start() { return scene = boot.start(); }
  std::string title() const {
    auto* window = scene->ui()->childAs<engine::ui::Container>("tips_window");
    return window->childAs<engine::ui::TextField>("title")->text();
  }
  bool runUntilPage(int page) {
    return t.runUntilWall([&] { return boot.page() == page; });
  }
  std::size_t requestsTo(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.path == path;
    return n;
  }
  // Members are built in this order and destroyed in reverse: boot needs the engine before it, and
  // the server stops before the engine goes.
  cryptotest::ScopedSettings settings;
  TestEngine t;
  Boot boot{t};
  LoopbackHttpServer server;
  PatchScene* scene = nullptr;
};

}  // namespace

TEST(HotUpdateStages, FourFailedManifestRequestsShowTheErrorPageAndConfirmAsksAgain) {
  Update u;
  u.server.route("GET", "/m/manifest", ScriptedResponse(503, "busy"));
  u.start();
  ASSERT_TRUE(u.runUntilPage(PatchScene::CHECK_MANIFEST_ERROR));
  EXPECT_EQ(u.requestsTo("/m/manifest"), 4u);  // one attempt and three automatic retries
  EXPECT_TRUE(u.t.logged("failed num 3"));
  EXPECT_TRUE(u.t.logged("on load remote manifest error"));
  // The counter is back at 0 once the page shows, so the confirm gets its full number of retries.
  EXPECT_EQ(u.scene->currentDownloadFailedNum, 0);

  // A text that is no manifest goes the same way; confirm starts a fresh round of four.
  u.server.route("GET", "/m/manifest", ScriptedResponse(200, "{\"assetsList\":7}"));
  u.boot.confirm();
  EXPECT_EQ(u.boot.page(), PatchScene::CHECK_VERSION);
  // Four requests from the first round and four from the second make 8.
  ASSERT_TRUE(u.t.runUntilWall([&] { return u.requestsTo("/m/manifest") == 8; }));
  ASSERT_TRUE(u.runUntilPage(PatchScene::CHECK_MANIFEST_ERROR));
  EXPECT_FALSE(u.t.logged("remote manifest load success"));
  // Without a usable remote manifest no local file may be deleted.
  EXPECT_TRUE(fs::exists(u.t.persistent() / "old.txt"));
}

TEST(HotUpdateStages, DependencyFilesThenPromptThenDownloadThenCommitThenOneGameStart) {
  Update u;
  // Against the local manifest, Main.lua and dep.all have changed, same.txt has not, old.txt is
  // gone and later.txt is new but deferred.
  const nlohmann::json remote{{"assetsList",
                               {entry("Lua/Main.lua", "main v2"), entry("AssetBundles/dep.all", "dep v2"),
                                entry("same.txt", "same"), entry("Docs/later.txt", "later", false)}}};
  u.server.route("GET", "/m/manifest", ScriptedResponse(200, remote.dump()));
  // The dependency file and the front file each fail until the confirm of their error page.
  std::atomic<bool> depHealed{false}, frontHealed{false};
  u.server.route("GET", "/files/AssetBundles/dep.all", [&](const testsupport::RecordedRequest&) {
    return depHealed ? ScriptedResponse(200, "dep v2") : ScriptedResponse(503, "busy");
  });
  u.server.route("GET", "/files/Lua/Main.lua", [&](const testsupport::RecordedRequest&) {
    return frontHealed ? ScriptedResponse(200, "main v2") : ScriptedResponse(503, "busy");
  });
  u.start();

  ASSERT_TRUE(u.runUntilPage(PatchScene::DOWNLOAD_DEP_FILES_FAILED));
  EXPECT_TRUE(u.boot.traced("Main/tips_controller page=10"));
  depHealed = true;
  u.boot.confirm();
  // Checked without running the engine further: the confirm itself switches the page back.
  EXPECT_EQ(u.boot.page(), PatchScene::DOWNLOAD_DEP_FILES);

  // The prompt: only the front file counts, the dependency and the deferred file do not.
  ASSERT_TRUE(u.runUntilPage(PatchScene::GET_VERSION));
  EXPECT_EQ(testsupport::readFile(u.t.persistent() / "AssetBundles/dep.all"), "dep v2");
  // "main v2" has 7 bytes. The title shows them as 7 / 1024 = 0.0068, rounded to 0.01KB, and its
  // #num# placeholder must be gone.
  EXPECT_EQ(u.scene->totalSize, 7);
  EXPECT_NE(u.title().find("0.01KB"), std::string::npos) << u.title();
  EXPECT_EQ(u.title().find("#num#"), std::string::npos) << u.title();
  EXPECT_FALSE(u.t.logged("[PatchScene] OnStartGame begin"));

  // The front file is fetched only after this confirm; until then the update waits at the prompt.
  u.boot.confirm();
  EXPECT_EQ(u.boot.page(), PatchScene::DOWN_LOAD_TIP);
  ASSERT_TRUE(u.runUntilPage(PatchScene::DOWN_LOAD_FAILED));
  EXPECT_TRUE(u.t.logged("down load assets failed ~"));
  // As long as a front file is owed, the version file must not name 1.0.7. Otherwise the next
  // start would take the update for finished.
  EXPECT_EQ(testsupport::readFile(u.t.persistent() / "version").find("1.0.7"), std::string::npos);
  frontHealed = true;
  u.boot.confirm();
  ASSERT_TRUE(u.t.runUntilWall([&] { return u.t.logged("[PatchScene] OnStartGame begin"); }));

  // Although a file failed in between, the end of the download is reported once.
  EXPECT_EQ(u.t.countLogged("all file loaded.", engine::LogType::Info), 1);
  EXPECT_EQ(testsupport::readFile(u.t.persistent() / "Lua/Main.lua"), "main v2");
  EXPECT_EQ(testsupport::readFile(u.t.persistent() / "manifest"), remote.dump());
  EXPECT_NE(testsupport::readFile(u.t.persistent() / "version").find("\"version\":\"1.0.7\""), std::string::npos);
  // The deferred file is not fetched here but written to a list of its own.
  EXPECT_NE(testsupport::readFile(u.t.persistent() / "manifest_later").find("Docs/later.txt"), std::string::npos);
  EXPECT_FALSE(fs::exists(u.t.persistent() / "old.txt"));  // listed no more
  // The key holds the old and the new version joined: "1.0.5" followed by "1.0.7".
  EXPECT_EQ(u.t.settings().getString(PatchScene::HOTFIX_VERSION_KEY, ""), "1.0.51.0.7");
  // The md5 equals the local entry's, so the file is not requested.
  EXPECT_EQ(u.requestsTo("/files/same.txt"), 0u);

  // A late second start is one warning and nothing else.
  u.scene->OnStartGame();
  EXPECT_EQ(u.t.countLogged("[PatchScene] OnStartGame ignored because game flow already started",
                            engine::LogType::Warning),
            1);
  EXPECT_EQ(u.t.countLogged("[PatchScene] OnStartGame begin", engine::LogType::Info), 1);
}

TEST(HotUpdateStages, OnlyDeferredChangesCommitAtOnceWithoutAPrompt) {
  Update u;
  // The front entries equal the local ones and only later.txt is new. With nothing to fetch in
  // front there is no size to ask about, and the commit follows directly.
  const nlohmann::json remote{{"assetsList",
                               {entry("Lua/Main.lua", "main v1"), entry("AssetBundles/dep.all", "dep v1"),
                                entry("same.txt", "same"), entry("Docs/later.txt", "later", false)}}};
  u.server.route("GET", "/m/manifest", ScriptedResponse(200, remote.dump()));
  u.start();
  ASSERT_TRUE(u.t.runUntilWall([&] { return u.t.logged("[PatchScene] OnStartGame begin"); }));
  EXPECT_FALSE(u.boot.traced("Main/tips_controller page=3"));
  EXPECT_FALSE(u.t.logged("need download size is"));
  // The commit is still a full one: the new version is stored and the deferred list written.
  EXPECT_NE(testsupport::readFile(u.t.persistent() / "version").find("\"version\":\"1.0.7\""), std::string::npos);
  EXPECT_TRUE(fs::exists(u.t.persistent() / "manifest_later"));
}

TEST(HotUpdateStages, AMissingOrEmptyLocalManifestCountsAsEmptyAndEverythingDownloads) {
  for (const bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "empty");
    // Built anew in each round, so the second case does not find the files and requests of the
    // first.
    Update u;
    if (missing)
      fs::remove(u.t.persistent() / "manifest");
    else
      writeFile(u.t.persistent() / "manifest", "");
    const nlohmann::json remote{{"assetsList", {entry("same.txt", "same"), entry("Docs/later.txt", "later", false)}}};
    u.server.route("GET", "/m/manifest", ScriptedResponse(200, remote.dump()));
    u.server.route("GET", "/files/same.txt", ScriptedResponse(200, "same"));
    u.start();
    ASSERT_TRUE(u.runUntilPage(PatchScene::GET_VERSION));
    EXPECT_TRUE(u.t.logged(missing ? "Does not found local manifest file." : "Local manifest file is empty file."));
    EXPECT_TRUE(u.t.logged("[PatchScene] the local manifest counts as empty"));
    // "same" has 4 bytes; the deferred entry is not counted.
    EXPECT_EQ(u.scene->totalSize, 4);  // "same.txt" is owed too: nothing is known to be in place
    u.boot.confirm();
    ASSERT_TRUE(u.t.runUntilWall([&] { return u.t.logged("[PatchScene] OnStartGame begin"); }));
    EXPECT_EQ(u.requestsTo("/files/same.txt"), 1u);
    EXPECT_EQ(testsupport::readFile(u.t.persistent() / "manifest"), remote.dump());
  }
}

TEST(HotUpdateStages, AFailedCommitShowsPage7AndItsConfirmCommitsAgain) {
  Update u;
  const nlohmann::json remote{{"assetsList",
                               {entry("Lua/Main.lua", "main v2"), entry("AssetBundles/dep.all", "dep v1"),
                                entry("same.txt", "same"), entry("Docs/later.txt", "later", false)}}};
  u.server.route("GET", "/m/manifest", ScriptedResponse(200, remote.dump()));
  u.server.route("GET", "/files/Lua/Main.lua", ScriptedResponse(200, "main v2"));
  // A folder where the deferred list goes: its write cannot replace it.
  const fs::path blocker = u.t.persistent() / "manifest_later";
  // The folder has a child because an empty one might be replaced by a file, and then the commit
  // would not fail.
  fs::create_directories(blocker / "in-the-way");
  u.start();
  ASSERT_TRUE(u.runUntilPage(PatchScene::GET_VERSION));
  u.boot.confirm();
  ASSERT_TRUE(u.runUntilPage(PatchScene::DOWN_LOAD_FAILED));
  // The download itself is complete at this point, so the failure page comes from the commit
  // alone.
  EXPECT_EQ(u.t.countLogged("all file loaded.", engine::LogType::Info), 1);
  EXPECT_EQ(u.t.countLogged("[PatchScene] the new version could not be written: ", engine::LogType::Error), 1);
  EXPECT_FALSE(u.t.logged("[PatchScene] OnStartGame begin"));
  // The failed write of the deferred list must leave the old version in force, so that the update
  // is still owed.
  EXPECT_NE(testsupport::readFile(u.t.persistent() / "version").find("\"version\":\"1.0.5\""), std::string::npos);
  EXPECT_TRUE(fs::exists(u.t.persistent() / "old.txt"));  // nothing is deleted before the commit

  // Mended; the confirm shows page 4 and commits what is stored, without fetching it again.
  fs::remove_all(blocker);
  // The first confirm has already traced page 4; clearing the trace proves that this confirm shows
  // it again.
  u.boot.trace.clear();
  u.boot.confirm();
  EXPECT_TRUE(u.boot.traced("Main/tips_controller page=4"));
  ASSERT_TRUE(u.t.runUntilWall([&] { return u.t.logged("[PatchScene] OnStartGame begin"); }));
  EXPECT_EQ(u.t.countLogged("version and manifest been updated", engine::LogType::Info), 1);
  EXPECT_NE(testsupport::readFile(u.t.persistent() / "version").find("\"version\":\"1.0.7\""), std::string::npos);
  EXPECT_EQ(testsupport::readFile(u.t.persistent() / "manifest"), remote.dump());
  EXPECT_TRUE(fs::is_regular_file(u.t.persistent() / "manifest_later"));
  EXPECT_FALSE(fs::exists(u.t.persistent() / "old.txt"));
  // One request over both confirms: the second commit uses the file already stored.
  EXPECT_EQ(u.requestsTo("/files/Lua/Main.lua"), 1u);
  EXPECT_EQ(u.t.countLogged("all file loaded.", engine::LogType::Info), 1);
}

// A remote manifest refused whole goes the way of a failed request: retries, then page 8, with
// one line naming the entry each time; nothing is fetched, stored, committed or deleted.
TEST(HotUpdateStages, ARefusedManifestShowsTheErrorPageAndTouchesNothing) {
  // The index counts from 0, so assetsList[1] is the second entry. In the last case "./version" is
  // reduced to "version" before the check, so the prefix does not get it past the rule. The
  // message names that entry even though another follows it.
  const std::pair<nlohmann::json, std::string> cases[] = {
      {{{"assetsList", nlohmann::json::array()}}, "remote manifest lists no files"},
      {{{"assetsList", {entry("Lua/Main.lua", "main v2"), 5, entry("same.txt", "same")}}},
       "remote manifest: assetsList[1] is not a record but a number"},
      {{{"assetsList", {entry("Lua/Main.lua", "main v2"), entry("./version", "{}"), entry("settings.sqlite3", "x")}}},
       "remote manifest: assetsList[1] (\"./version\"): refused path \"version\": it is the shell's record file"},
  };
  for (const auto& [remote, line] : cases) {
    SCOPED_TRACE(line);
    Update u;
    // Read before the start, to compare the manifest byte for byte after the refusals.
    const std::string manifestBefore = testsupport::readFile(u.t.persistent() / "manifest");
    u.server.route("GET", "/m/manifest", ScriptedResponse(200, remote.dump()));
    u.start();
    ASSERT_TRUE(u.runUntilPage(PatchScene::CHECK_MANIFEST_ERROR));
    // One line for the first attempt and one for each of the three retries.
    EXPECT_EQ(u.t.countLogged("[PatchScene] the remote manifest could not be used: " + line, engine::LogType::Error), 4);
    EXPECT_FALSE(u.t.logged("remote manifest load success"));
    EXPECT_NE(testsupport::readFile(u.t.persistent() / "version").find("\"version\":\"1.0.5\""), std::string::npos);
    EXPECT_EQ(testsupport::readFile(u.t.persistent() / "manifest"), manifestBefore);
    EXPECT_TRUE(fs::exists(u.t.persistent() / "old.txt"));
    // Even the valid entries of a refused list must not be fetched.
    for (const auto& r : u.server.requests()) EXPECT_EQ(r.path.rfind("/files/", 0), std::string::npos) << r.path;
  }
}

// Names a URL cannot carry as they are reach the server percent-encoded, segment by segment.
TEST(HotUpdateStages, FilesWhoseNamesNeedEncodingAreFetchedAndStored) {
  Update u;
  // Unencoded, '#' would begin a fragment and '?' a query, cutting the path short. The name with
  // "%25" is meant literally, so its percent sign has to be encoded too.
  const std::vector<std::string> names = {"Odd/a#b.txt", "Odd/a?b.txt", "Odd/a b.txt", "Odd/100%25.txt"};
  nlohmann::json remote{{"assetsList", {entry("Lua/Main.lua", "main v1"), entry("AssetBundles/dep.all", "dep v1")}}};
  for (const auto& name : names) {
    remote["assetsList"].push_back(entry(name, "bytes of " + name));
    // The route is given the plain name: the server matches the decoded path and keeps the request
    // as sent in target.
    u.server.route("GET", "/files/" + name, ScriptedResponse(200, "bytes of " + name));
  }
  u.server.route("GET", "/m/manifest", ScriptedResponse(200, remote.dump()));
  u.start();
  ASSERT_TRUE(u.runUntilPage(PatchScene::GET_VERSION));
  u.boot.confirm();
  ASSERT_TRUE(u.t.runUntilWall([&] { return u.t.logged("version and manifest been updated"); }));
  for (const auto& name : names) EXPECT_EQ(testsupport::readFile(u.t.persistent() / name), "bytes of " + name) << name;
  // A set, because the order in which the files are fetched does not matter here.
  std::set<std::string> targets;
  for (const auto& r : u.server.requests())
    if (r.path.rfind("/files/", 0) == 0) targets.insert(r.target);
  // The slash after "Odd" stays a separator. "100%25.txt" becomes "100%2525.txt"; sent as it
  // stands, it would be decoded to "100%.txt", another file.
  EXPECT_EQ(targets, (std::set<std::string>{"/files/Odd/a%23b.txt", "/files/Odd/a%3Fb.txt", "/files/Odd/a%20b.txt",
                                            "/files/Odd/100%2525.txt"}));
}
