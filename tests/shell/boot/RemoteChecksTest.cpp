// The script hotfix check and the remote version check against a loopback server: the
// requests as the server sees them, the chunk run before the version check, the five
// branches, the failure pages with their retries, and the opt-in chunk signature.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/lua/LuaEnv.h"
#include "shell/core/CoroutineReplacer.h"
#include "shell/crypto/Base64.h"
#include "shell/crypto/EncryptionCreator.h"
#include "shell/crypto/RSAHelper.h"
#include "support/BootFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSettings.h"

namespace {

namespace fs = std::filesystem;
using boottest::Boot;
using shell::PatchScene;
using testsupport::LoopbackHttpServer;
using testsupport::RecordedRequest;
using testsupport::ScriptedResponse;
using testsupport::TestEngine;
using testsupport::writeFile;

// Uses the test password, so the chunk tests pass only while the settings held by Checks decipher
// with the same one.
std::string enciphered(const std::string& source) {
  return shell::EncryptionCreator::GetEncryptBytes(source, cryptotest::kTestPassword);
}

// Only the chunk is enciphered; the LuaHotfix text travels as it is, and the tests read it back
// unchanged from hotfixConfig.
std::string hotfixAnswer(const std::string& source, const std::string& luaHotfix = "") {
  return nlohmann::json{{"CSharpHotfix", enciphered(source)}, {"LuaHotfix", luaHotfix}}.dump();
}

// A boot scene whose package 1.0.0 is installed (as `installed`, the persistent version), so
// the flow goes straight to the hotfix check, and whose check URLs are the loopback server's.
struct Checks {
  // The default answers let a boot run through: "{}" brings no chunk, and remote 1.0.5 equals the
  // default installed version. Tests replace a route or rewrite a version file after construction
  // but before start(). In the body the name settings means the parameter, not the member.
  explicit Checks(const std::string& installed = "1.0.5",
                  const nlohmann::json& settings = cryptotest::validSettingsJson())
      : settings(settings) {
    boottest::writePackage(t.streaming(), "1.0.0", boottest::sampleScripts());
    writeFile(t.streaming() / "version", boottest::versionJsonAt("1.0.0", server.url("")));
    writeFile(t.persistent() / "version", boottest::versionJsonAt(installed, server.url("")));
    // The key is the package's platform id, an underscore and the package version. It marks the
    // package as installed; a test that changes the platform id in the package's version file has
    // to set the matching key itself.
    t.settings().setInt("10000_1.0.0", 1);
    server.route("PUT", "/hotfix", ScriptedResponse(200, "{}", "application/json"));
    server.route("PUT", "/version", ScriptedResponse(200, R"({"VersionId":"1.0.5"})", "application/json"));
    // The lambda keeps this, so a Checks object has to stay where it was built.
    t->app().setUrlOpener([this](const std::string& url) { opened.push_back(url); });
  }

  PatchScene* start() { return scene = boot.start(); }
  // Until a branch was taken or a check failed.
  bool settle() {
    // Either outcome ends the wait, and the log is never cleared. After a branch has been logged
    // this returns at once, and after a failure it waits again only when the confirm has already
    // moved the tip away from page 6.
    return t.runUntilWall([&] { return t.logged("[PatchScene] branch=") || boot.page() == PatchScene::CHECK_VERSION_ERROR; });
  }
  std::size_t requestsTo(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.path == path;
    return n;
  }
  // Reads through scene, so start() must have run first.
  int hexiePage() const { return scene->ui()->controller("hexie_controller")->selectedIndex(); }
  // The index of the first log line holding `fragment`, or -1.
  int lineOf(const std::string& fragment) const {
    const auto lines = t.logLines();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].message.find(fragment) != std::string::npos) return int(i);
    return -1;
  }

  // Declaration order is construction order: the settings are in force before the engine and the
  // boot exist and are withdrawn after both are gone. The constructor body can already ask the
  // server for its URL because the server is a member too.
  cryptotest::ScopedSettings settings;
  TestEngine t;
  Boot boot{t};
  LoopbackHttpServer server;
  PatchScene* scene = nullptr;
  std::vector<std::string> opened;
};

