// Where a request's body goes (memory or a file), its MD5, progress, size limit and ranges.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "WebTestHelpers.h"
#include "engine/core/Errors.h"
#include "engine/storage/FileSink.h"
#include "engine/web/WebRequest.h"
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

// Gives each test its own server and temporary folder, since a new fixture is made per test, so
// routes and files do not carry over.
class WebRequestBody : public webtest::WebTest {
 protected:
  // Runs a request into a file and returns it once it is done. The sink and the MD5 have to be set
  // before start. The wait uses EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  std::shared_ptr<WebRequest> download(const std::string& url, const fs::path& target,
                                       engine::FileSinkOptions options = {}) {
    auto request = WebRequest::get(url);
    request->setFileSink(target, options);
    request->setComputeMd5(true);
    request->start();
    EXPECT_TRUE(waitDone(request)) << url;
    return request;
  }
  std::string binaryRoute(const std::string& path, const std::string& body) {
    server_.route("GET", path, ScriptedResponse(200, body, "application/octet-stream"));
    return server_.url(path);
  }

  testsupport::LoopbackHttpServer server_;
  testsupport::TempDir dir_;
};

// The same body is taken from a server, from a plain file and from inside a zip archive, and all
// three have to end the same way.
TEST_F(WebRequestBody, FileSinkStoresTheBodyUnderItsNameOnlyOnSuccess) {
  const std::string body = pattern(300 * 1024);
  writeFile(dir_ / "source.bin", body);
  testsupport::ZipBuilder().add("assets/big.bin", body).write(dir_ / "package.apk");
  // In the jar address "!/" separates the archive's path from the entry inside it.
  const std::string urls[] = {binaryRoute("/big.bin", body), (dir_ / "source.bin").string(),
                              "jar:file://" + (dir_ / "package.apk").string() + "!/assets/big.bin"};
  int n = 0;
  for (const auto& url : urls) {
    // None of these folders exist yet, so the sink has to create the parents of its target.
    const fs::path target = dir_ / ("out" + std::to_string(n++)) / "deep" / "big.bin";
    auto request = download(url, target);
    EXPECT_EQ(request->result(), WebResult::Success) << url << ": " << request->error();
    EXPECT_TRUE(webtest::isSuccess(*request)) << url;
    EXPECT_EQ(readFile(target), body) << url;
    // The body is collected under the partial path and takes the target's name at the end, so
    // nothing may be left there after a success.
    EXPECT_FALSE(fs::exists(FileSink::partPath(target))) << url;
    EXPECT_TRUE(request->data().empty()) << url;  // the body went to the file
    EXPECT_EQ(request->md5(), md5Hex(body)) << url;
    EXPECT_EQ(request->bytesReceived(), body.size()) << url;
    EXPECT_EQ(request->expectedBytes(), std::int64_t(body.size())) << url;
  }

  // An empty body is an empty file.
  auto empty = download(binaryRoute("/empty", ""), dir_ / "empty.bin");
  EXPECT_EQ(empty->result(), WebResult::Success) << empty->error();
  ASSERT_TRUE(fs::exists(dir_ / "empty.bin"));
  EXPECT_EQ(fs::file_size(dir_ / "empty.bin"), 0u);
  // The MD5 of no bytes at all: an empty body still gets a digest.
  EXPECT_EQ(empty->md5(), "d41d8cd98f00b204e9800998ecf8427e");
}

// The digest has to be asked for before start. A request that did not ask, or that failed, gives
// an empty string.
TEST_F(WebRequestBody, Md5InMemoryIsOfTheBodyAndOnlyWhenAskedFor) {
  const std::string big = pattern(1 << 20);
  const std::string url = binaryRoute("/big", big);
  auto asked = WebRequest::get(url);
  asked->setComputeMd5(true);
  asked->start();
  ASSERT_TRUE(waitDone(asked));
  EXPECT_EQ(asked->md5(), md5Hex(big));
  EXPECT_EQ(asked->text(), big);

  auto plain = fetch(url);
  EXPECT_EQ(plain->md5(), "");

  server_.route("GET", "/missing", ScriptedResponse(404, "nope"));
  auto failed = WebRequest::get(server_.url("/missing"));
  failed->setComputeMd5(true);
  failed->start();
  ASSERT_TRUE(waitDone(failed));
  EXPECT_EQ(failed->md5(), "");  // no digest that could pass for the file's
}

