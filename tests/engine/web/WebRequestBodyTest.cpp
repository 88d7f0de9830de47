// Where a request's body goes (memory or a file), its MD5, progress, size limit and ranges.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "WebTestHelpers.h"
#include "engine/core/Errors.h"
#include "engine/storage/FileSink.h"
#include "engine/core/Engine.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebTransport.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;
using engine::FileSink;
using engine::WebRequest;
using engine::WebResult;
using testsupport::ScriptedResponse;
using testsupport::readFile;
using testsupport::writeFile;
using webtest::md5Hex;
using webtest::pattern;

// Fixture for the tests below: a loopback server for bodies that come over HTTP and a temporary
// folder for targets, local sources and part files. Both are new for each test, so routes, request
// counts and leftover files do not carry over.
class WebRequestBody : public webtest::WebTest {
 protected:
  // Runs one GET into a file with the digest switched on and returns the request, whatever its
  // result. The wait is checked with EXPECT because a gtest ASSERT cannot be used in a function
  // that returns a value.
  std::shared_ptr<WebRequest> download(const std::string& url, const fs::path& target,
                                       engine::FileSinkOptions options = {}) {
    auto request = WebRequest::get(url);
    request->setFileSink(target, options);
    request->setComputeMd5(true);
    request->start();
    EXPECT_TRUE(waitDone(request)) << url;
    return request;
  }
  // Registers the route and gives back its full address, so a case table can do both in one cell.
  // Later rows may then use the same path through server_.url().
  std::string binaryRoute(const std::string& path, const std::string& body) {
    server_.route("GET", path, ScriptedResponse(200, body, "application/octet-stream"));
    return server_.url(path);
  }

  testsupport::LoopbackHttpServer server_;
  testsupport::TempDir dir_;
};