TEST(RemoteChecks, BothRequestsAreExactPutsWithJsonBodiesAndTenSecondTimeOuts) {
  Checks c("1.0.5");
  // The version check sends the installed record's platform id, the hotfix check the package's.
  writeFile(c.t.persistent() / "version", boottest::versionJsonAt("1.0.5", c.server.url(""), "20000"));
  // Holding the first answer and never giving the second keeps each request waiting in turn, so
  // its timeout can be read from the list. Since the version request gets no answer, no branch is
  // reached and settle() would be of no use here.
  c.server.route("PUT", "/hotfix", ScriptedResponse(200, "{}").heldUntilReleased());
  c.server.hang("PUT", "/version");
  c.start();
  // Each waits at most 10 s (seen while it waits in the pump).
  const auto& pump = shell::CoroutineReplacer::Instance()->LoadingList;
  ASSERT_TRUE(c.t.runUntilWall([&] { return c.server.heldCount() == 1; }));
  ASSERT_EQ(pump.size(), 1u);
  EXPECT_EQ(pump[0].webRequest->timeout(), 10);
  c.server.release();
  ASSERT_TRUE(c.t.runUntilWall([&] { return c.server.hangingCount() == 1; }));
  // pump is a reference to the live list. A size of 1 again means the finished hotfix request has
  // left it and the version request has taken its place.
  ASSERT_EQ(pump.size(), 1u);
  EXPECT_EQ(pump[0].webRequest->timeout(), 10);

  const auto requests = c.server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].target, "/hotfix");
  // The version sent is the package's 1.0.0, not the installed 1.0.5. The body is compared as
  // text, so the order of the keys and the lack of spaces count as well.
  EXPECT_EQ(requests[0].body, R"({"ServerGroup":"10000","VersionId":"1.0.0"})");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[1].method, "PUT");
  EXPECT_EQ(requests[1].target, "/version");
  EXPECT_EQ(requests[1].body, R"({"PlatformId":"20000"})");
  EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
  EXPECT_TRUE(c.t.logged("on get hot fix"));
  EXPECT_TRUE(c.t.logged(R"({"ServerGroup":"10000","VersionId":"1.0.0"})"));
  EXPECT_TRUE(c.t.logged("on load version from url " + c.server.url("/version")));
}

TEST(RemoteChecks, AnIdHoldingJsonsOwnCharactersCannotChangeTheBodies) {
  Checks c("1.0.5");
  // The id is: id, a quote, 1, a backslash; the version files hold it escaped.
  const std::string raw = "id\"1\\";
  const std::string inJson = R"(id\"1\\)";
  writeFile(c.t.streaming() / "version", boottest::versionJsonAt("1.0.0", c.server.url(""), inJson));
  writeFile(c.t.persistent() / "version", boottest::versionJsonAt("1.0.5", c.server.url(""), inJson));
  // The install mark is stored under the unescaped id, as the flow sees it after parsing the
  // version file. Using the escaped form here would leave the package looking not installed.
  c.t.settings().setInt(raw + "_1.0.0", 1);
  c.start();
  ASSERT_TRUE(c.settle());
  const auto requests = c.server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The quote and the backslash each gain one backslash in the body. Parsing it back must give the
  // raw id, which would fail if the body were built by joining strings without escaping.
  EXPECT_EQ(requests[0].body, R"({"ServerGroup":"id\"1\\","VersionId":"1.0.0"})");
  EXPECT_EQ(nlohmann::json::parse(requests[0].body)["ServerGroup"], raw);
  EXPECT_EQ(nlohmann::json::parse(requests[1].body)["PlatformId"], raw);
}

