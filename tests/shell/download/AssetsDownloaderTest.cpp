// The download queue against a loopback server: four fetches at once, one finalisation a
// frame, retries and the error pause, checks against the manifest entry, refused paths,
// failed writes, the record file, front files and resumed transfers.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <set>
#include <thread>

#include "DownloadFixture.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "shell/download/AssetsDownloaderEventBundle.h"
#include "shell/download/CommaListFile.h"
#include "shell/download/DownloadStaging.h"
#include "support/TestSettings.h"

namespace {

using namespace downloadtest;
using shell::AssetsDownloaderEventBundle;
using shell::CommaListFile;
using testsupport::readFile;
using testsupport::RecordedRequest;
using testsupport::writeFile;

// Repeats the name and cuts the result to the exact size, so bodies of different files differ and
// a mix-up shows. For "broken", 429 rounds of 7 characters give 3003, cut to 3000.
std::string bodyOf(const std::string& name, std::size_t size = 3000) {
  std::string body;
  while (body.size() < size) body += name + ";";
  body.resize(size);
  return body;
}

// The paths in the order the server recorded the requests, repeats included, so tests can check
// both order and count.
std::vector<std::string> requestedPaths(const testsupport::LoopbackHttpServer& server) {
  std::vector<std::string> paths;
  for (const auto& r : server.requests()) paths.push_back(r.path);
  return paths;
}

// Files the task left beside its targets: staging and partial files.
std::vector<std::string> leftovers(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".download") != std::string::npos) names.push_back(name);
  }
  return names;
}

class AssetsDownloaderTest : public DownloadTest {
 protected:
  // `count` files named f0, f1, ..., the first `held` of them answered only after release().
  std::vector<ManifestConfig> files(int count, int held = 0) {
    // Each file gets a route on the server and a manifest entry made from the same body, so size
    // and MD5 agree with what is served.
    std::vector<ManifestConfig> list;
    for (int i = 0; i < count; ++i) {
      const std::string path = "f" + std::to_string(i);
      const std::string body = bodyOf(path);
      ScriptedResponse response(200, body, "application/octet-stream");
      if (i < held) response.heldUntilReleased();
      server_.route("GET", "/res/" + path, response);
      list.push_back(entryOf(path, body));
    }
    return list;
  }
};

TEST_F(AssetsDownloaderTest, FourFetchesAtOnceAndEachFinalisationStartsOneMoreOnePerFrame) {
  auto list = files(10, 10);
  auto* d = task("t", list);
  int saveOver = 0, errors = 0, biggestStep = 0, last = 0;
  d->StarDownLoad([&] { ++saveOver; },
                  [&] {
                    biggestStep = std::max(biggestStep, d->loadedNum - last);
                    last = d->loadedNum;
                  },
                  [&] { ++errors; });
  EXPECT_EQ(d->currentLoadingNum, 4);
  ASSERT_TRUE(runUntil([&] { return server_.heldCount() == 4; }));
  engine_.frames(5);
  EXPECT_EQ(server_.requestCount(), 4u);

  server_.release();
  ASSERT_TRUE(runUntil([&] { return saveOver == 1; }));
  engine_.frames(3);
  EXPECT_EQ(saveOver, 1);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(biggestStep, 1);
  EXPECT_EQ(server_.requestCount(), 10u);
  EXPECT_EQ(d->loadedNum, 10);
  EXPECT_DOUBLE_EQ(d->loadedSize, d->totalSize);
  for (const auto& e : list) EXPECT_EQ(stored(e.path), bodyOf(e.path)) << e.path;
  EXPECT_TRUE(leftovers(engine_.persistent()).empty());

  // The record: a comma before every path, each once, in finalisation order, nothing after.
  const std::string record = stored("tdonwload_cache.txt");
  EXPECT_EQ(record, d->loadedStr());
  auto pieces = CommaListFile::Split(record);
  ASSERT_EQ(pieces.size(), 11u);
  EXPECT_EQ(pieces[0], "");
  EXPECT_EQ(std::set<std::string>(pieces.begin() + 1, pieces.end()).size(), 10u);
}