// Tries three ways for a transfer to end early: an error status, a dropped connection and a
// dispose in the middle. An older file at the target has to survive each of them.
TEST_F(WebRequestBody, AFailedOrCancelledDownloadLeavesTheOldFileAndNoPartial) {
  const std::string body = pattern(64 * 1024);
  server_.route("GET", "/missing", ScriptedResponse(404, "not here"));
  // Drops the connection after 20000 of 65536 bytes. The paused route stops at the same point but
  // keeps the connection open, which leaves time to dispose.
  server_.route("GET", "/cut", ScriptedResponse(200, body, "application/octet-stream").cutAfter(20000));
  server_.route("GET", "/paused", ScriptedResponse(200, body, "application/octet-stream").pausingAfter(20000));
  struct Case {
    const char* path;
    WebResult result;
    bool disposeMidway;
  };
  // The result given for "/paused" is not compared, because that branch disposes the request and
  // looks only at the files.
  const Case cases[] = {
      {"/missing", WebResult::ProtocolError, false},
      {"/cut", WebResult::ConnectionError, false},
      {"/paused", WebResult::InProgress, true},
  };
  for (const auto& c : cases) {
    const fs::path target = dir_ / "kept.bin";
    writeFile(target, "the old version");
    auto request = WebRequest::get(server_.url(c.path));
    request->setFileSink(target);
    request->start();
    if (c.disposeMidway) {
      // Waits for both the partial file and the held response, so that the dispose surely falls in
      // the middle of the transfer.
      ASSERT_TRUE(waitUntil([&] { return fs::exists(FileSink::partPath(target)) && server_.heldCount() == 1; }));
      request->dispose();
      // The removal is waited for, not expected at once, since it may come after dispose has
      // returned.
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
  EXPECT_EQ(missing->text(), "not here");
  EXPECT_FALSE(fs::exists(dir_ / "page.bin"));
}

// Each case makes its target unwritable in another way and is run with a server and with a local
// file as the source.
TEST_F(WebRequestBody, AFailedWriteNamesThePathAndTheReason) {
  const std::string url = binaryRoute("/file", pattern(10000));
  writeFile(dir_ / "source.bin", pattern(10000));
  struct Case {
    const char* name;
    // Called once per source, so it has to work a second time on the folders left by the first.
    std::function<fs::path()> arrange;  // gives the target
    const char* reason;
  };
  const Case cases[] = {
      {"full disk",
       [&] {
         const fs::path target = dir_ / "full" / "file.bin";
         fs::create_directories(target.parent_path());
         // The sink writes to the partial path first, so a link there sends the body to the Linux
         // device that reports a full disk on each write.
         fs::create_symlink("/dev/full", FileSink::partPath(target));  // every write: no space
         return target;
       },
       "No space left on device"},
      {"folder at the target",
       [&] {
         // The target's name is taken by a folder that is not empty, so a finished file cannot
         // replace it.
         fs::create_directories(dir_ / "folder" / "file.bin" / "inside");
         return dir_ / "folder" / "file.bin";
       },
       "Is a directory"},
      {"file at a parent",
       [&] {
         // A parent of the target is an ordinary file, so the folder for the target cannot be
         // created.
         writeFile(dir_ / "blocker", "a file, not a folder");
         return dir_ / "blocker" / "file.bin";
       },
       "blocker"},
  };
  for (const auto& c : cases) {
    for (const std::string& source : {url, (dir_ / "source.bin").string()}) {
      const fs::path target = c.arrange();
      auto request = download(source, target);
      EXPECT_EQ(request->result(), WebResult::DataProcessingError) << c.name << " " << source << ": " << request->error();
      EXPECT_NE(request->error().find(target.parent_path().string()), std::string::npos) << c.name << ": " << request->error();
      EXPECT_NE(request->error().find(c.reason), std::string::npos) << c.name << ": " << request->error();
      EXPECT_EQ(request->md5(), "");
      // Asks for a regular file and not for mere existence, because in the second case a folder is
      // at the target.
      EXPECT_FALSE(fs::is_regular_file(target)) << c.name;
      std::error_code ec;
      // If the link stayed, create_symlink would throw for the second source. The error_code form
      // keeps a failed removal from throwing here.
      fs::remove(FileSink::partPath(target), ec);  // the symlink of the first case
    }
  }
}

// Reads the counters before the start, at a fixed point in the middle and at the end.
TEST_F(WebRequestBody, ProgressIsReadableWhileTheBodyArrives) {
  const std::string body = pattern(100000);
  server_.route("GET", "/paused", ScriptedResponse(200, body, "application/octet-stream").pausingAfter(40000));
  server_.route("GET", "/chunked", ScriptedResponse(200, body, "application/octet-stream").chunked());
  auto request = WebRequest::get(server_.url("/paused"));
  EXPECT_EQ(request->bytesReceived(), 0u);
  // -1 stands for an unknown total, both before the start and for a body whose length is not
  // announced.
  EXPECT_EQ(request->expectedBytes(), -1);
  request->start();
  // The server sends nothing past 40000 bytes until it is released, so this exact count can be met
  // and stays put for the checks below.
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
  // A disposed request throws when its counters are read and does not give an old value.
  EXPECT_THROW(unknown->bytesReceived(), engine::ObjectDisposedError);
}

// The limit of 1000 is inclusive: 1000 bytes pass and 1001 fail.
TEST_F(WebRequestBody, ABodyBeyondTheLimitFailsWhetherAnnouncedOrReceived) {
  server_.route("GET", "/sized", ScriptedResponse(200, pattern(1001), "application/octet-stream"));
  server_.route("GET", "/exact", ScriptedResponse(200, pattern(1000), "application/octet-stream"));
  server_.route("GET", "/chunked", ScriptedResponse(200, pattern(9000), "application/octet-stream").chunked());
  writeFile(dir_ / "local.bin", pattern(1001));
  struct Case {
    std::string url;
    bool toFile;
    bool fits;
  };
  // A server can announce the length before the body, while a chunked body can only be counted as
  // it comes in. Local files are held to the same limit, and all of these are tried in memory and
  // into a file.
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
    EXPECT_NE(request->error().find("too large"), std::string::npos) << request->error();
    EXPECT_NE(request->error().find("1000"), std::string::npos) << request->error();
    // Nothing of an oversized body is kept: not in memory, not at the target and not at the
    // partial path.
    EXPECT_TRUE(request->data().empty());
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(FileSink::partPath(target)));
  }

  // This request is never started; only its settings are read. Setting a file sink changes the
  // default limit from the memory one to none.
  auto memory = WebRequest::get(server_.url("/sized"));
  EXPECT_EQ(memory->maxResponseBytes(), WebRequest::kDefaultMemoryLimit);
  memory->setFileSink(dir_ / "unused.bin");
  EXPECT_EQ(memory->maxResponseBytes(), 0u);  // files have none unless set
}