TEST(RemoteVersionCheck, TheAnswerPicksOneOfFiveBranches) {
  struct Case {
    std::string installed;
    std::string answer;
    std::string branch;
    int page;
    std::string next;  // the stage the flow goes on to, "" when it waits
    bool isHexie;
    std::string hotfixCacheStr;
  };
  const std::string enter = "[PatchScene] OnStartGame begin";
  // Versions are compared in a fixed order: first the exact hexie text, then the minimum, then the
  // remote version. Installed 1.0.5 lies above the minimum 1.0.3 and below 1.0.7, so the manifest
  // is checked, and hotfixCacheStr is the two versions joined, "1.0.5" + "1.0.7". Installed 1.0.2
  // lies below 1.0.3, so HasFullPackageUpdate decides between prompt and wait. An older remote,
  // 1.0.4, counts as up to date.
  const Case cases[] = {
      {"1.0.5",
       R"({"VersionId":"1.0.7","MinHotFixVersion":"1.0.3","HexieVersion":"-1.0.0","ManifestUrl":"http://m/1.0.7","ResourceUrl":"http://r/1.0.7"})",
       "need_hotfix_manifest_check", 2, "local manifest",
       false, "1.0.51.0.7"},
      {"1.0.5", R"({"VersionId":"1.0.5"})", "latest_version_direct_enter", 2, enter, false, ""},
      {"1.0.5", R"({"VersionId":"1.0.4"})", "latest_version_direct_enter", 2, enter, false, ""},
      {"1.0.2", R"({"VersionId":"1.0.7","MinHotFixVersion":"1.0.3","HasFullPackageUpdate":true})",
       "full_package_update_prompt", 5, "", false, ""},
      {"1.0.2", R"({"VersionId":"1.0.7","MinHotFixVersion":"1.0.3","HasFullPackageUpdate":false})",
       "platform_owned_update_wait", 2, "", false, ""},
      // The hexie version wins over everything, compared as the exact text.
      {"1.0.5", R"({"VersionId":"1.0.9","MinHotFixVersion":"2.0.0","HexieVersion":"1.0.5"})",
       "hexie_version_direct_enter", 2, enter, true, ""},
      {"1.0.5", R"({"VersionId":"1.0.5","HexieVersion":" 1.0.5"})", "latest_version_direct_enter", 2, enter, false, ""},
      // A missing "HasFullPackageUpdate" counts as true.
      {"1.0.2", R"({"VersionId":"1.0.7","MinHotFixVersion":"1.0.3"})", "full_package_update_prompt", 5, "", false, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.installed + " " + k.answer);
    Checks c(k.installed);
    c.server.route("PUT", "/version", ScriptedResponse(200, k.answer, "application/json"));
    c.start();
    ASSERT_TRUE(c.settle());
    // Below the minimum two branch lines are logged, this one and the final one. settle() accepts
    // either, so the checks that follow rely on both being there when it returns.
    EXPECT_EQ(c.t.logged("[PatchScene] branch=below_min_hotfix"), k.installed == "1.0.2");
    EXPECT_TRUE(c.t.logged("[PatchScene] branch=" + k.branch));
    EXPECT_EQ(c.boot.page(), k.page);
    EXPECT_EQ(c.scene->isHexie, k.isHexie);
    EXPECT_EQ(c.hexiePage(), k.isHexie ? 1 : 0);  // the hexie look stays only in its own branch
    EXPECT_EQ(c.scene->hotfixCacheStr, k.hotfixCacheStr);
    // Compares two truth values, so the case fails both when the expected stage did not begin and
    // when a stage began that should not have.
    EXPECT_EQ(c.t.logged(enter), k.next == enter);
    EXPECT_EQ(c.t.logged("local manifest"), k.next == "local manifest");
    EXPECT_EQ(c.t.countLogged("local version is " + k.installed, engine::LogType::Info), 1);

    // The confirm button: the full package prompt opens its URL on every press; nothing
    // else asks the servers again.
    c.boot.confirm();
    c.boot.confirm();
    c.t.frames(5);
    // One hotfix and one version request for the whole case, the two presses included.
    EXPECT_EQ(c.server.requestCount(), 2u);
    if (k.page == PatchScene::NEW_PAKCAGE) {
      // None of the answers carries this URL, so it has to come from the version record. Two
      // entries for two presses show that the prompt does not use up its action.
      EXPECT_EQ(c.opened, (std::vector<std::string>{"fullVersionUpdateUrl", "fullVersionUpdateUrl"}));
      EXPECT_EQ(c.t.countLogged("on open url fullVersionUpdateUrl", engine::LogType::Info), 2);
    } else {
      EXPECT_TRUE(c.opened.empty());
    }
  }
}