TEST_F(AssetsDownloaderTest, RetriesThenPausesWithOnErrorUntilContinued) {
  // Fails three times, then answers: stored without onError.
  std::atomic<int> flakyHits{0};
  const std::string flakyBody = bodyOf("flaky");
  server_.route("GET", "/res/flaky", [&](const RecordedRequest&) {
    return ++flakyHits <= 3 ? ScriptedResponse(500, "busy") : ScriptedResponse(200, flakyBody);
  });
  auto* flaky = task("flaky", {entryOf("flaky", flakyBody)});
  Calls flakyCalls;
  start(flaky, flakyCalls);
  ASSERT_TRUE(endsWith(flakyCalls, 1, flakyCalls.errors));
  EXPECT_EQ(flakyHits.load(), 4);
  EXPECT_EQ(flakyCalls.errors, 0);
  EXPECT_EQ(stored("flaky"), flakyBody);

  // Fails until fixed; three other files are in flight when it fails the fourth time.
  std::atomic<int> brokenHits{0};
  std::atomic<bool> fixed{false};
  const std::string brokenBody = bodyOf("broken");
  server_.route("GET", "/res/broken", [&](const RecordedRequest&) {
    ++brokenHits;
    return fixed ? ScriptedResponse(200, brokenBody) : ScriptedResponse(404, "missing");
  });
  auto list = files(3, 3);
  list.insert(list.begin(), entryOf("broken", brokenBody));
  list.push_back(serve("late", bodyOf("late")));
  auto* d = task("t", list);
  Calls calls;
  start(d, calls);
  ASSERT_TRUE(endsWith(calls, calls.saveOver, 1));
  EXPECT_EQ(brokenHits.load(), 4);
  EXPECT_TRUE(engine_.logged("Loading assets failed " + base() + "/broken"));
  EXPECT_TRUE(engine_.logged("HTTP/1.1 404 Not Found"));

  // Fetches in flight drain and are stored, but start nothing new.
  server_.release();
  ASSERT_TRUE(runUntil([&] { return d->loadedNum == 3; }));
  engine_.frames(10);
  auto paths = requestedPaths(server_);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "/res/late"), 0);
  EXPECT_EQ(calls.errors, 1);

  // Four fresh attempts, then the pause again; the rest of the list goes on meanwhile.
  d->ContinueDownload();
  ASSERT_TRUE(endsWith(calls, calls.saveOver, 2));
  EXPECT_EQ(brokenHits.load(), 8);
  ASSERT_TRUE(runUntil([&] { return d->loadedNum == 4; }));
  EXPECT_EQ(stored("late"), bodyOf("late"));

  fixed = true;
  d->ContinueDownload();
  ASSERT_TRUE(endsWith(calls, 1, calls.errors));
  EXPECT_EQ(stored("broken"), brokenBody);
  EXPECT_EQ(d->loadedNum, 5);
}

// ContinueDownload while fetches are still in flight fills the free slots only: never more
// than four at a time, then the task completes.
TEST_F(AssetsDownloaderTest, ContinueDownloadWithFetchesInFlightStartsOnlyInTheFreeSlots) {
  std::atomic<int> brokenHits{0};
  const std::string brokenBody = bodyOf("broken");
  server_.route("GET", "/res/broken", [&](const RecordedRequest&) {
    return ++brokenHits <= 4 ? ScriptedResponse(503, "busy") : ScriptedResponse(200, brokenBody);
  });
  auto list = files(8, 3);  // f0, f1 and f2 are answered only after release()
  list.insert(list.begin(), entryOf("broken", brokenBody));
  auto* d = task("t", list);
  int most = 0;
  Calls calls;
  d->StarDownLoad([&] { ++calls.saveOver; }, [&] { most = std::max(most, d->currentLoadingNum); },
                  [&] { ++calls.errors; });
  ASSERT_TRUE(runUntil([&] { return calls.errors == 1; }));
  ASSERT_EQ(d->currentLoadingNum, 3) << "f0, f1 and f2 are still in flight";

  d->ContinueDownload();
  EXPECT_EQ(d->currentLoadingNum, 4);
  server_.release();
  ASSERT_TRUE(runUntil([&] { return calls.saveOver == 1; }));
  EXPECT_LE(most, 4);
  EXPECT_EQ(calls.errors, 1);
  EXPECT_EQ(d->loadedNum, 9);
  EXPECT_EQ(stored("broken"), brokenBody);
}