TEST_F(WebRequestBody, FileSinkStoresTheBodyUnderItsNameOnlyOnSuccess) {
  const std::string body = pattern(300 * 1024);
  writeFile(dir_ / "source.bin", body);
  testsupport::ZipBuilder().add("assets/big.bin", body).write(dir_ / "package.apk");
  // The same bytes by three ways: over HTTP, from a plain path and from a zip entry. The checks in
  // the loop do not tell them apart, so the sink has to behave alike for each.
  const std::string urls[] = {binaryRoute("/big.bin", body), (dir_ / "source.bin").string(),
                              "jar:file://" + (dir_ / "package.apk").string() + "!/assets/big.bin"};
  int n = 0;
  for (const auto& url : urls) {
    // Neither outN nor deep exists yet, so the sink has to create the missing parent folders
    // itself.
    const fs::path target = dir_ / ("out" + std::to_string(n++)) / "deep" / "big.bin";
    auto request = download(url, target);
    EXPECT_EQ(request->result(), WebResult::Success) << url << ": " << request->error();
    EXPECT_TRUE(webtest::isSuccess(*request)) << url;
    EXPECT_EQ(readFile(target), body) << url;
    EXPECT_FALSE(fs::exists(FileSink::partPath(target))) << url;
    EXPECT_TRUE(request->data().empty()) << url;  // the body went to the file
    EXPECT_EQ(request->md5(), md5Hex(body)) << url;
    EXPECT_EQ(request->bytesReceived(), body.size()) << url;
    // The cast is needed because expectedBytes() is signed: it gives -1 while the total is
    // unknown.
    EXPECT_EQ(request->expectedBytes(), std::int64_t(body.size())) << url;
  }

  // An empty body is an empty file.
  auto empty = download(binaryRoute("/empty", ""), dir_ / "empty.bin");
  EXPECT_EQ(empty->result(), WebResult::Success) << empty->error();
  // An ASSERT, because file_size() throws when the file is missing.
  ASSERT_TRUE(fs::exists(dir_ / "empty.bin"));
  EXPECT_EQ(fs::file_size(dir_ / "empty.bin"), 0u);
  EXPECT_EQ(empty->md5(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(WebRequestBody, Md5InMemoryIsOfTheBodyAndOnlyWhenAskedFor) {
  const std::string big = pattern(1 << 20);
  const std::string url = binaryRoute("/big", big);
  auto asked = WebRequest::get(url);
  asked->setComputeMd5(true);
  asked->start();
  ASSERT_TRUE(waitDone(asked));
  EXPECT_EQ(asked->md5(), md5Hex(big));
  EXPECT_EQ(asked->text(), big);

  // This request does not ask for a digest, so md5() stays empty even though the whole body is in
  // memory.
  auto plain = fetch(url);
  EXPECT_EQ(plain->md5(), "");

  // The 404 has a body that could be hashed, so an empty digest below shows that the failed status
  // is what suppresses it.
  server_.route("GET", "/missing", ScriptedResponse(404, "nope"));
  auto failed = WebRequest::get(server_.url("/missing"));
  failed->setComputeMd5(true);
  failed->start();
  ASSERT_TRUE(waitDone(failed));
  EXPECT_EQ(failed->md5(), "");  // no digest that could pass for the file's
}

TEST_F(WebRequestBody, AFailedOrCancelledDownloadLeavesTheOldFileAndNoPartial) {
  const std::string body = pattern(64 * 1024);
  server_.route("GET", "/missing", ScriptedResponse(404, "not here"));
  // Of the 65536 bytes, 20000 are sent before the connection ends. The paused route stops at the
  // same point but keeps the connection open, which gives the test time to dispose the request.
  server_.route("GET", "/cut", ScriptedResponse(200, body, "application/octet-stream").cutAfter(20000));
  server_.route("GET", "/paused", ScriptedResponse(200, body, "application/octet-stream").pausingAfter(20000));
  struct Case {
    const char* path;
    WebResult result;
    bool disposeMidway;
  };
  // The result in the /paused row is not compared: a disposed request throws when it is asked for
  // one.
  const Case cases[] = {
      {"/missing", WebResult::ProtocolError, false},
      {"/cut", WebResult::ConnectionError, false},
      {"/paused", WebResult::InProgress, true},
  };
  for (const auto& c : cases) {
    const fs::path target = dir_ / "kept.bin";
    // Written again for each row, so each starts with an old file that a bad ending could damage.
    writeFile(target, "the old version");
    auto request = WebRequest::get(server_.url(c.path));
    request->setFileSink(target);
    request->start();
    if (c.disposeMidway) {
      // Waits for the part file as well as for the held answer. Disposing earlier could come
      // before the file exists, and the removal would then not be tested.
      ASSERT_TRUE(waitUntil([&] { return fs::exists(FileSink::partPath(target)) && server_.heldCount() == 1; }));
      request->dispose();
      // The part file may go a moment after dispose() has returned, so its absence is awaited.
      EXPECT_TRUE(waitUntil([&] { return !fs::exists(FileSink::partPath(target)); })) << c.path;
    } else {
      ASSERT_TRUE(waitDone(request)) << c.path;
      EXPECT_EQ(request->result(), c.result) << c.path << ": " << request->error();
      EXPECT_FALSE(webtest::isSuccess(*request));
    }
    EXPECT_EQ(readFile(target), "the old version") << c.path;
    EXPECT_FALSE(fs::exists(FileSink::partPath(target))) << c.path;
  }
  // An error page stays in memory, never in the file.
  auto missing = download(server_.url("/missing"), dir_ / "page.bin");
  // After a successful download into a file the memory body is empty. For an error status it is
  // filled instead, so the caller can read what the server said.
  EXPECT_EQ(missing->text(), "not here");
  EXPECT_FALSE(fs::exists(dir_ / "page.bin"));
}

TEST_F(WebRequestBody, AFailedWriteNamesThePathAndTheReason) {
  const std::string url = binaryRoute("/file", pattern(10000));
  writeFile(dir_ / "source.bin", pattern(10000));
  struct Case {
    const char* name;
    // A function and not a path, because the obstacle has to be set up just before each download,
    // and each case runs twice, once per source.
    std::function<fs::path()> arrange;  // gives the target
    const char* reason;
  };
  const Case cases[] = {
      {"full disk",
       [&] {
         const fs::path target = dir_ / "full" / "file.bin";
         fs::create_directories(target.parent_path());
         // The sink opens its part path and so follows the link to the Linux device that refuses
         // each write with a full-disk error. create_symlink() throws if the name is taken, which
         // is why the loop removes the link after each run.
         fs::create_symlink("/dev/full", FileSink::partPath(target));  // every write: no space
         return target;
       },
       "No space left on device"},
      {"folder at the target",
       [&] {
         // The target name belongs to a folder that is not empty, so no finished file can take its
         // place.
         fs::create_directories(dir_ / "folder" / "file.bin" / "inside");
         return dir_ / "folder" / "file.bin";
       },
       "Is a directory"},
      {"file at a parent",
       [&] {
         // A regular file stands where the parent folder should be, so that folder cannot be
         // created. Here the expected reason is part of the path, not a system message.
         writeFile(dir_ / "blocker", "a file, not a folder");
         return dir_ / "blocker" / "file.bin";
       },
       "blocker"},
  };
  for (const auto& c : cases) {
    // Network bodies and local reads both end in the sink, and a failed write has to be reported
    // the same way from either.
    for (const std::string& source : {url, (dir_ / "source.bin").string()}) {
      const fs::path target = c.arrange();
      auto request = download(source, target);
      EXPECT_EQ(request->result(), WebResult::DataProcessingError) << c.name << " " << source << ": " << request->error();
      // Looks for the parent folder only, since the message may name the target, its part file or
      // the folder, and the parent is in each of them.
      EXPECT_NE(request->error().find(target.parent_path().string()), std::string::npos) << c.name << ": " << request->error();
      EXPECT_NE(request->error().find(c.reason), std::string::npos) << c.name << ": " << request->error();
      EXPECT_EQ(request->md5(), "");
      // Not fs::exists(), because in the folder case something does exist at the target: the
      // folder itself.
      EXPECT_FALSE(fs::is_regular_file(target)) << c.name;
      std::error_code ec;
      // Removes the link and not the device behind it. The overload with an error code is used
      // because in the other cases there may be nothing to remove.
      fs::remove(FileSink::partPath(target), ec);  // the symlink of the first case
    }
  }
}

TEST_F(WebRequestBody, ProgressIsReadableWhileTheBodyArrives) {
  const std::string body = pattern(100000);
  // The pause gives a state that does not move: 40000 of 100000 bytes received and the request not
  // done.
  server_.route("GET", "/paused", ScriptedResponse(200, body, "application/octet-stream").pausingAfter(40000));
  server_.route("GET", "/chunked", ScriptedResponse(200, body, "application/octet-stream").chunked());
  auto request = WebRequest::get(server_.url("/paused"));
  EXPECT_EQ(request->bytesReceived(), 0u);
  EXPECT_EQ(request->expectedBytes(), -1);
  request->start();
  // Equality can be awaited because the server stops at exactly 40000 body bytes. Header bytes are
  // not counted.
  ASSERT_TRUE(waitUntil([&] { return request->bytesReceived() == 40000; }));
  EXPECT_EQ(request->expectedBytes(), 100000);
  EXPECT_FALSE(request->isDone());
  server_.release();
  ASSERT_TRUE(waitDone(request));
  EXPECT_EQ(request->bytesReceived(), 100000u);
  EXPECT_EQ(request->text(), body);

  auto unknown = fetch(server_.url("/chunked"));  // no Content-Length: the total stays unknown
  EXPECT_EQ(unknown->expectedBytes(), -1);
  EXPECT_EQ(unknown->bytesReceived(), body.size());
  unknown->dispose();
  // The progress getters throw after dispose() instead of giving the last value.
  EXPECT_THROW(unknown->bytesReceived(), engine::ObjectDisposedError);
}

TEST_F(WebRequestBody, ABodyBeyondTheLimitFailsWhetherAnnouncedOrReceived) {
  // One byte over the limit of 1000 set below, while /exact is right on it. Together they show
  // that the limit itself is still allowed.
  server_.route("GET", "/sized", ScriptedResponse(200, pattern(1001), "application/octet-stream"));
  server_.route("GET", "/exact", ScriptedResponse(200, pattern(1000), "application/octet-stream"));
  // Without an announced length the size can only be noticed by counting what arrives, so the
  // failure comes in the middle of the transfer.
  server_.route("GET", "/chunked", ScriptedResponse(200, pattern(9000), "application/octet-stream").chunked());
  writeFile(dir_ / "local.bin", pattern(1001));
  struct Case {
    std::string url;
    bool toFile;
    bool fits;
  };
  const Case cases[] = {
      {server_.url("/sized"), false, false},   // announced
      {server_.url("/chunked"), false, false}, // received, never announced
      {server_.url("/exact"), false, true},
      {server_.url("/sized"), true, false},
      {server_.url("/chunked"), true, false},
      {(dir_ / "local.bin").string(), false, false},
      {(dir_ / "local.bin").string(), true, false},
  };
  for (const auto& c : cases) {
    auto request = WebRequest::get(c.url);
    // One target serves all the rows, because none leaves a file behind: the only body that fits
    // goes to memory.
    const fs::path target = dir_ / "limited.bin";
    if (c.toFile) request->setFileSink(target);
    request->setMaxResponseBytes(1000);
    request->start();
    ASSERT_TRUE(waitDone(request)) << c.url;
    if (c.fits) {
      EXPECT_EQ(request->result(), WebResult::Success) << c.url << ": " << request->error();
      continue;
    }
    EXPECT_EQ(request->result(), WebResult::DataProcessingError) << c.url << " file " << c.toFile;
    // The message has to give both the reason and the limit that was in force.
    EXPECT_NE(request->error().find("too large"), std::string::npos) << request->error();
    EXPECT_NE(request->error().find("1000"), std::string::npos) << request->error();
    EXPECT_TRUE(request->data().empty());
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(FileSink::partPath(target)));
  }

  // The default limit depends on where the body goes. This request is never started: it shows only
  // that setting a file sink changes the limit from the memory default to 0, which means none.
  auto memory = WebRequest::get(server_.url("/sized"));
  EXPECT_EQ(memory->maxResponseBytes(), WebRequest::kDefaultMemoryLimit);
  memory->setFileSink(dir_ / "unused.bin");
  EXPECT_EQ(memory->maxResponseBytes(), 0u);  // files have none unless set
}

TEST_F(WebRequestBody, ARangeInMemoryGivesTheRestOrTheWholeBody) {
  // The scripted server answers a Range header on this route by itself: the 200 becomes a 206 with
  // the rest of the body.
  server_.route("GET", "/ten", ScriptedResponse(200, "0123456789", "application/octet-stream"));
  server_.route("GET", "/plain", ScriptedResponse(200, "0123456789", "application/octet-stream").ignoringRanges());
  // Claims to be partial but starts at byte 0 although byte 4 was asked for. Taking it as the rest
  // would put wrong bytes at offset 4.
  server_.route("GET", "/liar", ScriptedResponse(206, "0123456789", "application/octet-stream")
                                    .withHeader("Content-Range", "bytes 0-9/10"));
  struct Case {
    const char* path;
    long code;
    const char* text;
    std::uint64_t resumedFrom;
  };
  const Case cases[] = {
      {"/ten", 206, "456789", 4},
      {"/plain", 200, "0123456789", 0},  // a server without ranges: the whole body
      {"/liar", 206, "", 0},             // a range that does not start where asked: refused
  };
  for (const auto& c : cases) {
    auto request = WebRequest::get(server_.url(c.path));
    // Skips "0123". From /ten the text is then "456789" and resumedFrom() is 4, while /plain gives
    // the ten digits and 0.
    request->setRangeStart(4);
    request->start();
    ASSERT_TRUE(waitDone(request));
    EXPECT_EQ(request->responseCode(), c.code) << c.path;
    EXPECT_EQ(request->text(), c.text) << c.path;
    EXPECT_EQ(request->resumedFrom(), c.resumedFrom) << c.path;
    // The expected result is read from the text column: an empty text marks the refused row.
    EXPECT_EQ(request->result(), *c.text ? WebResult::Success : WebResult::DataProcessingError)
        << c.path << ": " << request->error();
  }
  const auto sent = server_.requests();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].header("Range"), "bytes=4-");
  EXPECT_FALSE(sent[0].hasHeader("Accept-Encoding"));  // offsets count unencoded bytes
}