TEST(RemoteVersionCheck, StoresTheAnswersUrlsAndLogsTheComparison) {
  Checks c("1.0.5");
  // The adjacent raw strings join into one JSON body. Installed 1.0.5 against the minimum 1.0.3 is
  // logged as 1, against the equal remote 1.0.5 as 2. HasFullPackageUpdate is left out, and the
  // log must still show True.
  c.server.route("PUT", "/version",
                 ScriptedResponse(200,
                                  R"({"VersionId":"1.0.5","ServerListUrl":"http://s/list","ServerGroup":"g7",)"
                                  R"("ResourceUrl":"http://r","MinHotFixVersion":"1.0.3","HexieVersion":"0.9"})"));
  c.start();
  ASSERT_TRUE(c.settle());
  EXPECT_EQ(c.scene->remoteVersionValue, "1.0.5");
  EXPECT_EQ(c.scene->serverListUrl, "http://s/list");
  EXPECT_EQ(c.scene->serverGroup, "g7");
  EXPECT_EQ(c.scene->downloadUrl, "http://r");
  for (const char* line : {"remote version is 1.0.5", "remote hexie version is 0.9", "remote serverGroup is g7",
                           "remote serverListUrl is http://s/list", "remote minHotFixVersion version is 1.0.3",
                           "[PatchScene] compareToMinHotfix=1, compareToRemoteVersion=2, hasFullPackageUpdate=True",
                           "This is the latest version."})
    EXPECT_TRUE(c.t.logged(line)) << line;
}

TEST(RemoteVersionCheck, AFailedCheckShowsPage6AndItsConfirmReadsTheVersionFileAndAsksAgain) {
  struct Case {
    std::string name;
    ScriptedResponse answer;
    std::string logged;
    bool refused = false;  // the version URL is a port that refuses connections
  };
  // A 201 fails here although its body is valid, while the hotfix check accepts that status. The
  // quoted body is cut at 200 characters: "<html>" is 6 and 194 of the 300 x's follow; three dots
  // mark the cut and the fourth ends the sentence. The array parses as JSON but is turned down
  // because the answer has to be an object.
  const Case cases[] = {
      {"server error", ScriptedResponse(500, "down"), "load remote version error : HTTP/1.1 500"},
      {"201", ScriptedResponse(201, R"({"VersionId":"1.0.5"})"), "load remote version error : "},
      {"refused", ScriptedResponse(200, "{}"), "load remote version error : ", true},
      {"not JSON", ScriptedResponse(200, "<html>" + std::string(300, 'x')),
       "/version is not valid JSON (syntax error at byte 1)); it began: <html>" + std::string(194, 'x') +
           ".... Tip page 6, confirm checks again"},
      {"an array", ScriptedResponse(200, R"(["VersionId"])"),
       "/version is not a JSON object); it began: [\"VersionId\"]. Tip page 6"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Checks c;
    testsupport::RefusingPort refusing;
    // The version URL comes from the persistent file, so replacing that file before start() is
    // enough to send the check to the refusing port. The hotfix check still reaches the loopback
    // server through the package's file.
    if (k.refused)
      writeFile(c.t.persistent() / "version", boottest::versionJsonAt("1.0.5", refusing.url("")));
    c.server.route("PUT", "/version", k.answer);
    c.start();
    ASSERT_TRUE(c.settle());
    EXPECT_EQ(c.boot.page(), PatchScene::CHECK_VERSION_ERROR);
    EXPECT_EQ(c.t.countLogged(k.logged, engine::LogType::Error), 1);
    EXPECT_FALSE(c.t.logged("[PatchScene] branch="));

    // The fix on the server (and in the version file), then the confirm: page 2, the file
    // read again, a new request, a branch.
    writeFile(c.t.persistent() / "version", boottest::versionJsonAt("1.0.5", c.server.url("")));
    c.server.route("PUT", "/version", ScriptedResponse(200, R"({"VersionId":"1.0.5"})"));
    // Page 2 was already shown during the boot; without clearing the trace the check after the
    // confirm could pass on that older entry.
    c.boot.trace.clear();
    c.boot.confirm();
    EXPECT_TRUE(c.boot.traced("Main/tips_controller page=2"));
    // The confirm has already left page 6, so this waits for the branch of the second attempt and
    // does not return on the old failure.
    ASSERT_TRUE(c.settle());
    EXPECT_TRUE(c.t.logged("[PatchScene] branch=latest_version_direct_enter"));
    EXPECT_EQ(c.t.countLogged("on check version ~~~~~~~~~~~~~~", engine::LogType::Info), 2);
    EXPECT_EQ(c.requestsTo("/hotfix"), 1u);  // the hotfix check is not repeated
  }
}

TEST(RemoteVersionCheck, AMissingOrUnusableInstalledVersionShowsPage12AndItsConfirmInstallsAgain) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> damage;
    std::string logged;
  };
  const Case cases[] = {
      {"missing", [](const fs::path& file) { fs::remove(file); }, "the persistent version file is missing"},
      {"unusable", [](const fs::path& file) { writeFile(file, "not a record"); }, "the persistent version file is unusable"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Checks c;
    // The file goes bad between the start-up's look at it and the version check.
    std::atomic<bool> damaged{false};
    const fs::path file = c.t.persistent() / "version";
    c.server.route("PUT", "/hotfix", [&](const RecordedRequest&) {
      if (!damaged.exchange(true)) k.damage(file);
      return ScriptedResponse(200, "{}", "application/json");
    });
    c.start();
    ASSERT_TRUE(c.t.runUntilWall([&] { return c.boot.page() == PatchScene::INSTALL_FAILED; }));
    EXPECT_EQ(c.t.countLogged(k.logged + "; the version cannot be checked. Tip page 12, confirm installs again",
                              engine::LogType::Error),
              1);
    EXPECT_EQ(c.requestsTo("/version"), 0u);

    // The confirm installs the package (its version file among the rest), then the checks run.
    c.boot.confirm();
    ASSERT_TRUE(c.settle());
    EXPECT_TRUE(c.t.logged("first time in game, copy assets"));
    EXPECT_NE(testsupport::readFile(file).find("\"version\":\"1.0.0\""), std::string::npos);
    EXPECT_EQ(c.requestsTo("/version"), 1u);
  }
}

TEST(HotfixCheck, TheChunkRunsInTheScenesEnvironmentBeforeTheVersionCheck) {
  Checks c;
  // Assigning a global lets the test see from outside that the chunk ran in the scene's own
  // environment: 40 + 2 is read back as 42 through scene->luaEnv.
  c.server.route("PUT", "/hotfix",
                 ScriptedResponse(200, hotfixAnswer("print('hotfix chunk ran'); hotfixMark = 40 + 2", "for the scripts")));
  c.start();
  ASSERT_TRUE(c.settle());
  ASSERT_TRUE(c.scene->hotfixConfig);
  EXPECT_EQ(c.scene->hotfixConfig->LuaHotfix, "for the scripts");
  EXPECT_EQ(c.scene->luaEnv->getGlobal<int>("hotfixMark"), 42);
  // Each value is the position of the first matching log line, so comparing them compares the
  // order of the steps.
  const int got = c.lineOf("I got scharp hotfix"), ran = c.lineOf("hotfix chunk ran"),
            over = c.lineOf("c schap hotfix over "), version = c.lineOf("on load version from url");
  EXPECT_TRUE(c.t.logged("hot fix download over {\"CSharpHotfix\":"));
  EXPECT_TRUE(c.t.logged("download success "));
  // lineOf gives -1 for a missing line. With the first position at least 0 and each later one
  // strictly greater, the chain also proves that all four lines exist.
  EXPECT_GE(got, 0);
  EXPECT_LT(got, ran);
  EXPECT_LT(ran, over);
  EXPECT_LT(over, version);
  // No key in the build settings: the chunk runs, with one warning that it was not checked.
  EXPECT_EQ(c.t.countLogged("the hotfix chunk is unsigned", engine::LogType::Warning), 1);

  // Once it has succeeded, the check never asks again.
  c.scene->OnCheckHotfix();
  c.boot.confirm();
  c.t.frames(5);
  EXPECT_EQ(c.requestsTo("/hotfix"), 1u);
}

TEST(HotfixCheck, AnswersWithoutAChunkRunNothingAndAnyStatusWithoutAnErrorCounts) {
  struct Case {
    ScriptedResponse answer;
    std::string luaHotfix;
  };
  // A missing CSharpHotfix and an empty one are treated alike: nothing is deciphered, and the
  // warning about an unsigned chunk stays away because there is no chunk. The 201 case shows that
  // this check goes by the request's error and not by PatchScene::IsSuccess, which would reject
  // that code.
  const Case cases[] = {
      {ScriptedResponse(200, "{}"), ""},
      {ScriptedResponse(200, R"({"LuaHotfix":"only for the scripts","CSharpHotfix":""})"), "only for the scripts"},
      {ScriptedResponse(201, R"({"LuaHotfix":"created"})"), "created"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer.body);
    Checks c;
    c.server.route("PUT", "/hotfix", k.answer);
    c.start();
    ASSERT_TRUE(c.settle());
    ASSERT_TRUE(c.scene->hotfixConfig);
    EXPECT_EQ(c.scene->hotfixConfig->LuaHotfix, k.luaHotfix);
    EXPECT_FALSE(c.t.logged("I got scharp hotfix"));
    EXPECT_FALSE(c.t.logged("unsigned"));
    EXPECT_TRUE(c.t.logged("[PatchScene] branch=latest_version_direct_enter"));
  }
}

TEST(HotfixCheck, AChunkThatCannotRunIsLoggedAndTheVersionCheckGoesOn) {
  engine::lua::LuaEnv scratch;
  const std::string bytecode = scratch.doString("return string.dump(function() return 1 end)", "dump")[0].as<std::string>();
  struct Case {
    std::string name;
    std::string answer;
    std::string error;
  };
  const Case cases[] = {
      {"syntax", hotfixAnswer("print("), "[PatchScene] the hotfix chunk failed: chunk:1:"},
      {"raises", hotfixAnswer("partly = true\nerror('boom')"), "[PatchScene] the hotfix chunk failed: chunk:2: boom"},
      {"precompiled", hotfixAnswer(bytecode), "[PatchScene] the hotfix chunk is precompiled Lua; only Lua source text is run"},
      {"not enciphered", R"({"CSharpHotfix":"A"})", "[PatchScene] the hotfix chunk cannot be deciphered: "},
      {"hangs", hotfixAnswer("partly = true\nwhile true do pcall(function() while true do end end) end"),
       "[PatchScene] the hotfix chunk failed: chunk:2: the run took longer than its time limit of 0.3 s and was stopped"},
      {"loads bytecode", hotfixAnswer("assert(load('\\27Lua' .. string.rep('\\255', 64), 'x', 'b'))"),
       "[PatchScene] the hotfix chunk failed: chunk:1: attempt to load a binary chunk (mode is 't')"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Checks c;
    c.server.route("PUT", "/hotfix", ScriptedResponse(200, k.answer));
    c.start();
    c.scene->hotfixTimeLimitSeconds = 0.3;
    ASSERT_TRUE(c.settle());
    EXPECT_EQ(c.t.countLogged(k.error, engine::LogType::Error), 1);
    EXPECT_FALSE(c.t.logged("c schap hotfix over "));
    // The answer is kept and the flow goes on.
    EXPECT_TRUE(c.scene->hotfixConfig);
    EXPECT_TRUE(c.t.logged("[PatchScene] branch=latest_version_direct_enter"));
  }
}

TEST(HotfixCheck, AFailedCheckShowsPage6AndItsConfirmAsksAgain) {
  struct Case {
    std::string name;
    ScriptedResponse answer;
    std::string logged;
  };
  // Unlike a chunk that fails to run, these answers give no usable record, so the flow stops. "Bad
  // Gateway" breaks the parser at its first byte, while "[]" parses but is not an object.
  const Case cases[] = {
      {"server error", ScriptedResponse(503, "busy"), "check hot fix error HTTP/1.1 503"},
      {"not a record", ScriptedResponse(200, "Bad Gateway"),
       "/hotfix is not valid JSON (syntax error at byte 1)); it began: Bad Gateway. Tip page 6"},
      {"an array", ScriptedResponse(200, "[]"), "/hotfix is not a JSON object); it began: []."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Checks c;
    c.server.route("PUT", "/hotfix", k.answer);
    c.start();
    ASSERT_TRUE(c.settle());
    EXPECT_EQ(c.boot.page(), PatchScene::CHECK_VERSION_ERROR);
    EXPECT_EQ(c.t.countLogged(k.logged, engine::LogType::Error), 1);
    // The record must stay unset after a failure, because a check that has succeeded does not ask
    // again and the confirm could then do nothing.
    EXPECT_FALSE(c.scene->hotfixConfig);
    EXPECT_FALSE(c.t.logged("on check version"));

    // The second answer carries a chunk, so the retry is shown to process its answer in full and
    // not merely to move on to the version check.
    c.server.route("PUT", "/hotfix", ScriptedResponse(200, hotfixAnswer("second = true")));
    c.boot.trace.clear();
    c.boot.confirm();
    EXPECT_TRUE(c.boot.traced("Main/tips_controller page=2"));
    ASSERT_TRUE(c.settle());
    EXPECT_TRUE(c.scene->luaEnv->getGlobal<bool>("second"));
    EXPECT_TRUE(c.t.logged("[PatchScene] branch=latest_version_direct_enter"));
    EXPECT_EQ(c.requestsTo("/hotfix"), 2u);
  }
}

TEST(HotfixCheck, ASecondCallWhileTheCheckRunsSendsNothing) {
  Checks c;
  // The held answer keeps the first check open for as long as the test needs, so the second call
  // is certain to arrive while it is running.
  c.server.route("PUT", "/hotfix", ScriptedResponse(200, "{}").heldUntilReleased());
  c.start();
  ASSERT_TRUE(c.t.runUntilWall([&] { return c.server.heldCount() == 1; }));
  c.scene->OnCheckHotfix();
  EXPECT_EQ(c.t.countLogged("OnCheckHotfix ignored because the hotfix check is already running", engine::LogType::Warning), 1);
  c.server.release();
  ASSERT_TRUE(c.settle());
  EXPECT_EQ(c.requestsTo("/hotfix"), 1u);
  // A second call that was queued instead of dropped would start the version check twice.
  EXPECT_EQ(c.t.countLogged("on check version ~~~~~~~~~~~~~~", engine::LogType::Info), 1);
}

TEST(HotfixCheck, WithAPublicKeyInTheSettingsOnlyASignedChunkRuns) {
  const auto& keys = cryptotest::testKeys();
  const std::string chunk = enciphered("signedRan = true");
  // The signature covers the enciphered text exactly as it stands in the answer, not the Lua
  // source, and is sent as Base64. It is made with the private half of the key whose public half
  // goes into the settings below.
  const auto signatureOf = [&](const std::string& text) {
    return Pellory::RcxCrypto::Base64::ToBase64String(shell::RSAHelper::SignWithKey(text, keys.client.privateKeyXml));
  };
  struct Case {
    std::string name;
    nlohmann::json answer;
    std::string error;  // "" when the chunk runs
  };
  // The wrong signature is a genuine one by the same key, but over another chunk. It shows that
  // the signature is checked against the text it came with and not just for its form.
  const Case cases[] = {
      {"valid", {{"CSharpHotfix", chunk}, {"Signature", signatureOf(chunk)}}, ""},
      {"wrong", {{"CSharpHotfix", chunk}, {"Signature", signatureOf(enciphered("other = true"))}},
       "the hotfix chunk is not run: its \"Signature\" does not verify under \"hotfixPublicKey\". Tip page 6"},
      {"missing", {{"CSharpHotfix", chunk}}, "the hotfix chunk is not run: the answer carries no \"Signature\""},
  };
  auto settings = cryptotest::validSettingsJson();
  // Setting the key is what turns the check on. It has to be in the JSON before Checks is built,
  // because its constructor puts the settings in force.
  settings["hotfixPublicKey"] = keys.client.publicKeyXml;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Checks c("1.0.5", settings);
    c.server.route("PUT", "/hotfix", ScriptedResponse(200, k.answer.dump()));
    c.start();
    ASSERT_TRUE(c.settle());
    // Holds for the refused cases too: with a key in the settings the unsigned warning gives way
    // to either a run or an error.
    EXPECT_FALSE(c.t.logged("unsigned"));
    if (k.error.empty()) {
      EXPECT_TRUE(c.scene->luaEnv->getGlobal<bool>("signedRan"));
      EXPECT_TRUE(c.t.logged("[PatchScene] branch=latest_version_direct_enter"));
      continue;
    }
    EXPECT_EQ(c.t.countLogged(k.error, engine::LogType::Error), 1);
    // The global was never assigned, and reading it as bool gives false, so this shows that the
    // chunk was refused before it ran and not afterwards.
    EXPECT_FALSE(c.scene->luaEnv->getGlobal<bool>("signedRan"));
    EXPECT_FALSE(c.scene->hotfixConfig);
    EXPECT_EQ(c.boot.page(), PatchScene::CHECK_VERSION_ERROR);
    EXPECT_FALSE(c.t.logged("on check version"));
    // Once the server signs it, the confirm runs it.
    c.server.route("PUT", "/hotfix", ScriptedResponse(200, cases[0].answer.dump()));
    c.boot.confirm();
    // Waits for the branch alone, since settle() would also accept page 6 and so could end on
    // another failure.
    ASSERT_TRUE(c.t.runUntilWall([&] { return c.t.logged("[PatchScene] branch="); }));
    EXPECT_TRUE(c.scene->luaEnv->getGlobal<bool>("signedRan"));
  }
}

}  // namespace