TEST_F(AssetsDownloaderTest, AFileIsStoredOnlyWhenItMatchesItsEntry) {
  const std::string body = bodyOf("content");
  // The change is made to a correct entry, while the body served stays the same. The flag tells
  // whether the file must then be stored.
  struct Case {
    const char* name;
    std::function<void(ManifestConfig&)> change;
    bool stored;
  };
  // Together these give the rule: MD5 letters match in either case, a size of 0 or an MD5 that is
  // empty or no digest is not checked, and whatever can be checked must match exactly. One byte
  // more or less in the size is enough to refuse the file.
  const Case cases[] = {
      {"matching", [](ManifestConfig&) {}, true},
      {"upper-case md5", [](ManifestConfig& e) { std::transform(e.md5.begin(), e.md5.end(), e.md5.begin(), ::toupper); }, true},
      {"unknown size and md5", [](ManifestConfig& e) { e.size = 0; e.md5 = ""; }, true},
      {"md5 that is no digest", [](ManifestConfig& e) { e.md5 = "not-a-digest"; }, true},
      {"other md5", [](ManifestConfig& e) { e.md5 = shell::Md5Util::Get("other"); }, false},
      {"other md5, unknown size", [](ManifestConfig& e) { e.md5 = shell::Md5Util::Get("other"); e.size = 0; }, false},
      {"larger size", [](ManifestConfig& e) { e.size += 1; }, false},
      {"smaller size", [](ManifestConfig& e) { e.size -= 1; }, false},
  };
  int n = 0;
  // A deque keeps its elements in place when it grows. The callbacks of earlier tasks hold
  // references to their Calls, which a growing vector would leave dangling.
  std::deque<Calls> tasks;  // outlive the frames the tasks still see
  for (const auto& c : cases) {
    const std::string path = "checked/" + std::to_string(n++) + ".bin";
    auto entry = serve(path, body);
    c.change(entry);
    auto* d = task("check" + std::to_string(n), {entry});
    Calls& calls = tasks.emplace_back();
    start(d, calls);
    // Waits for either ending, so a case that goes the wrong way fails in the checks below with
    // its name instead of running into the timeout.
    ASSERT_TRUE(runUntil([&] { return calls.saveOver + calls.errors > 0; })) << c.name;
    EXPECT_EQ(calls.saveOver, c.stored ? 1 : 0) << c.name;
    EXPECT_EQ(exists(path), c.stored) << c.name;
    if (c.stored) {
      EXPECT_EQ(stored(path), body) << c.name;
    }
  }
  EXPECT_TRUE(engine_.logged("does not match its manifest entry"));
  EXPECT_TRUE(leftovers(engine_.persistent()).empty());
}

