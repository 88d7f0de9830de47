// The HTTP helper and the image downloader as scripts call them.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/lua/LuaEnv.h"
#include "engine/lua/Publish.h"
#include "engine/lua/Registries.h"
#include "shell/crypto/Md5Util.h"
#include "shell/download/ImageDownloader.h"
#include "shell/download/lua_download.h"
#include "shell/records/lua_records.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

namespace {

using testsupport::ScriptedResponse;

// Each test gets a fresh script environment with the engine's and the download room's names
// published. The members are destroyed in reverse order, so the environment goes first, while the
// server and the engine still exist.
class DownloadLuaTest : public ::testing::Test {
 protected:
  DownloadLuaTest() {
    engine::lua::Publisher lua(env);
    engine::lua::publishEngine(lua);  // the engine's kinds the room's classes derive from and take
    shell::publishDownload(lua);
  }
  // The limit is static and a script below sets it to 1, so it is put back for the tests that
  // follow.
  void TearDown() override { shell::ImageDownloader::maxDownloadNum = 5; }

  // Script callbacks report by setting a global, and this runs the engine until that global has a
  // value. False counts as a value; nil alone means still waiting.
  bool waitFor(const char* global) {
    return t.runUntilWall([&] { return !env.getGlobal(global).isNil(); });
  }

