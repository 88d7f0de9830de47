/*
 * Runs the one shared ImageDownloader against a local HTTP server and checks its callbacks, cache
 * files and stored settings. A batch goes through SetDownloadCallBacks, ClearTasks,
 * AddDownloadTask and StartDownLoad in that order; the test then runs engine frames until one of
 * the two final callbacks arrives. Finished images land in the engine's persistent folder, and
 * their names are stored in the settings under the batch key, from which a later batch learns what
 * to delete. The downloader outlives each test, so the fixture resets what the tests depend on.
 */
#include "shell/download/ImageDownloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/SettingsStore.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
using shell::ImageDownloader;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedResponse;
using testsupport::TestEngine;

// The body contains the name, so bytes stored under the wrong file show up in a comparison.
std::string imageBytes(const std::string& name) { return "PNG:" + name; }

class ImageDownloaderTest : public ::testing::Test {
 protected:
  // The limit is static and would carry over into other tests, so it is set both before and after
  // each one.
  void SetUp() override { ImageDownloader::maxDownloadNum = 5; }
  void TearDown() override { ImageDownloader::maxDownloadNum = 5; }

  // Serves "/img/<name>" for each name.
  void serve(const std::vector<std::string>& names, bool held = false) {
    // A held response stays open until server.release(), which lets a test count the requests in
    // flight without racing against their end.
    for (const auto& n : names) {
      ScriptedResponse r(200, imageBytes(n), "image/png");
      if (held) r.heldUntilReleased();
      server.route("GET", "/img/" + n, r);
    }
  }

  // A new batch under the key "avatars" with one task per name, cached as "icons/<name>".
  void startBatch(const std::vector<std::string>& names) {
    auto* d = ImageDownloader::Instance();
    succeeded.clear();
    // Back to zero before the start, because finish() waits for their sum to rise; an old count
    // would end the wait at once.
    successCalls = failureCalls = 0;
    d->SetDownloadCallBacks(
        [this](const std::vector<ImageDownloader::OverTask>& images) {
          ++successCalls;
          succeeded = images;
        },
        [this] { ++failureCalls; }, "avatars");
    // The task list belongs to the shared instance and still holds the previous batch's tasks
    // until it is cleared.
    d->ClearTasks();
    for (const auto& n : names) d->AddDownloadTask({"t-" + n, server.url("/img/"), n});
    d->StartDownLoad();
  }

  bool finish(double seconds = 20) {
    // Returns at the first final callback, or false after the timeout. Tests that expect exactly
    // one callback run some more frames afterwards so that a second one could still show.
    return t.runUntilWall([&] { return successCalls + failureCalls > 0; }, seconds);
  }

  fs::path cached(const std::string& name) const { return t.persistent() / name; }

  static std::vector<std::string> names(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back("i" + std::to_string(i) + ".png");
    return out;
  }

  TestEngine t;
  LoopbackHttpServer server;
  std::vector<ImageDownloader::OverTask> succeeded;
  int successCalls = 0;
  int failureCalls = 0;
};

TEST_F(ImageDownloaderTest, ABatchOfEightStartsFiveAndCachesAll) {
  const auto batch = names(8);
  serve(batch, /*held=*/true);
  startBatch(batch);
  ASSERT_TRUE(t.runUntilWall([&] { return server.heldCount() == 5; }));
  // Gives a sixth request the time to arrive if the limit of five were not kept.
  t.frames(5);
  EXPECT_EQ(server.requestCount(), 5u);  // the other three wait for a free slot
  EXPECT_TRUE(t.logged("startNum is 5"));
  EXPECT_TRUE(t.logged("totalNum is 8"));
  server.release();
  ASSERT_TRUE(finish());
  t.frames(3);
  EXPECT_EQ(successCalls, 1);
  EXPECT_EQ(failureCalls, 0);
  EXPECT_EQ(server.requestCount(), 8u);
  ASSERT_EQ(succeeded.size(), 8u);
  // Rebuilds the stored list, each name followed by ";", in the order of the success callback.
  std::string kept;
  for (const auto& image : succeeded) {
    EXPECT_EQ(std::string(image.srouceByte.begin(), image.srouceByte.end()), imageBytes(image.fileName));
    EXPECT_EQ(testsupport::readFile(cached(image.fileName)), imageBytes(image.fileName));
    kept += image.fileName + ";";
  }
  EXPECT_EQ(t.settings().getString("avatars"), kept);  // in the order they became available

  // The same batch again comes from the disk alone.
  startBatch(batch);
  ASSERT_TRUE(finish());
  // Still the eight requests of the first run, so the second one sent none.
  EXPECT_EQ(server.requestCount(), 8u);
  ASSERT_EQ(succeeded.size(), 8u);
  EXPECT_EQ(std::string(succeeded[0].srouceByte.begin(), succeeded[0].srouceByte.end()),
            imageBytes(succeeded[0].fileName));
}