TEST_F(AssetsDownloaderTest, PathsThatLeaveTheDataDirectoryAreRefusedAndCountAsFailed) {
  std::deque<Calls> tasks;
  for (const char* path : {"../outside.txt", "/tmp/absolute-download.txt", "a/../../outside.txt", ""}) {
    ManifestConfig entry;
    entry.path = path;
    entry.size = 4;
    auto* d = task("bad" + std::to_string(tasks.size()), {entry});
    Calls& calls = tasks.emplace_back();
    start(d, calls);
    ASSERT_TRUE(endsWith(calls, 0, 1)) << path;
  }
  EXPECT_EQ(server_.requestCount(), 0u);
  EXPECT_TRUE(engine_.logged("refused path \"../outside.txt\": climbs out of the data directory"));
  EXPECT_TRUE(engine_.logged("refused path \"/tmp/absolute-download.txt\": absolute"));
  EXPECT_FALSE(fs::exists(engine_.root() / "outside.txt"));
  EXPECT_FALSE(fs::exists("/tmp/absolute-download.txt"));

  // A task id that would put the record outside keeps none.
  auto* d = task("../escape", {serve("ok", "ok")});
  Calls calls;
  start(d, calls);
  ASSERT_TRUE(endsWith(calls, 1, calls.errors));
  EXPECT_EQ(d->cacheSavePath, "");
  EXPECT_FALSE(fs::exists(engine_.root() / "escapedonwload_cache.txt"));

  // One with a folder in it keeps its record there.
  auto* nested = task("scripts/task", {serve("ok2", "ok")});
  Calls nestedCalls;
  start(nested, nestedCalls);
  ASSERT_TRUE(endsWith(nestedCalls, 1, nestedCalls.errors));
  EXPECT_EQ(stored("scripts/taskdonwload_cache.txt"), ",ok2");
}

TEST_F(AssetsDownloaderTest, AFailedWriteIsAFailedFetchAndTheTaskCompletesAfterContinue) {
  const std::string body = bodyOf("blocked");
  auto blocked = serve("dir/blocked.bin", body);
  fs::create_directories(engine_.persistent() / "dir" / "blocked.bin");  // a folder where the file goes
  auto* d = task("w", {blocked});
  Calls calls;
  start(d, calls);
  ASSERT_TRUE(endsWith(calls, calls.saveOver, 1));
  EXPECT_TRUE(engine_.logged("cannot write " + (engine_.persistent() / "dir" / "blocked.bin").string() +
                             ": Is a directory"));
  fs::remove(engine_.persistent() / "dir" / "blocked.bin");
  d->ContinueDownload();
  ASSERT_TRUE(endsWith(calls, 1, calls.errors));
  EXPECT_EQ(stored("dir/blocked.bin"), body);

  // The record file cannot be written: the file is fetched again until it can.
  fs::create_directories(engine_.persistent() / "rdonwload_cache.txt");
  auto* r = task("r", {serve("recorded", "recorded")});
  Calls recordCalls;
  start(r, recordCalls);
  ASSERT_TRUE(endsWith(recordCalls, recordCalls.saveOver, 1));
  EXPECT_TRUE(engine_.logged("cannot record the stored file recorded: cannot write " +
                             (engine_.persistent() / "rdonwload_cache.txt").string()));
  EXPECT_EQ(r->loadedNum, 0);
  fs::remove(engine_.persistent() / "rdonwload_cache.txt");
  r->ContinueDownload();
  ASSERT_TRUE(endsWith(recordCalls, 1, recordCalls.errors));
  EXPECT_EQ(stored("rdonwload_cache.txt"), ",recorded");
}

TEST_F(AssetsDownloaderTest, EmptyBodiesAndEmptyLists) {
  auto* d = task("empty-body", {serve("empty.txt", "")});
  Calls calls;
  start(d, calls);
  ASSERT_TRUE(endsWith(calls, 1, calls.errors));
  EXPECT_TRUE(exists("empty.txt"));
  EXPECT_EQ(stored("empty.txt"), "");

  auto* none = task("none", {});
  Calls noneCalls;
  start(none, noneCalls);
  engine_.frames(1);
  EXPECT_EQ(noneCalls.saveOver, 1);
}