// Asks for the body from byte 4 on. A right answer holds "456789", the last six of the ten bytes.
TEST_F(WebRequestBody, ARangeInMemoryGivesTheRestOrTheWholeBody) {
  server_.route("GET", "/ten", ScriptedResponse(200, "0123456789", "application/octet-stream"));
  server_.route("GET", "/plain", ScriptedResponse(200, "0123456789", "application/octet-stream").ignoringRanges());
  // Answers 206 but says that its bytes start at 0, although 4 was asked for.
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
    request->setRangeStart(4);
    request->start();
    ASSERT_TRUE(waitDone(request));
    EXPECT_EQ(request->responseCode(), c.code) << c.path;
    EXPECT_EQ(request->text(), c.text) << c.path;
    EXPECT_EQ(request->resumedFrom(), c.resumedFrom) << c.path;
    // An empty expected text marks the refused case, so the expected result is derived from the
    // text's first character.
    EXPECT_EQ(request->result(), *c.text ? WebResult::Success : WebResult::DataProcessingError)
        << c.path << ": " << request->error();
  }
  const auto sent = server_.requests();
  ASSERT_FALSE(sent.empty());
  // The first request logged is the one for "/ten", as the cases run in order.
  EXPECT_EQ(sent[0].header("Range"), "bytes=4-");
  EXPECT_FALSE(sent[0].hasHeader("Accept-Encoding"));  // offsets count unencoded bytes
}