  testsupport::TestEngine t;
  testsupport::LoopbackHttpServer server;
  engine::lua::LuaEnv env;
};

TEST_F(DownloadLuaTest, EveryPublishedNameIsThere) {
  const std::map<std::string, std::set<std::string>> expected = {
      {"HttpProxy", {"Instance", "Request", "Put"}},
      {"ImageDownloader",
       {"Instance", "LoadTask", "OverTask", "SetDownloadCallBacks", "ClearTasks", "AddDownloadTask", "StartDownLoad", "downloadTaskList",
        "beenLoadedDic", "failedDic", "beenloadedImgs", "maxDownloadNum"}},
      {"ImageDownloader.LoadTask", {"New", "title", "preUrl", "fileName"}},
      {"ImageDownloader.OverTask", {"New", "title", "fileName", "srouceByte"}},
      {"AssetsDownloader",
       {"New", "Destroy", "SetDownLoads", "ClearDownLoadRecord", "Init", "StarDownLoad", "ContinueDownload",
        "StopAutoDownload", "IsAutoDownload", "AddInFrontAssets", "RecordFrontAssets", "ClearFrontAssetsList",
        "loadedSize", "totalSize", "loadedNum"}},
      {"AssetsDownloadManager",
       {"Instance", "IsFileNeedDownload", "IsFileExist", "GetManifestConfigOfFilePath", "GetAbNameByPathAndRecord",
        "GetPathByAbName", "CheckLoadingList", "Dispose"}},
  };
  std::map<std::string, std::set<std::string>> published;
  // Filters by type but takes every member of a type that is listed. A member missing from the
  // published names fails the comparison, and so does one that is published but not listed.
  for (const auto& type : env.published())
    if (expected.count(type.path))  // the engine's classes are published too
      for (const auto& m : type.members) published[type.path].insert(m.name);
  EXPECT_EQ(published, expected);
}

TEST_F(DownloadLuaTest, HttpProxyAnswersThroughOneScriptFunction) {
  server.route("GET", "/notice", ScriptedResponse(200, "hello"));
  server.route("PUT", "/report", ScriptedResponse(404, "no"));
  env.setGlobal("base", server.url("/"));
  // Each callback packs its two arguments into one global table, so once the global is there both
  // values are too.
  env.doString(R"(
    HttpProxy.Instance:Request(base .. "notice", function(ok, text) got = { ok, text } end)
    HttpProxy.Instance:Put(base .. "report", '{"a":1}', function(ok, text) put = { ok, text } end)
    HttpProxy.Instance:Put(base .. "report", '{"b":2}')  -- no callback
  )", "t");
  ASSERT_TRUE(waitFor("got") && waitFor("put"));
  auto r = env.doString("return got[1], got[2], put[1], put[2]", "t");
  EXPECT_TRUE(r.at(0).as<bool>());
  EXPECT_EQ(r.at(1).as<std::string>(), "hello");
  EXPECT_FALSE(r.at(2).as<bool>());
  // On success the text is the body. On failure it is the status line, and the body "no" is not
  // passed on.
  EXPECT_EQ(r.at(3).as<std::string>(), "HTTP/1.1 404 Not Found");
  // The Put without a callback leaves no trace in the scripts, so its arrival shows in the
  // server's count of three.
  EXPECT_TRUE(t.runUntilWall([&] { return server.requestCount() == 3; }));
}

TEST_F(DownloadLuaTest, ABatchFromScriptsEndsWithTheImagesAsByteStrings) {
  // The length is given because the data holds a zero byte: \x89, P, N, G, zero and a make six.
  // Built without it, the string would end after four bytes and the test would no longer cover
  // binary data.
  server.route("GET", "/img/a.png", ScriptedResponse(200, std::string("\x89PNG\0a", 6), "image/png"));
  server.route("GET", "/img/b.png", ScriptedResponse(200, "PNG-b", "image/png"));
  env.setGlobal("base", server.url("/img/"));
  // The limit, the callbacks and the tasks are all set before StartDownLoad. With a limit of 1 the
  // two images are fetched one after the other, and "done" is set when the batch ends.
  env.doString(R"(
    local d = ImageDownloader.Instance
    ImageDownloader.maxDownloadNum = 1
    d:SetDownloadCallBacks(function(images) done = images end, function() failed = true end, "icons")
    d:ClearTasks()
    for _, name in ipairs({ "a.png", "b.png" }) do
      local task = ImageDownloader.LoadTask()
      task.title, task.preUrl, task.fileName = "t-" .. name, base, name
      d:AddDownloadTask(task)
    end
    d:StartDownLoad()
  )", "t");
  ASSERT_TRUE(waitFor("done"));
  // The images are looked up by title, so the test does not depend on their order in the result.
  auto r = env.doString(R"(
    local d = ImageDownloader.Instance
    local byTitle = {}
    for _, image in ipairs(done) do byTitle[image.title] = image.srouceByte end
    return #done, byTitle["t-a.png"], byTitle["t-b.png"], d.downloadTaskList.Count, d.beenLoadedDic["t-b.png"],
           #d.beenloadedImgs, ImageDownloader.maxDownloadNum, failed
  )", "t");
  EXPECT_EQ(r.at(0).as<int>(), 2);
  // All six bytes reach the script and come back, including the zero in the middle.
  EXPECT_EQ(r.at(1).as<std::string>(), std::string("\x89PNG\0a", 6));
  EXPECT_EQ(r.at(2).as<std::string>(), "PNG-b");
  // Finished tasks stay in the task list: it still counts two after the batch is over.
  EXPECT_EQ(r.at(3).as<int>(), 2);
  EXPECT_TRUE(r.at(4).as<bool>());
  EXPECT_EQ(r.at(5).as<int>(), 2);
  EXPECT_EQ(r.at(6).as<int>(), 1);
  EXPECT_TRUE(r.at(7).isNil());
  EXPECT_TRUE(t.logged("startNum is 1"));

  // The failure counts are a table a script may read and replace.
  env.doString(R"(ImageDownloader.Instance.failedDic = { ["t-a.png"] = 2 })", "t");
  // Read from the C++ side, to show that the assignment replaced the downloader's own map and not
  // just a copy held by the script.
  EXPECT_EQ(shell::ImageDownloader::Instance()->failedDic.at("t-a.png"), 2);
  // A plain list has the numbers 1 and 2 as keys where titles are expected. The assignment raises
  // a script error, which pcall turns into false.
  auto bad = env.doString(R"(return pcall(function() ImageDownloader.Instance.failedDic = { 1, 2 } end))", "t");
  EXPECT_FALSE(bad.at(0).as<bool>());
}

}  // namespace

TEST_F(DownloadLuaTest, AScriptFetchesDeferredFilesWithItsOwnQueue) {
  {
    engine::lua::Publisher records(env);
    shell::publishRecords(records);
  }
  server.route("GET", "/files/Docs/a.txt", ScriptedResponse(200, "alpha"));
  env.setGlobal("base", server.url("/files"));
  env.setGlobal("md5", shell::Md5Util::Get(std::string("alpha")));
  env.doString(R"(
    local entry = ManifestConfig.New()
    entry.path = "Docs/a.txt"
    entry.size = 5
    entry.md5 = md5
    queue = AssetsDownloader.New("scriptdownloader")
    queue:SetDownLoads("script_task", "10000", base, { entry })
    queue:StarDownLoad(function() over = queue.loadedSize end, nil, function() failed = true end)
  )", "t");
  ASSERT_TRUE(waitFor("over"));
  EXPECT_EQ(env.getGlobal<double>("over"), 5);
  EXPECT_TRUE(env.getGlobal("failed").isNil());
  EXPECT_EQ(testsupport::readFile(t.persistent() / "Docs/a.txt"), "alpha");
  env.doString("queue:Destroy()", "t");
}