TEST_F(AssetsDownloaderTest, TheRecordIsStartedAfreshOrResumedWithInit) {
  std::vector<ManifestConfig> abc = {serve("a", bodyOf("a")), serve("b", bodyOf("b")), serve("c", bodyOf("c"))};
  auto* first = task("t", abc);
  Calls calls;
  start(first, calls);
  ASSERT_TRUE(endsWith(calls, 1, calls.errors));
  auto pieces = CommaListFile::Split(stored("tdonwload_cache.txt"));
  EXPECT_EQ(std::set<std::string>(pieces.begin(), pieces.end()), (std::set<std::string>{"", "a", "b", "c"}));
  EXPECT_EQ(pieces.size(), 4u);

  // Init: the recorded files count as done without a fetch, and the walk goes on past them.
  auto list = abc;
  list.insert(list.begin() + 1, serve("d", bodyOf("d")));
  const std::size_t before = server_.requestCount();
  auto* resumed = task("t", list);
  resumed->Init();
  Calls resumedCalls;
  start(resumed, resumedCalls);
  ASSERT_TRUE(endsWith(resumedCalls, 1, resumedCalls.errors));
  EXPECT_EQ(server_.requestCount(), before + 1);
  EXPECT_EQ(server_.requests().back().path, "/res/d");
  EXPECT_EQ(resumed->loadedNum, 4);
  EXPECT_DOUBLE_EQ(resumed->loadedSize, resumed->totalSize);
  EXPECT_EQ(stored("tdonwload_cache.txt"), first->loadedStr() + ",d");  // appended, nothing twice

  // Without Init the record starts afresh with the first file stored.
  auto* fresh = task("t", {serve("e", "e")});
  Calls freshCalls;
  start(fresh, freshCalls);
  ASSERT_TRUE(endsWith(freshCalls, 1, freshCalls.errors));
  EXPECT_EQ(stored("tdonwload_cache.txt"), ",e");

  fresh->ClearDownLoadRecord();
  EXPECT_FALSE(exists("tdonwload_cache.txt"));
  EXPECT_EQ(fresh->loadedStr(), ",e");
}

TEST_F(AssetsDownloaderTest, FrontFilesGoFirstNewestFirstAndEachCountsOnce) {
  auto list = files(7, 4);
  auto* d = task("front", list);
  Calls calls;
  start(d, calls);
  ASSERT_TRUE(runUntil([&] { return server_.heldCount() == 4; }));

  // Ignored: a file being fetched and one the task does not hold.
  d->AddInFrontAssets("f0");
  d->AddInFrontAssets("nowhere");
  EXPECT_FALSE(d->frontLoadList.has_value());

  d->AddInFrontAssets("f5");
  d->AddInFrontAssets("f6");
  d->AddInFrontAssets("f5");  // asked twice before its fetch starts
  ASSERT_TRUE(d->frontLoadList.has_value());
  EXPECT_EQ(d->frontLoadList->size(), 3u);
  d->RecordFrontAssets();
  EXPECT_EQ(d->frontLoadDic->size(), 2u);
  int frontEvents = 0;
  bool wholeGroupStored = false;
  AssetsDownloaderEventBundle::AddFrontAssetsLoadOverEvent({this, "front", [&] {
                                                              ++frontEvents;
                                                              wholeGroupStored = d->loadedDic.count("f5") &&
                                                                                 d->loadedDic.count("f6");
                                                            }});
  EXPECT_EQ(server_.requestCount(), 4u);  // no slot was free

  server_.release();
  ASSERT_TRUE(endsWith(calls, 1, calls.errors));
  auto paths = requestedPaths(server_);
  ASSERT_EQ(paths.size(), 7u);  // f5 once
  // The two front files start first (their requests may reach the server in either order).
  EXPECT_EQ((std::set<std::string>{paths[4], paths[5]}), (std::set<std::string>{"/res/f5", "/res/f6"}));
  EXPECT_EQ(paths[6], "/res/f4");
  EXPECT_EQ(d->loadedNum, 7);
  EXPECT_EQ(frontEvents, 1);
  EXPECT_TRUE(wholeGroupStored);

  // A stored file is ignored too.
  d->AddInFrontAssets("f1");
  EXPECT_TRUE(d->frontLoadList->empty());
}