// Starts each case with a given partial file and checks what is asked for, what is accepted and
// what is left on disk.
TEST_F(WebRequestBody, AResumedFileAppendsOnlyToARightPartialAnswer) {
  const std::string whole = "0123456789";
  server_.route("GET", "/ten", ScriptedResponse(200, whole, "application/octet-stream"));
  server_.route("GET", "/plain", ScriptedResponse(200, whole, "application/octet-stream").ignoringRanges());
  server_.route("GET", "/wrong-start", ScriptedResponse(206, whole, "application/octet-stream")
                                           .withHeader("Content-Range", "bytes 0-9/10"));
  // Starts at 5 as asked but stops at 6 of 10, so the file would end after 7 bytes. That is
  // refused like a wrong start.
  server_.route("GET", "/short", ScriptedResponse(206, "56", "application/octet-stream")
                                     .withHeader("Content-Range", "bytes 5-6/10"));
  server_.route("GET", "/cut", ScriptedResponse(200, whole, "application/octet-stream").cutAfter(3));
  struct Case {
    const char* path;
    // No value means that there is no partial file, and an empty string means one of zero length.
    // Both lead to a request without a Range header.
    std::optional<std::string> partial;  // left by an earlier run
    WebResult result;
    std::uint64_t resumedFrom;
    const char* range;  // the Range header sent, "" for none
  };
  // In the first row five bytes are on disk, so the rest is asked for from 5 and "56789" completes
  // the file. With "/plain" the "abcde" has to be thrown away, or the result would be
  // "abcde0123456789". A partial file of all ten bytes asks from 10, past the last offset 9, and
  // gets a 416.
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
    // Counted per case to show that exactly one request is sent, so a refused resume is not
    // retried within the same download.
    const std::size_t before = server_.requestCount();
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
      // The digest covers the bytes already on disk as well as the ones just received.
      EXPECT_EQ(request->md5(), md5Hex(whole)) << label;  // of the whole file
    } else {
      EXPECT_FALSE(fs::exists(target)) << label;
      EXPECT_EQ(request->md5(), "") << label;
    }
  }
}

}  // namespace

namespace {

// Three downloads with the same options: one that breaks off, one that is refused, and one that
// goes on from what the first left.
TEST_F(WebRequestBody, AKeptPartialFileOfABrokenTransferIsResumedByTheNextAttempt) {
  const std::string whole = pattern(4000);
  server_.route("GET", "/cut", ScriptedResponse(200, whole, "application/octet-stream").cutAfter(1500));
  server_.route("GET", "/whole", ScriptedResponse(200, whole, "application/octet-stream"));
  server_.route("GET", "/missing", ScriptedResponse(404, "no", "text/plain"));
  const fs::path target = dir_ / "kept.bin";
  // keepPartial leaves the partial file after a broken transfer, and resume makes the next attempt
  // use it. Both are needed for the pair to work.
  const engine::FileSinkOptions options{.resume = true, .keepPartial = true};

  auto broken = download(server_.url("/cut"), target, options);
  EXPECT_EQ(broken->result(), WebResult::ConnectionError);
  ASSERT_TRUE(fs::exists(FileSink::partPath(target)));
  // The 1500 bytes that arrived before the cut are all there, with nothing added.
  EXPECT_EQ(readFile(FileSink::partPath(target)), whole.substr(0, 1500));

  // Any failure but a broken transfer still removes it.
  auto refused = download(server_.url("/missing"), dir_ / "other.bin", options);
  EXPECT_EQ(refused->result(), WebResult::ProtocolError);
  EXPECT_FALSE(fs::exists(FileSink::partPath(dir_ / "other.bin")));

  // The address differs from the broken attempt's, so it is the partial file beside the target
  // that decides where to go on. The remaining 2500 bytes are asked for from 1500.
  auto resumed = download(server_.url("/whole"), target, options);
  EXPECT_EQ(resumed->result(), WebResult::Success) << resumed->error();
  EXPECT_EQ(resumed->resumedFrom(), 1500u);
  EXPECT_EQ(server_.requests().back().header("Range"), "bytes=1500-");
  EXPECT_EQ(readFile(target), whole);
  EXPECT_EQ(resumed->md5(), md5Hex(whole));
  // Once the file is complete, the partial one is gone even with keepPartial set.
  EXPECT_FALSE(fs::exists(FileSink::partPath(target)));
}

}  // namespace