TEST_F(ImageDownloaderTest, ALaterBatchDeletesTheImagesItDropsAndOnlyInsideTheCache) {
  serve({"a.png", "b.png", "c.png"});
  startBatch({"a.png", "b.png"});
  ASSERT_TRUE(finish());
  ASSERT_TRUE(fs::exists(cached("b.png")));
  // A stored list that names files outside the cache folder never deletes them.
  testsupport::writeFile(t.root() / "outside.png", "keep me");
  // Adds one relative and one absolute path to the stored list. Both name a real file that the new
  // batch does not contain, so only the check of the path keeps it from being deleted.
  t.settings().setString("avatars", t.settings().getString("avatars") + "../outside.png;" +
                                        (t.root() / "outside.png").string() + ";");

  startBatch({"a.png", "c.png"});
  ASSERT_TRUE(finish());
  // The deletion may finish after the success callback, so the test waits for it.
  ASSERT_TRUE(t.runUntilWall([&] { return !fs::exists(cached("b.png")); }));
  EXPECT_TRUE(fs::exists(cached("a.png")));
  EXPECT_TRUE(fs::exists(t.root() / "outside.png"));
  EXPECT_EQ(successCalls, 1);
}

TEST_F(ImageDownloaderTest, FailedAttemptsAreRetriedUntilTheThirdFailsTheBatchOnce) {
  std::atomic<int> flakyCalls{0};
  server.route("GET", "/img/flaky.png", [&](const testsupport::RecordedRequest&) {
    // The first two requests get a 500 and the third gets the image, one failure short of the
    // limit.
    return ++flakyCalls <= 2 ? ScriptedResponse(500, "busy") : ScriptedResponse(200, imageBytes("flaky.png"));
  });
  serve({"ok.png"});
  startBatch({"flaky.png", "ok.png"});
  ASSERT_TRUE(finish());
  t.frames(3);
  EXPECT_EQ(successCalls, 1);
  EXPECT_EQ(failureCalls, 0);
  EXPECT_EQ(flakyCalls.load(), 3);
  // Failures are counted per title, not per file name, and two of them do not fail the batch.
  EXPECT_EQ(ImageDownloader::Instance()->failedDic["t-flaky.png"], 2);

  // Three failures: the failure callback once, never the success one.
  server.route("GET", "/img/gone.png", ScriptedResponse(404, "no"));
  startBatch({"gone.png", "ok.png"});
  ASSERT_TRUE(finish());
  // Leaves time for a fourth request or a second callback, which the checks below would catch.
  t.frames(20);
  EXPECT_EQ(failureCalls, 1);
  EXPECT_EQ(successCalls, 0);
  EXPECT_TRUE(ImageDownloader::Instance()->isDownloadError);
  auto requests = server.requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](auto& r) { return r.path == "/img/gone.png"; }), 3);

  // A failed batch does not stop the next one.
  startBatch({"ok.png"});
  // The error flag and the failure counts of the last batch must not carry over into this one.
  ASSERT_TRUE(finish());
  EXPECT_EQ(successCalls, 1);
}

TEST_F(ImageDownloaderTest, AFileThatCannotBeStoredCountsAsAFailedAttempt) {
  serve({"blocked.png"});
  fs::create_directories(cached("blocked.png") / "inner");  // a folder stands at the file's place
  // The file inside keeps the folder from being empty and shows later that the downloader did not
  // clear the folder to make room.
  testsupport::writeFile(cached("blocked.png") / "inner" / "kept.txt", "x");
  // It is read as a cache hit first, fails, and is then fetched and cannot be written.
  startBatch({"blocked.png"});
  ASSERT_TRUE(finish());
  t.frames(10);
  EXPECT_EQ(failureCalls, 1);
  EXPECT_EQ(successCalls, 0);
  EXPECT_TRUE(fs::exists(cached("blocked.png") / "inner" / "kept.txt"));
  EXPECT_TRUE(t.logged("a folder is in the way"));
}

TEST_F(ImageDownloaderTest, NamesThatLeaveTheCacheFolderAreRefused) {
  // "dir/../a.png" would end up inside the cache and is refused all the same: a ".." part is not
  // accepted even when it cancels out.
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {{"a.png", true},       {"dir/a.png", true},   {"../a.png", false}, {"dir/../../a.png", false},
               {"dir/../a.png", false}, {"/etc/passwd", false}, {"", false},         {".", false},
               {"dir/", false},         {std::string("a\0b", 3), false}};
  for (const auto& c : cases)
    EXPECT_EQ(ImageDownloader::CachePath(t.persistent(), c.name).ok(), c.ok) << c.name;

  serve({"ok.png"});
  // The address exists on the server, so a request that slipped through would succeed and leave a
  // file to find.
  server.route("GET", "/escape.png", ScriptedResponse(200, "bad"));
  startBatch({"ok.png", "../escape.png"});
  ASSERT_TRUE(finish());
  EXPECT_EQ(failureCalls, 1);
  EXPECT_EQ(successCalls, 0);
  // Not even "ok.png" is requested: the names of the whole batch are checked before the first
  // fetch begins.
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_FALSE(fs::exists(t.root() / "escape.png"));
  EXPECT_TRUE(t.logged("the image \"t-../escape.png\": refused path \"../escape.png\": climbs out of the data directory"));
}