TEST_F(AssetsDownloaderTest, WithoutAutoLoadingOnlyFrontFilesAreFetched) {
  auto list = files(3);
  auto* d = task("manual", list);
  d->StopAutoDownload();
  EXPECT_FALSE(d->IsAutoDownload());
  int frontEvents = 0;
  AssetsDownloaderEventBundle::AddFrontAssetsLoadOverEvent({this, "front", [&] { ++frontEvents; }});
  Calls calls;
  start(d, calls);
  engine_.frames(3);
  EXPECT_EQ(server_.requestCount(), 0u);

  // A free slot: it starts at once and leaves the front list, so recording after it watches nothing.
  d->AddInFrontAssets("f1");
  d->RecordFrontAssets();
  EXPECT_TRUE(d->frontLoadDic->empty());
  ASSERT_TRUE(runUntil([&] { return d->loadedNum == 1; }));
  engine_.frames(10);
  EXPECT_EQ(requestedPaths(server_), std::vector<std::string>{"/res/f1"});
  EXPECT_EQ(calls.saveOver, 0);
  EXPECT_EQ(frontEvents, 0);

  d->ContinueDownload();  // walks the whole list again
  ASSERT_TRUE(endsWith(calls, 1, calls.errors));
  EXPECT_EQ(server_.requestCount(), 3u);
}

TEST_F(AssetsDownloaderTest, ABrokenTransferResumesWithARangeOnlyForTheSameMd5) {
  const std::string body = bodyOf("big", 200000);
  std::atomic<int> hits{0};
  server_.route("GET", "/res/big.bin", [&](const RecordedRequest&) {
    ScriptedResponse response(200, body, "application/octet-stream");
    if (++hits == 1) response.cutAfter(70000);
    return response;
  });
  auto entry = entryOf("big.bin", body);
  auto* d = task("resume", {entry});
  Calls calls;
  start(d, calls);
  ASSERT_TRUE(endsWith(calls, 1, calls.errors));
  ASSERT_EQ(server_.requestCount(), 2u);
  EXPECT_EQ(server_.requests()[0].header("Range"), "");
  EXPECT_EQ(server_.requests()[1].header("Range"), "bytes=70000-");
  EXPECT_EQ(stored("big.bin"), body);

  // Across runs: a partial file left for the same MD5 is continued; one left for another MD5
  // is removed and never continued.
  const std::string target = (engine_.persistent() / "again.bin").string();
  server_.route("GET", "/res/again.bin", ScriptedResponse(200, body, "application/octet-stream"));
  auto again = entryOf("again.bin", body);
  writeFile(shell::downloadstaging::StagingPathOf(target, again) + ".part", body.substr(0, 1234));
  auto old = again;
  old.md5 = shell::Md5Util::Get("the old content");
  const std::string stale = shell::downloadstaging::StagingPathOf(target, old) + ".part";
  writeFile(stale, "the old");
  auto* next = task("next-run", {again});
  Calls nextCalls;
  start(next, nextCalls);
  ASSERT_TRUE(endsWith(nextCalls, 1, 0));
  ASSERT_TRUE(runUntil([&] { return !fs::exists(stale); }));
  EXPECT_EQ(server_.requests().back().header("Range"), "bytes=1234-");
  EXPECT_EQ(stored("again.bin"), body);
  EXPECT_TRUE(leftovers(engine_.persistent()).empty());

  // Without an MD5 to prove it, a partial file is never continued.
  auto unproven = entryOf("plain.bin", body);
  unproven.md5 = "";
  server_.route("GET", "/res/plain.bin", ScriptedResponse(200, body, "application/octet-stream"));
  writeFile(shell::downloadstaging::StagingPathOf((engine_.persistent() / "plain.bin").string(), unproven) + ".part", "xx");
  auto* plain = task("plain", {unproven});
  Calls plainCalls;
  start(plain, plainCalls);
  ASSERT_TRUE(endsWith(plainCalls, 1, plainCalls.errors));
  EXPECT_EQ(server_.requests().back().header("Range"), "");
  EXPECT_EQ(stored("plain.bin"), body);
}