TEST_F(WebRequestBody, AResumedFileAppendsOnlyToARightPartialAnswer) {
  // Each digit is its own offset, so a wrong join shows in the content: a part file "01234" needs
  // the rest from byte 5, "56789".
  const std::string whole = "0123456789";
  server_.route("GET", "/ten", ScriptedResponse(200, whole, "application/octet-stream"));
  server_.route("GET", "/plain", ScriptedResponse(200, whole, "application/octet-stream").ignoringRanges());
  server_.route("GET", "/wrong-start", ScriptedResponse(206, whole, "application/octet-stream")
                                           .withHeader("Content-Range", "bytes 0-9/10"));
  // Starts where asked but stops at byte 6 of 10. Appended to "01234" it would make "0123456",
  // seven bytes that must not pass for the whole file.
  server_.route("GET", "/short", ScriptedResponse(206, "56", "application/octet-stream")
                                     .withHeader("Content-Range", "bytes 5-6/10"));
  server_.route("GET", "/cut", ScriptedResponse(200, whole, "application/octet-stream").cutAfter(3));
  struct Case {
    const char* path;
    // No part file and an empty one are separate cases. Both must send no Range header and count
    // as a fresh download.
    std::optional<std::string> partial;  // left by an earlier run
    WebResult result;
    std::uint64_t resumedFrom;
    const char* range;  // the Range header sent, "" for none
  };
  // The part file "abcde" is no prefix of the body on purpose: were it kept when the server
  // answers 200, the file check would fail. The part file with all ten digits asks for bytes=10-,
  // past the end, so the server refuses and the part file is dropped.
  const Case cases[] = {
      {"/ten", "01234", WebResult::Success, 5, "bytes=5-"},
      {"/ten", std::nullopt, WebResult::Success, 0, ""},
      {"/ten", "", WebResult::Success, 0, ""},
      {"/plain", "abcde", WebResult::Success, 0, "bytes=5-"},  // 200: starts over
      {"/wrong-start", "01234", WebResult::DataProcessingError, 0, "bytes=5-"},
      {"/short", "01234", WebResult::DataProcessingError, 0, "bytes=5-"},
      {"/ten", "0123456789", WebResult::ProtocolError, 0, "bytes=10-"},  // 416
      {"/cut", "01234", WebResult::ConnectionError, 5, "bytes=5-"},  // appended, then broken off
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path target = dir_ / ("resumed" + std::to_string(n++) + ".bin");
    if (c.partial) writeFile(FileSink::partPath(target), *c.partial);
    // Exactly one request may follow. A refused resume is reported and not quietly tried again
    // from the start, and requests().back() below is surely this case's own.
    const std::size_t before = server_.requestCount();
    // Only resume is set, not keepPartial, so even the broken transfer of the last row must remove
    // its part file.
    auto request = download(server_.url(c.path), target, {.resume = true});
    const std::string label = std::string(c.path) + " from \"" + c.partial.value_or("(none)") + "\"";
    EXPECT_EQ(request->result(), c.result) << label << ": " << request->error();
    EXPECT_EQ(request->resumedFrom(), c.resumedFrom) << label;
    ASSERT_EQ(server_.requestCount(), before + 1);
    EXPECT_EQ(server_.requests().back().header("Range"), c.range) << label;
    // The partial file never passes for the finished one, and a refused resume starts over next time.
    EXPECT_FALSE(fs::exists(FileSink::partPath(target))) << label;
    if (c.result == WebResult::Success) {
      EXPECT_EQ(readFile(target), whole) << label;
      // A resumed request receives only the tail, so the bytes already on disk have to be hashed
      // too.
      EXPECT_EQ(request->md5(), md5Hex(whole)) << label;  // of the whole file
    } else {
      EXPECT_FALSE(fs::exists(target)) << label;
      EXPECT_EQ(request->md5(), "") << label;
    }
  }
}

}  // namespace