// A task added after the start, by AddDownloadTask or through the live task list, is held to
// the rules of the start when it is taken; a good one joins the batch.
TEST_F(ImageDownloaderTest, TasksAddedAfterTheStartAreCheckedWhenTheyAreTaken) {
  testsupport::writeFile(t.root() / "secret.png", "local bytes");
  server.route("GET", "/escape.png", ScriptedResponse(200, "bad"));
  struct Case {
    const char* what;
    ImageDownloader::LoadTask late;
    bool viaList;  // pushed onto downloadTaskList instead of AddDownloadTask
    const char* line;  // empty: the batch completes with both images
  };
  const std::string local = "file://" + t.root().string() + "/";
  const Case cases[] = {
      {"climbs out", {"late", server.url("/img/"), "../escape.png"}, false,
       "[ImageDownloader] the batch fails: the image \"late\": refused path \"../escape.png\""},
      {"a local file", {"late", local, "secret.png"}, true,
       "[ImageDownloader] the batch fails: the image \"late\" has an address that is not http or https"},
      {"a title twice", {"t-first.png", server.url("/img/"), "other.png"}, false,
       "[ImageDownloader] the batch fails: the title \"t-first.png\" appears twice in the batch"},
      {"a good one", {"late", server.url("/img/"), "late.png"}, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t.clearLog();
    // With "first.png" in the cache the batch could end without a fetch, and there would be no
    // download in flight for the late task to join.
    fs::remove_all(t.persistent() / "first.png");
    fs::remove_all(t.persistent() / "late.png");
    serve({"first.png", "late.png"});
    startBatch({"first.png"});  // its fetch is in flight; the late task is taken when it ends
    auto* d = ImageDownloader::Instance();
    if (c.viaList)
      d->downloadTaskList.push_back(c.late);
    else
      d->AddDownloadTask(c.late);
    ASSERT_TRUE(finish());
    t.frames(5);
    EXPECT_EQ(successCalls + failureCalls, 1) << "one final callback";
    if (*c.line) {
      EXPECT_EQ(failureCalls, 1);
      // Exactly one error line, so the refusal is neither repeated nor retried like a failed
      // download.
      EXPECT_EQ(t.countLogged(c.line, engine::LogType::Error), 1);
      EXPECT_FALSE(fs::exists(t.root() / "escape.png"));
      EXPECT_FALSE(fs::exists(cached("secret.png")));
    } else {
      ASSERT_EQ(successCalls, 1);
      ASSERT_EQ(succeeded.size(), 2u);
      // The late task is taken after "first.png" has ended, so it comes second.
      EXPECT_EQ(succeeded[1].title, "late");
    }
  }
  for (const auto& r : server.requests()) EXPECT_NE(r.path, "/escape.png");
}

// StartDownLoad again without ClearTasks starts the batch over; it ends once, with every image.
TEST_F(ImageDownloaderTest, ASecondStartWithoutClearingTheTasksEndsOnce) {
  const auto batch = names(2);
  serve(batch, /*held=*/true);
  startBatch(batch);
  ASSERT_TRUE(t.runUntilWall([&] { return server.heldCount() == 2; }));
  ImageDownloader::Instance()->StartDownLoad();
  // Four held requests mean that the two of the first start are still open beside the two new
  // ones. When all are released, the old answers must not add images or a second callback.
  ASSERT_TRUE(t.runUntilWall([&] { return server.heldCount() == 4; }));
  server.release();
  ASSERT_TRUE(finish());
  t.frames(10);
  EXPECT_EQ(successCalls, 1);
  EXPECT_EQ(failureCalls, 0);
  ASSERT_EQ(succeeded.size(), 2u);
  for (const auto& name : batch) EXPECT_EQ(testsupport::readFile(cached(name)), imageBytes(name));
}

TEST_F(ImageDownloaderTest, AnEmptyBatchAndTwoTitlesForOneFileComplete) {
  startBatch({});
  ASSERT_TRUE(finish());
  // An empty batch must still report success, or its caller would wait without end.
  EXPECT_EQ(successCalls, 1);
  EXPECT_TRUE(succeeded.empty());

  // Two slots showing one picture: fetched twice, written one after the other.
  serve({"same.png"});
  auto* d = ImageDownloader::Instance();
  // startBatch() cannot be used here, since it derives the title from the name and a title may
  // appear only once in a batch. The callbacks set by the batch above stay in use, so the counter
  // is reset by hand.
  successCalls = 0;
  d->ClearTasks();
  d->AddDownloadTask({"left", server.url("/img/"), "same.png"});
  d->AddDownloadTask({"right", server.url("/img/"), "same.png"});
  d->StartDownLoad();
  ASSERT_TRUE(finish());
  ASSERT_EQ(succeeded.size(), 2u);
  EXPECT_EQ(testsupport::readFile(cached("same.png")), imageBytes("same.png"));
  // Both tasks share this staging name, so their writes must not overlap, and the last one has to
  // move it away.
  EXPECT_FALSE(fs::exists(cached("same.png.tmp")));
}

}  // namespace