TEST_F(AssetsDownloaderTest, TheMd5OfAResumedOrRestartedFileIsOfTheWholeFile) {
  // A small file is hashed as it arrives, a large one read back by its check, or with a frame
  // budget hashed by a body worker as it arrives and checked before its request is done:
  // every way the digest is of the file as stored, the bytes kept from before included.
  struct Case {
    const char* name;
    std::size_t size;
    bool ignoresRange;  // the server answers 200 with the whole body
    bool wrongPrefix;   // the partial file holds other bytes than the body's first ones
  };
  const Case cases[] = {
      {"small, resumed", 3000, false, false},
      {"small, resumed over wrong bytes", 3000, false, true},
      {"small, range ignored", 3000, true, true},
      {"large, resumed", 600000, false, false},
      {"large, resumed over wrong bytes", 600000, false, true},
      {"large, range ignored", 600000, true, true},
  };
  int n = 0;
  std::deque<Calls> tasks;
  for (int budgetMs : {0, 50})
  for (const auto& c : cases) {
    const std::string name = std::string(c.name) + (budgetMs ? ", budget" : "");
    const std::string path = "kept/" + std::to_string(n++) + ".bin";
    const std::string body = bodyOf(path, c.size);
    ScriptedResponse response(200, body, "application/octet-stream");
    if (c.ignoresRange) response.ignoringRanges();
    server_.route("GET", "/res/" + path, response);
    const auto entry = entryOf(path, body);
    const std::size_t kept = c.size / 3;
    const std::string prefix = c.wrongPrefix ? std::string(kept, 'x') : body.substr(0, kept);
    const std::string target = (engine_.persistent() / path).string();
    writeFile(shell::downloadstaging::StagingPathOf(target, entry) + ".part", prefix);
    const std::size_t before = server_.requestCount();
    auto* d = task("kept" + std::to_string(n), {entry});
    d->setFrameBudgetMs(budgetMs);
    Calls& calls = tasks.emplace_back();
    start(d, calls);
    ASSERT_TRUE(endsWith(calls, 1, 0)) << name;
    EXPECT_EQ(server_.requests()[before].header("Range"), "bytes=" + std::to_string(kept) + "-") << name;
    EXPECT_EQ(stored(path), body) << name;
    // Wrong bytes kept are caught by the MD5 of what was stored; the next fetch starts over.
    const std::string refused = target + " does not match its manifest entry: its MD5 is " +
                                shell::Md5Util::Get(prefix + body.substr(kept)) + ", the entry says " + entry.md5;
    const bool caught = c.wrongPrefix && !c.ignoresRange;
    EXPECT_EQ(engine_.logged(refused), caught) << name;
    EXPECT_EQ(server_.requestCount(), before + (caught ? 2 : 1)) << name;
  }
  EXPECT_TRUE(leftovers(engine_.persistent()).empty());
}