namespace {

TEST_F(WebRequestBody, AKeptPartialFileOfABrokenTransferIsResumedByTheNextAttempt) {
  const std::string whole = pattern(4000);
  server_.route("GET", "/cut", ScriptedResponse(200, whole, "application/octet-stream").cutAfter(1500));
  server_.route("GET", "/whole", ScriptedResponse(200, whole, "application/octet-stream"));
  server_.route("GET", "/missing", ScriptedResponse(404, "no", "text/plain"));
  const fs::path target = dir_ / "kept.bin";
  // keepPartial is what lets the part file outlive a broken transfer. With resume alone it is
  // removed, as the /cut row of the test above expects.
  const engine::FileSinkOptions options{.resume = true, .keepPartial = true};

  auto broken = download(server_.url("/cut"), target, options);
  EXPECT_EQ(broken->result(), WebResult::ConnectionError);
  ASSERT_TRUE(fs::exists(FileSink::partPath(target)));
  // Exactly the 1500 bytes that were sent before the cut. The next attempt takes its offset from
  // this size, so nothing may be lost or added.
  EXPECT_EQ(readFile(FileSink::partPath(target)), whole.substr(0, 1500));

  // Any failure but a broken transfer still removes it.
  auto refused = download(server_.url("/missing"), dir_ / "other.bin", options);
  EXPECT_EQ(refused->result(), WebResult::ProtocolError);
  EXPECT_FALSE(fs::exists(FileSink::partPath(dir_ / "other.bin")));

  // Asks from byte 1500 and receives the other 2500. The finished file then takes the target name
  // and the part file is gone.
  auto resumed = download(server_.url("/whole"), target, options);
  EXPECT_EQ(resumed->result(), WebResult::Success) << resumed->error();
  EXPECT_EQ(resumed->resumedFrom(), 1500u);
  EXPECT_EQ(server_.requests().back().header("Range"), "bytes=1500-");
  EXPECT_EQ(readFile(target), whole);
  EXPECT_EQ(resumed->md5(), md5Hex(whole));
  EXPECT_FALSE(fs::exists(FileSink::partPath(target)));
}

}  // namespace