TEST_F(AssetsDownloaderTest, AFrameBudgetFinalisesWhatFitsAndRefillsASlotWhenItsTransferEnds) {
  // The budget comes from the build settings; without them, or without the key, there is none.
  EXPECT_EQ(task("plain", {})->frameBudgetMs(), 0);
  {
    nlohmann::json json = cryptotest::validSettingsJson();
    json["downloadFrameBudgetMs"] = "7";
    cryptotest::ScopedSettings settings(json);
    EXPECT_EQ(task("budgeted", {})->frameBudgetMs(), 7);
  }

  // A frame runs one waiting finalisation without a budget, as many as fit with one, and at
  // least one even when the first already overruns it.
  // (Steps that sleep take at least their time, so the upper bounds hold on a slow machine.)
  struct Pacing {
    int budgetMs, stepMs, waiting, leastInOneFrame, mostInOneFrame;
  };
  for (const Pacing& p : {Pacing{0, 0, 5, 1, 1}, Pacing{500, 0, 5, 5, 5}, Pacing{50, 30, 5, 1, 2}, Pacing{1, 20, 3, 1, 1}}) {
    const std::string id = "paced" + std::to_string(p.budgetMs) + "-" + std::to_string(p.stepMs);
    auto* d = task(id, {});
    d->setFrameBudgetMs(p.budgetMs);
    int ran = 0;
    for (int i = 0; i < p.waiting; ++i)
      AssetsDownloader::nextFrameCallDic()[id].push_back([&ran, ms = p.stepMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ++ran;
      });
    engine_.frames(1);
    EXPECT_GE(ran, p.leastInOneFrame) << id;
    EXPECT_LE(ran, p.mostInOneFrame) << id;
    EXPECT_GE(d->longestFinalisationMs(), p.stepMs) << id;
    AssetsDownloader::nextFrameCallDic()[id].clear();
  }

  // Without a budget a slot is refilled by a finalisation only, so no more than four files are
  // ever handed out beyond those counted; with one, every file is handed to the network at once
  // and the transfer slots keep four transferring, the next starting as one ends. The server
  // holds each answer a while and counts how many it serves at once.
  for (int budgetMs : {0, 50}) {
    std::atomic<int> serving{0}, mostServed{0};
    std::vector<ManifestConfig> list;
    for (int i = 0; i < 12; ++i) {
      const std::string path = "slot" + std::to_string(budgetMs) + "-" + std::to_string(i);
      const std::string body = bodyOf(path);
      server_.route("GET", "/res/" + path, [&, body](const RecordedRequest&) {
        const int now = ++serving;
        for (int most = mostServed; now > most && !mostServed.compare_exchange_weak(most, now);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        --serving;
        return ScriptedResponse(200, body, "application/octet-stream");
      });
      list.push_back(entryOf(path, body));
    }
    auto* d = task("refill" + std::to_string(budgetMs), list);
    d->setFrameBudgetMs(budgetMs);
    int mostAhead = 0, mostInFlight = 0, saveOver = 0;
    d->StarDownLoad([&] { ++saveOver; },
                    [&] {
                      int handed = 0;
                      for (const auto& [path, on] : d->taskDic) handed += on ? 1 : 0;
                      mostAhead = std::max(mostAhead, handed - d->loadedNum);
                      mostInFlight = std::max(mostInFlight, d->currentLoadingNum);
                    },
                    [] {});
    ASSERT_TRUE(runUntil([&] { return saveOver == 1; })) << budgetMs;
    EXPECT_LE(mostServed.load(), 4) << budgetMs;
    EXPECT_GE(mostServed.load(), 2) << budgetMs;
    if (budgetMs == 0) {
      EXPECT_LE(mostInFlight, 4);
      EXPECT_LE(mostAhead, 4);
    } else {
      EXPECT_EQ(mostInFlight, 12);
      EXPECT_GT(mostAhead, 4);
    }
    for (const auto& e : list) EXPECT_EQ(stored(e.path), bodyOf(e.path)) << e.path;
  }
}

TEST_F(AssetsDownloaderTest, SetUpRefusesAPathListedTwice) {
  auto* object = engine::SceneObject::create("downloader");
  auto* d = object->addComponent<AssetsDownloader>();
  // The paths are equal though the contents differ. Stored files are tracked by path, so two
  // entries for one path could not be told apart; the list is refused before anything starts.
  EXPECT_THROW(d->SetDownLoads("dup", "10000", base(), {entryOf("x", "1"), entryOf("x", "2")}),
               engine::ArgumentError);
}

}  // namespace