namespace {

// What file steps saw, for the test to read once their requests are done. Shared with the
// steps, which may outlive a failed test's body.
struct StepLog : std::enable_shared_from_this<StepLog> {
  // Guards seen, since steps may run on several workers at once.
  std::mutex mutex;
  std::vector<engine::FinishedFile> seen;
  // Counts the steps that have begun. It is never lowered, so it is a total and not the number
  // running now.
  std::atomic<int> running{0};
  std::atomic<bool> held{false};  // steps wait while it is set (for at most 20 s)

  // Makes a step that holds a shared pointer to its log, so the log must itself be owned by a
  // shared_ptr or shared_from_this() throws. With an empty failure the step accepts the file;
  // otherwise it deletes the file and returns that text as its error.
  engine::FileStep step(std::string failure = {}) {
    return [self = shared_from_this(), failure](const engine::FinishedFile& file) -> engine::Status {
      // Counted before the wait, while the file is recorded after it. A test can therefore see a
      // step that has started and is still held.
      ++self->running;
      for (int i = 0; self->held && i < 20000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      {
        std::lock_guard lock(self->mutex);
        self->seen.push_back(file);
      }
      if (failure.empty()) return engine::Status::success();
      // The step removes the file itself, so the request has to cope with a part file that is gone
      // when the step returns.
      std::filesystem::remove(file.path);
      return engine::Failure(failure);
    };
  }
  // Takes the lock because a step may be adding to the list at the same time.
  std::size_t count() {
    std::lock_guard lock(mutex);
    return seen.size();
  }
};

TEST_F(WebRequestBody, AFileStepRunsOnTheWholeFileBeforeTheRequestIsDone) {
  // Large bodies are hashed by a body worker while they arrive (from the file's first byte,
  // so a resumed file's kept bytes count), small ones and local reads where they are read.
  const std::string large = pattern(3 << 20), small = pattern(5000);
  writeFile(dir_ / "local.bin", large);
  struct Case {
    const char* name;
    std::string url;
    std::string body;
    std::optional<std::string> partial;  // left by an earlier attempt
    std::uint64_t resumedFrom;
    long status;
    const char* failure;  // the step's, "" for none
  };
  // A true prefix of one mebibyte. The digest of the resumed file comes out right only if these
  // kept bytes are hashed ahead of the two mebibytes that arrive.
  const std::string cutPrefix = large.substr(0, 1 << 20);
  // The rows are evaluated from top to bottom: the first registers /large and later ones only name
  // it. The part file full of 'x' must be discarded when the server ignores the range, from the
  // file and from the digest alike.
  const Case cases[] = {
      {"large", binaryRoute("/large", large), large, std::nullopt, 0, 200, ""},
      {"small", binaryRoute("/small", small), small, std::nullopt, 0, 200, ""},
      {"large, resumed", server_.url("/large"), large, cutPrefix, cutPrefix.size(), 206, ""},
      {"large, range ignored", binaryRoute("/plain", large), large, std::string(1 << 20, 'x'), 0, 200, ""},
      {"local read", (dir_ / "local.bin").string(), large, std::nullopt, 0, 0, ""},
      {"large, refused by the step", server_.url("/large"), large, std::nullopt, 0, 200, "not the file I want"},
  };
  // Replaces the /plain route that the table has just registered, so a request with a Range header
  // gets 200 and the whole body.
  server_.route("GET", "/plain", ScriptedResponse(200, large, "application/octet-stream").ignoringRanges());
  int n = 0;
  for (const auto& c : cases) {
    const fs::path target = dir_ / ("stepped" + std::to_string(n++)) / "file.bin";
    if (c.partial) {
      // The sink would create this folder only when the download begins, and the part file has to
      // be there earlier.
      fs::create_directories(target.parent_path());
      writeFile(FileSink::partPath(target), *c.partial);
    }
    auto log = std::make_shared<StepLog>();
    auto request = WebRequest::get(c.url);
    // With keepPartName the finished file stays under its part name, so both the step and the
    // checks below look there and not at the target.
    request->setFileSink(target, {.resume = true, .durable = false, .keepPartName = true});
    request->setComputeMd5(true);
    request->setFileStep(log->step(c.failure));
    request->start();
    ASSERT_TRUE(waitDone(request)) << c.name;
    // A request counts as done only after its step has returned, so no further wait is needed
    // here.
    ASSERT_EQ(log->count(), 1u) << c.name;  // before done, once
    const auto& file = log->seen.front();
    EXPECT_EQ(file.path, FileSink::partPath(target)) << c.name;
    EXPECT_EQ(file.status, c.status) << c.name;
    EXPECT_EQ(file.resumedFrom, c.resumedFrom) << c.name;
    // The step gets the digest even when it goes on to refuse the file. The request's own md5() is
    // empty in that case.
    EXPECT_EQ(file.md5, md5Hex(c.body)) << c.name;
    if (*c.failure) {
      EXPECT_EQ(request->result(), WebResult::DataProcessingError) << c.name;
      // The step's text becomes the request's error as it is, with nothing put before or after it.
      EXPECT_EQ(request->error(), c.failure) << c.name;
      EXPECT_EQ(request->md5(), "") << c.name;
      EXPECT_FALSE(fs::exists(FileSink::partPath(target))) << c.name;
    } else {
      EXPECT_EQ(request->result(), WebResult::Success) << c.name << ": " << request->error();
      EXPECT_EQ(request->md5(), md5Hex(c.body)) << c.name;
      EXPECT_EQ(readFile(FileSink::partPath(target)), c.body) << c.name;
    }
  }
}

TEST_F(WebRequestBody, AStepIsNeverRunForABodyThatIsCancelledFailsOrIsShutDown) {
  // Under the sanitizers: no body, stream or worker outlives its end.
  const std::string body = pattern(2 << 20);
  server_.route("GET", "/paused", ScriptedResponse(200, body, "application/octet-stream").pausingAfter(1 << 20));
  server_.route("GET", "/cut", ScriptedResponse(200, body, "application/octet-stream").cutAfter(1 << 20));
  server_.route("GET", "/missing", ScriptedResponse(404, "no", "text/plain"));
  binaryRoute("/whole", body);
  auto log = std::make_shared<StepLog>();
  int n = 0;
  // Gives each request its own folder, ended0, ended1 and so on, and returns the request with its
  // target. Without a step of its own it reports to the shared log, whose count shows whether a
  // step ran that should not have.
  auto start = [&](const std::string& path, engine::FileStep step = {}) {
    const fs::path target = dir_ / ("ended" + std::to_string(n++)) / "file.bin";
    auto request = WebRequest::get(server_.url(path));
    request->setFileSink(target, {.resume = true, .keepPartial = true, .durable = false, .keepPartName = true});
    request->setComputeMd5(true);
    request->setFileStep(step ? std::move(step) : log->step());
    request->start();
    return std::make_pair(request, target);
  };

  // Cancelled in the middle of the body: its partial file goes, nothing is published.
  auto [cancelled, cancelledTarget] = start("/paused");
  // Waits for the client's count as well as the server's pause, since the bytes may still be on
  // their way when the server has sent them.
  ASSERT_TRUE(waitUntil([&] { return server_.heldCount() == 1 && cancelled->bytesReceived() >= (1u << 20); }));
  cancelled->dispose();
  // The part file goes although keepPartial is set: a cancelled request is not a broken transfer.
  EXPECT_TRUE(waitUntil([&] { return !fs::exists(FileSink::partPath(cancelledTarget)); }));

  // A broken transfer keeps what arrived for the next attempt; a refused one keeps nothing.
  auto [cut, cutTarget] = start("/cut");
  auto [missing, missingTarget] = start("/missing");
  ASSERT_TRUE(waitDone(cut));
  ASSERT_TRUE(waitDone(missing));
  EXPECT_EQ(cut->result(), WebResult::ConnectionError);
  EXPECT_EQ(readFile(FileSink::partPath(cutTarget)), body.substr(0, 1 << 20));
  EXPECT_EQ(missing->result(), WebResult::ProtocolError);
  EXPECT_FALSE(fs::exists(FileSink::partPath(missingTarget)));
  // None of the three requests so far delivered a whole good body, so no step may have run.
  EXPECT_EQ(log->count(), 0u);

  // Shut down with a body in the middle of its transfer, four steps running and a fifth
  // finished body waiting for a worker: the transfer ends as a connection error, the running
  // steps end and publish, the waiting body is ended unstepped, its partial file kept.
  auto [inFlight, inFlightTarget] = start("/paused");
  // Holds the requests as well as their targets: dropping the last reference to a running request
  // would cancel it.
  std::vector<std::pair<std::shared_ptr<WebRequest>, fs::path>> whole;
  auto slow = std::make_shared<StepLog>();
  // Set before the requests start, so no step can slip through and free its worker.
  slow->held = true;
  for (int i = 0; i < 5; ++i) whole.push_back(start("/whole", slow->step()));
  auto* transport = engine::Engine::current().service<engine::WebTransport>();
  // The held steps cannot end and the fifth body gets no worker, so the count stays at 4. One
  // active transfer means that the five whole bodies have arrived and only the paused one is left.
  const bool steady = waitUntil([&] { return slow->running == 4 && transport->activeTransfers() == 1; });
  // Lets the steps go before the ASSERT leaves the test; otherwise they would sit out their 20 s.
  if (!steady) slow->held = false;
  ASSERT_TRUE(steady) << slow->running << " steps running, " << transport->activeTransfers() << " transfers";
  // The shutdown waits for the running steps, which go on a moment later.
  std::thread releaser([slow] {
    // Gives shutdownNetwork() time to begin while the steps are still held. The release needs its
    // own thread because that call blocks this one.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    slow->held = false;
  });
  // Returns once the running steps have ended and the remaining requests are finished, so the
  // checks below do not wait.
  WebRequest::shutdownNetwork();
  // Joined before the first ASSERT, because destroying a thread that is still joinable ends the
  // program.
  releaser.join();
  ASSERT_TRUE(inFlight->isDone());
  EXPECT_EQ(inFlight->result(), WebResult::ConnectionError);
  // The first mebibyte stays on disk. A shutdown counts as a broken transfer here, unlike the
  // dispose() above, which removed the same amount.
  EXPECT_EQ(readFile(FileSink::partPath(inFlightTarget)).size(), std::size_t(1) << 20);
  // Which of the five bodies is left without a worker depends on timing, so the test counts the
  // outcomes instead of naming one.
  int stepped = 0, ended = 0;
  for (auto& [request, target] : whole) {
    ASSERT_TRUE(request->isDone());
    if (request->result() == WebResult::Success) {
      ++stepped;
      EXPECT_EQ(readFile(FileSink::partPath(target)), body);
    } else {
      ++ended;
      EXPECT_EQ(request->result(), WebResult::ConnectionError);
      EXPECT_EQ(request->error(), "request aborted: the network is shut down");
      EXPECT_EQ(readFile(FileSink::partPath(target)), body);  // whole, and checked again when resumed
    }
  }
  EXPECT_EQ(stepped, 4);
  EXPECT_EQ(ended, 1);
  // The body that was ended unstepped must not have reached a step during the shutdown either.
  EXPECT_EQ(slow->count(), 4u);
  server_.release();

  // The network and its workers start again with the next request.
  auto [again, againTarget] = start("/whole");
  ASSERT_TRUE(waitDone(again));
  EXPECT_EQ(again->result(), WebResult::Success) << again->error();
  // The shared log was still at 0, so this single entry is the step of the new request, run by a
  // worker started after the shutdown.
  EXPECT_EQ(log->count(), 1u);
}

}  // namespace
