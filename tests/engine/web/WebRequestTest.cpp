/*
 * Drives web requests through their whole life against a scripted loopback server, local files,
 * packages and TLS servers, and fixes which result each kind of ending gives. A request is
 * created, configured, started once and waited for; until it is done its getters give neutral
 * values, and after dispose() most of them throw. Failed connections, unreadable files and bad
 * addresses end as ConnectionError, HTTP error statuses as ProtocolError and undecodable bodies as
 * DataProcessingError. The fixtures differ in what the requests talk to. Some tests also ask the
 * engine's transport how many transfers are active, to see that ended ones are really gone.
 */
#include "engine/web/WebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/core/Errors.h"
#include "engine/web/WebAddress.h"
#include "engine/web/WebServices.h"
#include "engine/web/WebTransport.h"
#include "WebTestHelpers.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

namespace {

using engine::WebRequest;
using engine::WebResult;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedResponse;
using testsupport::TempDir;
using webtest::isSuccess;
using namespace std::chrono_literals;

// Adds a server of its own to each test, so routes and recorded requests start out empty.
class WebRequestHttp : public webtest::WebTest {
 protected:
  LoopbackHttpServer server_;
};

TEST_F(WebRequestHttp, StatusCodesGiveResultKindsAndKeepTheBody) {
  struct Case {
    int status;
    const char* body;
    WebResult result;
  };
  const Case cases[] = {
      {200, "hello", WebResult::Success},
      {204, "", WebResult::Success},
      {404, "not here", WebResult::ProtocolError},
      {500, "boom", WebResult::ProtocolError},
  };
  for (const auto& c : cases) {
    std::string path = "/status/" + std::to_string(c.status);
    server_.route("GET", path, ScriptedResponse(c.status, c.body));
    auto request = fetch(server_.url(path));
    EXPECT_EQ(request->result(), c.result) << c.status;
    EXPECT_EQ(request->responseCode(), c.status);
    EXPECT_EQ(request->text(), c.body) << c.status;
    // isSuccess() is stricter than result(): the 204 row is a Success by its result and still does
    // not pass here.
    EXPECT_EQ(isSuccess(*request), c.status == 200) << c.status;
    // The status number has to be in the message, so a log line alone tells a 404 from a 500.
    if (c.result == WebResult::ProtocolError) {
      EXPECT_NE(request->error().find(std::to_string(c.status)), std::string::npos) << request->error();
    } else {
      EXPECT_EQ(request->error(), "");
    }
  }
}

TEST_F(WebRequestHttp, UndecodableBodyIsADataProcessingError) {
  // The header promises gzip and the body is plain text, so decoding fails after a transfer that
  // itself went well with status 200.
  server_.route("GET", "/bad-gzip", ScriptedResponse(200, "this is not gzip").withHeader("Content-Encoding", "gzip"));
  auto request = fetch(server_.url("/bad-gzip"));
  EXPECT_EQ(request->result(), WebResult::DataProcessingError) << request->error();
  EXPECT_FALSE(request->error().empty());
  EXPECT_FALSE(isSuccess(*request));
}

TEST_F(WebRequestHttp, NothingIsReportedBeforeDone) {
  // The server takes the request but holds the answer until release(), which gives a pending state
  // that cannot end by itself.
  server_.route("GET", "/slow", ScriptedResponse(200, "late").heldUntilReleased());
  auto request = WebRequest::get(server_.url("/slow"));
  EXPECT_FALSE(request->isStarted());
  EXPECT_FALSE(request->isDone());
  request->start();
  EXPECT_TRUE(request->isStarted());
  EXPECT_FALSE(request->isDone());
  // Asking too early is no error: the getters give InProgress, 0 and an empty text instead of
  // throwing.
  EXPECT_EQ(request->result(), WebResult::InProgress);
  EXPECT_EQ(request->responseCode(), 0);
  EXPECT_EQ(request->text(), "");
  // From here on the request is known to have reached the server, so the frames that follow test a
  // transfer under way and not one still starting.
  ASSERT_TRUE(waitUntil([&] { return server_.heldCount() == 1; }));
  engine_.frames(3);
  EXPECT_FALSE(request->isDone());
  EXPECT_EQ(request->result(), WebResult::InProgress);
  server_.release();
  ASSERT_TRUE(waitDone(request));
  EXPECT_EQ(request->text(), "late");
}

TEST_F(WebRequestHttp, PutSendsBodyAndHeadersIntact) {
  server_.route("PUT", "/version", ScriptedResponse(200, "{\"VersionId\":\"1.0.2\"}", "application/json"));
  // Has two bytes outside ASCII, a space, '&' and '=', which form encoding or a change of
  // character set would alter.
  const std::string body = "{\"PlatformId\":\"p\xC3\xA9\",\"x\":\"a b&c=d\"}";
  auto request = WebRequest::put(server_.url("/version"), body);
  request->setRequestHeader("Content-Type", "application/json");
  request->setRequestHeader("X-Trace", "first");
  request->setRequestHeader("x-trace", "second");  // replaces, names are case-insensitive
  request->setTimeout(10);
  EXPECT_EQ(request->method(), "PUT");
  EXPECT_EQ(request->timeout(), 10);
  request->start();
  ASSERT_TRUE(waitDone(request));
  EXPECT_EQ(request->result(), WebResult::Success) << request->error();
  EXPECT_EQ(request->text(), "{\"VersionId\":\"1.0.2\"}");

  auto received = server_.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "PUT");
  EXPECT_EQ(received[0].body, body);
  EXPECT_EQ(received[0].header("Content-Type"), "application/json");
  EXPECT_EQ(received[0].header("X-Trace"), "second");
  // An Expect header would make the client wait for an interim answer before it sends the body.
  EXPECT_FALSE(received[0].hasHeader("Expect"));
}

TEST_F(WebRequestHttp, RedirectsAreFollowedUpToFive) {
  server_.route("GET", "/r0", ScriptedResponse(200, "arrived"));
  // Each path points to the one below it, so /rN needs exactly N redirects to reach /r0: /r5 is
  // just within the limit and /r6 one beyond it.
  for (int i = 1; i <= 6; ++i) server_.redirect("GET", "/r" + std::to_string(i), "/r" + std::to_string(i - 1));

  auto five = fetch(server_.url("/r5"));
  EXPECT_EQ(five->result(), WebResult::Success) << five->error();
  EXPECT_EQ(five->responseCode(), 200);
  EXPECT_EQ(five->text(), "arrived");

  auto six = fetch(server_.url("/r6"));
  EXPECT_FALSE(isSuccess(*six));
  // Leaves open which failure it is; only Success is ruled out.
  EXPECT_NE(six->result(), WebResult::Success);

  // The limit is the request's own: with none followed, the redirect is the answer.
  server_.route("GET", "/moved", ScriptedResponse(302, "moved").withHeader("Location", server_.url("/r0")));
  // With a limit of 0 the 302 is not treated as too many redirects. It is a finished answer with
  // its own code and body, though isSuccess() still rejects it.
  auto unfollowed = WebRequest::get(server_.url("/moved"));
  unfollowed->setMaxRedirects(0);
  unfollowed->start();
  ASSERT_TRUE(waitDone(unfollowed));
  EXPECT_EQ(unfollowed->result(), WebResult::Success) << unfollowed->error();
  EXPECT_EQ(unfollowed->responseCode(), 302);
  EXPECT_EQ(unfollowed->text(), "moved");
  EXPECT_FALSE(isSuccess(*unfollowed));
}

TEST_F(WebRequestHttp, RedirectToALocalFileIsRefused) {
  TempDir dir;
  testsupport::writeFile(dir / "secret", "local secret");
  // A redirect must not lead from HTTP to the local disk, or a server could choose which file the
  // client reads.
  server_.redirect("GET", "/sneaky", "file://" + (dir / "secret").string());
  auto request = fetch(server_.url("/sneaky"));
  EXPECT_FALSE(isSuccess(*request));
  // Checks the text too, so the file's content cannot come through even on a request that is
  // reported as failed.
  EXPECT_EQ(request->text().find("local secret"), std::string::npos);
}

TEST_F(WebRequestHttp, ServerThatNeverAnswersTimesOut) {
  server_.hang("GET", "/never");
  auto request = WebRequest::get(server_.url("/never"));
  // The limit is in seconds. The check below allows 900 ms, which leaves some room for coarse
  // timers but still catches a request that fails at once.
  request->setTimeout(1);
  auto started = std::chrono::steady_clock::now();
  request->start();
  ASSERT_TRUE(waitDone(request));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 900ms);
  EXPECT_EQ(request->result(), WebResult::ConnectionError);
  EXPECT_NE(request->error().find("timed out"), std::string::npos) << request->error();
}

TEST_F(WebRequestHttp, DroppedConnectionIsAConnectionError) {
  // Unlike hang(), this ends the connection without an answer, so the request fails by itself and
  // needs no timeout.
  server_.drop("GET", "/drop");
  auto request = fetch(server_.url("/drop"));
  EXPECT_EQ(request->result(), WebResult::ConnectionError);
  EXPECT_FALSE(request->error().empty());
  EXPECT_FALSE(isSuccess(*request));
}

// Has no server, for the case in which nothing listens at the address.
class WebRequestNetwork : public webtest::WebTest {};

TEST_F(WebRequestNetwork, ConnectionRefusedIsAConnectionError) {
  testsupport::RefusingPort refusing;
  auto request = fetch(refusing.url("/gone"));
  EXPECT_EQ(request->result(), WebResult::ConnectionError);
  // No answer ever came, so there is no status to report and the code stays 0.
  EXPECT_EQ(request->responseCode(), 0);
  EXPECT_FALSE(request->error().empty());
}

TEST_F(WebRequestHttp, StartTwiceOrAfterDisposeIsAnInvalidOperation) {
  server_.route("GET", "/ok", ScriptedResponse(200, "ok"));
  auto request = WebRequest::get(server_.url("/ok"));
  request->start();
  // Once started, a request is fixed: a second start and changes to its headers or timeout are
  // refused, while it runs and, for start(), after it is done as well. Another attempt needs a new
  // request.
  EXPECT_THROW(request->start(), engine::InvalidOperationError);
  EXPECT_THROW(request->setRequestHeader("A", "b"), engine::InvalidOperationError);
  EXPECT_THROW(request->setTimeout(3), engine::InvalidOperationError);
  ASSERT_TRUE(waitDone(request));
  EXPECT_THROW(request->start(), engine::InvalidOperationError);

  auto disposed = WebRequest::get(server_.url("/ok"));
  disposed->dispose();
  disposed->dispose();  // twice is fine
  EXPECT_TRUE(disposed->isDisposed());
  EXPECT_THROW(disposed->start(), engine::InvalidOperationError);
  // Throws instead of answering, so a loop that polls a disposed request stops with an error and
  // does not wait forever.
  EXPECT_THROW(disposed->isDone(), engine::ObjectDisposedError);
  EXPECT_THROW(disposed->result(), engine::ObjectDisposedError);
  EXPECT_THROW(disposed->text(), engine::ObjectDisposedError);
  EXPECT_EQ(disposed->url(), server_.url("/ok"));  // identity stays readable
}

TEST_F(WebRequestHttp, DoneRequestAfterDisposeThrowsObjectDisposed) {
  server_.route("GET", "/ok", ScriptedResponse(200, "ok"));
  auto request = fetch(server_.url("/ok"));
  // Disposing a finished request gives up its results too: neither the done state nor the body can
  // be read afterwards.
  request->dispose();
  EXPECT_THROW(request->isDone(), engine::ObjectDisposedError);
  EXPECT_THROW(request->data(), engine::ObjectDisposedError);
}

TEST_F(WebRequestHttp, DisposeWhileRunningCancelsAndFreesTheTransfer) {
  server_.hang("GET", "/never");
  auto disposed = WebRequest::get(server_.url("/never"));
  disposed->start();
  // The second request is for the other way to cancel: it is never disposed, only its last
  // reference is dropped.
  auto released = WebRequest::get(server_.url("/never"));
  released->start();
  // Both must have reached the server before the count of active transfers is a firm 2.
  ASSERT_TRUE(waitUntil([&] { return server_.hangingCount() == 2; }));
  auto transport = engine::webService<engine::WebTransport>(engine_.engine());
  EXPECT_EQ(transport->activeTransfers(), 2u);

  disposed->dispose();
  released.reset();  // dropping the last reference cancels too
  // The transfers end a moment after the calls return, so the count is awaited.
  EXPECT_TRUE(waitUntil([&] { return transport->activeTransfers() == 0; }));
  EXPECT_THROW(disposed->isDone(), engine::ObjectDisposedError);
}

TEST_F(WebRequestHttp, BadHeadersAreRefused) {
  auto request = WebRequest::get(server_.url("/"));
  EXPECT_THROW(request->setRequestHeader("", "x"), engine::ArgumentError);
  EXPECT_THROW(request->setRequestHeader("Bad Name", "x"), engine::ArgumentError);
  // A line break inside a value would end the header and begin another one, so the value is
  // refused as a whole.
  EXPECT_THROW(request->setRequestHeader("X-A", "v\r\nX-Injected: 1"), engine::ArgumentError);
  EXPECT_THROW(request->setTimeout(-1), engine::ArgumentError);
  EXPECT_THROW(request->setConnectTimeout(-1), engine::ArgumentError);
  EXPECT_THROW(request->setLowSpeedLimit(-1, 5), engine::ArgumentError);
  EXPECT_THROW(request->setMaxRedirects(-1), engine::ArgumentError);
  EXPECT_THROW(request->setFileSink(""), engine::ArgumentError);
  // A range start is accepted for a GET only; a PUT refuses it.
  EXPECT_THROW(WebRequest::put(server_.url("/"), "x")->setRangeStart(5), engine::ArgumentError);
  // The path is only stored, because the request is never started.
  request->setFileSink("/tmp/never-written");
  EXPECT_THROW(request->setRangeStart(5), engine::ArgumentError);  // a file resumes by its option
}

TEST_F(WebRequestHttp, AThousandPendingRequestsAllFinish) {
  // The route matches without the query, and the answer repeats the target with it. Each body thus
  // names the request it belongs to, which shows if two answers were swapped.
  server_.route("GET", "/item", [](const testsupport::RecordedRequest& r) {
    return ScriptedResponse(200, r.target);
  });
  std::vector<std::shared_ptr<WebRequest>> requests;
  // All thousand are started before the first wait, so they are pending together and not one after
  // another.
  for (int i = 0; i < 1000; ++i) {
    requests.push_back(WebRequest::get(server_.url("/item?n=" + std::to_string(i))));
    requests.back()->start();
  }
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const auto& r : requests)
          if (!r->isDone()) return false;
        return true;
      },
      60));
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(requests[i]->result(), WebResult::Success) << i << ": " << requests[i]->error();
    ASSERT_EQ(requests[i]->text(), "/item?n=" + std::to_string(i));
  }
}

TEST_F(WebRequestHttp, TransferSlotsLetSoManyTransferAtOnceAndTheRestWaitInOrder) {
  // A held answer fills the one slot; the rest wait on the network thread, in order, one
  // started ahead first.
  server_.route("GET", "/slot", ScriptedResponse(200, "ok").heldUntilReleased());
  std::vector<std::string> order;
  std::mutex orderMutex;
  server_.route("GET", "/next", [&](const testsupport::RecordedRequest& r) {
    // The handler runs outside the test's thread, so the list needs a lock. It records the order
    // in which requests reach the server, not the order in which they finish.
    std::lock_guard lock(orderMutex);
    order.push_back(r.target);
    return ScriptedResponse(200, r.target);
  });
  // One slot, shared by the five requests through the same object.
  auto slots = std::make_shared<engine::TransferSlots>(engine::TransferSlots{1});
  std::vector<std::shared_ptr<WebRequest>> requests;
  auto start = [&](const std::string& path, bool ahead) {
    requests.push_back(WebRequest::get(server_.url(path)));
    requests.back()->setTransferSlots(slots, ahead);
    requests.back()->start();
  };
  start("/slot", false);
  // The slot must be taken before the others start, or one of them could get it and the order
  // below would not hold.
  ASSERT_TRUE(waitUntil([&] { return server_.heldCount() == 1; }));
  start("/next?n=1", false);
  start("/next?n=2", false);
  start("/next?n=dropped", false);
  start("/next?n=ahead", true);
  auto transport = engine::webService<engine::WebTransport>(engine_.engine());
  engine_.frames(5);
  // Waiting requests are not active transfers: only the one that holds the slot is counted.
  EXPECT_EQ(transport->activeTransfers(), 1u);
  EXPECT_TRUE(order.empty());
  // Index 3 is "/next?n=dropped": the requests went in as /slot, n=1, n=2, dropped, ahead.
  requests[3]->dispose();  // a waiting request that is disposed never starts

  server_.release();
  ASSERT_TRUE(waitUntil([&] {
    // Index 3 has to be skipped, because isDone() throws on a disposed request.
    for (std::size_t i = 0; i < requests.size(); ++i)
      if (i != 3 && !requests[i]->isDone()) return false;
    return true;
  }));
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (i == 3) continue;
    EXPECT_EQ(requests[i]->result(), WebResult::Success) << i << ": " << requests[i]->error();
  }
  std::lock_guard lock(orderMutex);
  ASSERT_EQ(order.size(), 3u);
  // When the slot is free the one started ahead goes first, although it came last. Then n=1 and
  // n=2 follow in their own order, and the dropped one never shows.
  EXPECT_EQ(order, (std::vector<std::string>{"/next?n=ahead", "/next?n=1", "/next?n=2"}));
  // With zero slots nothing could ever start, so such a limit is refused when it is set.
  EXPECT_THROW(WebRequest::get(server_.url("/"))->setTransferSlots(std::make_shared<engine::TransferSlots>(engine::TransferSlots{0})),
               engine::ArgumentError);
}

TEST_F(WebRequestHttp, ShutdownEndsRunningRequestsAndTheNextStartWorks) {
  server_.hang("GET", "/never");
  server_.route("GET", "/ok", ScriptedResponse(200, "ok"));
  auto pending = WebRequest::get(server_.url("/never"));
  pending->start();
  ASSERT_TRUE(waitUntil([&] { return server_.hangingCount() == 1; }));
  WebRequest::shutdownNetwork();
  // Needs no wait: when shutdownNetwork() returns, the running requests have already been ended.
  ASSERT_TRUE(pending->isDone());
  EXPECT_EQ(pending->result(), WebResult::ConnectionError);

  auto after = fetch(server_.url("/ok"));
  EXPECT_EQ(after->text(), "ok");
}

TEST_F(WebRequestHttp, AStalledBodyFailsByTheLowSpeedLimit) {
  // Sends 100 of 4096 bytes and then goes silent with the connection still open, so neither a
  // close nor a refusal ends the request.
  server_.route("GET", "/stall", ScriptedResponse(200, webtest::pattern(4096), "application/octet-stream").pausingAfter(100));
  auto request = WebRequest::get(server_.url("/stall"));
  // The silence falls below a rate of 1000 for longer than 1 second. No overall timeout is set,
  // and the connect timeout is over once the connection stands, so only this limit can end the
  // transfer.
  request->setLowSpeedLimit(1000, 1);
  request->setConnectTimeout(5);
  request->start();
  ASSERT_TRUE(waitDone(request));
  EXPECT_EQ(request->result(), WebResult::ConnectionError);
  EXPECT_NE(request->error().find("too slow"), std::string::npos) << request->error();
}

TEST_F(WebRequestHttp, TheEngineOwnsTheTransportsAndEndsThemWithItself) {
  server_.hang("GET", "/never");
  // Becomes the current engine, so the request below uses its transport and not that of the
  // fixture's engine.
  auto orphan = std::make_unique<testsupport::TestEngine>();  // the current engine now
  auto pending = WebRequest::get(server_.url("/never"));
  pending->start();
  ASSERT_TRUE(orphan->runUntilWall([&] { return server_.hangingCount() == 1; }));
  EXPECT_EQ(engine_->service<engine::WebTransport>(), nullptr);  // nothing shared between engines
  // Destroying the engine ends its pending requests before the destructor returns. The request
  // object lives on and can still be read.
  orphan.reset();
  ASSERT_TRUE(pending->isDone());
  EXPECT_EQ(pending->result(), WebResult::ConnectionError);
  EXPECT_FALSE(pending->error().empty());
  pending->dispose();  // after its engine: nothing left to cancel

  // Local reads are jobs of the engine's job service: its synchronous twin reads at once.
  TempDir dir;
  testsupport::writeFile(dir / "f", "inline");
  // In this mode the read happens within start(), so the request is done on the next line without
  // a frame or a wait. It also relies on the fixture's engine being the current one again.
  engine_->jobs().setMode(engine::JobService::Mode::Inline);
  auto local = WebRequest::get((dir / "f").string());
  local->start();
  ASSERT_TRUE(local->isDone());
  EXPECT_EQ(local->text(), "inline");
}

// A plain TEST without the fixture, so there is no engine whose transport could carry the request.
// It is done as soon as start() returns, with an error and no exception.
TEST(WebRequestWithoutEngine, StartingWithoutAnEngineIsAConnectionError) {
  auto request = WebRequest::get("http://127.0.0.1:9/x");
  request->start();
  ASSERT_TRUE(request->isDone());
  EXPECT_EQ(request->result(), WebResult::ConnectionError);
  EXPECT_NE(request->error().find("no engine"), std::string::npos) << request->error();
}

class WebRequestLocal : public webtest::WebTest {
 protected:
  void SetUp() override {
    // Holds each byte value once, with zero bytes and line ends among them, so a read that stops
    // early or converts text would show.
    for (int i = 0; i < 256; ++i) binary_ += static_cast<char>(i);
    testsupport::writeFile(dir_ / "file.bin", binary_);
  }
  TempDir dir_;
  std::string binary_;
};

TEST_F(WebRequestLocal, FileUrlsAndPlainPathsReadWithCodeZero) {
  const std::string path = (dir_ / "file.bin").string();
  // Three spellings of one file: a URL without a host, a bare path and a URL with localhost as its
  // host.
  for (const std::string& url : {"file://" + path, path, "file://localhost" + path}) {
    auto request = fetch(url);
    EXPECT_EQ(request->result(), WebResult::Success) << url << ": " << request->error();
    // No HTTP status exists for a local read, so the code is 0, and isSuccess() accepts that.
    EXPECT_EQ(request->responseCode(), 0) << url;
    EXPECT_EQ(request->text(), binary_) << url;
    EXPECT_TRUE(isSuccess(*request));
  }
}

TEST_F(WebRequestLocal, EscapedFileUrlIsDecoded) {
  testsupport::writeFile(dir_ / "with space.txt", "spaced");
  // The %20 has to become a space before the file is opened, since the name on disk contains a
  // real one.
  auto request = fetch("file://" + dir_.path().string() + "/with%20space.txt");
  EXPECT_EQ(request->text(), "spaced") << request->error();
}

TEST_F(WebRequestLocal, MissingOrUnreadableFileIsAConnectionErrorNamingThePath) {
  const std::string missing = (dir_ / "missing.txt").string();
  const std::string directory = dir_.path().string();
  // The third row does exist but is a folder, which cannot be read as a file. In the second row
  // the error must quote the plain path and not the URL that was given.
  const std::pair<std::string, std::string> cases[] = {
      {missing, missing}, {"file://" + missing, missing}, {directory, directory}};
  for (const auto& [url, path] : cases) {
    auto request = fetch(url);
    EXPECT_EQ(request->result(), WebResult::ConnectionError) << url;
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_NE(request->error().find("\"" + path + "\""), std::string::npos) << request->error();
    EXPECT_FALSE(isSuccess(*request));
  }
}

TEST_F(WebRequestLocal, BadAddressesFailAsConnectionErrors) {
  // An empty address, a scheme that is not supported, a package address that does not point to a
  // file, and one without the "!/" separator. Each is reported through the finished request; none
  // throws at the call.
  for (const std::string& url : {std::string(), std::string("ftp://example.invalid/x"), std::string("jar:http://x!/y"),
                                 "jar:file://" + dir_.path().string() + "/no-separator"}) {
    auto request = fetch(url);
    EXPECT_EQ(request->result(), WebResult::ConnectionError) << url;
    EXPECT_FALSE(request->error().empty()) << url;
  }
}

TEST_F(WebRequestLocal, JarReadsFromZipAndDirectoryPackages) {
  // The same two entries are laid out as a zip and as a folder, because a package address may
  // point to either and has to read the same.
  auto zip = dir_ / "package.apk";
  testsupport::ZipBuilder().add("assets/version", "{\"VersionId\":\"1\"}").add("assets/a/b.bin", binary_).write(zip);
  auto directory = dir_ / "package";
  std::filesystem::create_directories(directory / "assets/a");
  testsupport::writeFile(directory / "assets/version", "{\"VersionId\":\"1\"}");
  testsupport::writeFile(directory / "assets/a/b.bin", binary_);

  for (const auto& package : {zip, directory}) {
    const std::string base = "jar:file://" + package.string() + "!/";
    auto version = fetch(base + "assets/version");
    EXPECT_EQ(version->result(), WebResult::Success) << version->error();
    EXPECT_EQ(version->responseCode(), 0);
    EXPECT_EQ(version->text(), "{\"VersionId\":\"1\"}");
    auto bytes = fetch(base + "assets/a/b.bin");
    EXPECT_EQ(bytes->text(), binary_) << bytes->error();

    auto missing = fetch(base + "assets/missing");
    EXPECT_EQ(missing->result(), WebResult::ConnectionError);
    // The error must name the entry and, on the next line, the package, so it is clear which of
    // the two to look for.
    EXPECT_NE(missing->error().find("assets/missing"), std::string::npos) << missing->error();
    EXPECT_NE(missing->error().find(package.string()), std::string::npos) << missing->error();

    // The fixture's file.bin lies right beside the folder package, so following the ".." would
    // find a real file and succeed.
    auto escape = fetch(base + "../file.bin");
    EXPECT_EQ(escape->result(), WebResult::ConnectionError) << package;
    EXPECT_TRUE(escape->data().empty());
  }

  auto noArchive = fetch("jar:file://" + (dir_ / "nothing.apk").string() + "!/assets/version");
  EXPECT_EQ(noArchive->result(), WebResult::ConnectionError);
  EXPECT_NE(noArchive->error().find("nothing.apk"), std::string::npos) << noArchive->error();
}

TEST_F(WebRequestLocal, JarAddressesOfPackagePathsWithEscapesOrBangsReadBack) {
  // The player builds the streaming address this way and the boot scene appends names to it.
  for (const std::string folder : {"a%41b", "bang!", "with space", "x!%2F#?", "\xC3\xBCml"}) {
    // Each folder name would break an address put together without escaping: "a%41b" would decode
    // to "aAb", and "bang!" followed by the slash looks like the "!/" separator.
    auto zip = dir_ / folder / "package.apk";
    std::filesystem::create_directories(zip.parent_path());
    // The entry holds the folder's own name, so the text that comes back proves which package was
    // opened.
    testsupport::ZipBuilder().add("assets/version", folder).write(zip);
    const std::string streaming = engine::WebAddress::archiveEntryUrl(zip.string(), "assets");
    auto request = fetch(streaming + "/version");
    EXPECT_EQ(request->result(), WebResult::Success) << streaming << ": " << request->error();
    EXPECT_EQ(request->text(), folder) << streaming;
  }
  // Plain paths come out as they went in.
  const std::string plain = "/data/app/com.example-1/base.apk";
  // Escaping must leave an ordinary path as it is, or its address would no longer match the path a
  // caller knows.
  EXPECT_EQ(engine::WebAddress::escapePath(plain), plain);
}

TEST(WebAddressEncoding, EachPathSegmentIsPercentEncodedForAnHttpUrl) {
  const std::pair<std::string, std::string> cases[] = {
      {"AssetBundles/dep.all", "AssetBundles/dep.all"},
      {"Docs/a#b.txt", "Docs/a%23b.txt"},
      {"Docs/a?b.txt", "Docs/a%3Fb.txt"},
      {"Docs/a b.txt", "Docs/a%20b.txt"},
      {"Docs/100%25.txt", "Docs/100%2525.txt"},
      {"a+b&c=d;e,f:g@h!$'()*", "a%2Bb%26c%3Dd%3Be%2Cf%3Ag%40h%21%24%27%28%29%2A"},
      {"-._~/x", "-._~/x"},
      {"\xC3\xBCml/\x7f\x01", "%C3%BCml/%7F%01"},
  };
  // Letters, digits, "-._~" and the slash between segments stay; other bytes become % and two
  // capital hex digits, so a two-byte character gives two escapes. The input counts as a raw path:
  // "100%25" becomes "100%2525", so a path that is already encoded must not be passed in.
  for (const auto& [path, encoded] : cases) EXPECT_EQ(engine::WebAddress::encodePathSegments(path), encoded) << path;
}

TEST_F(WebRequestLocal, JarReadSeesAnArchiveReplacedOnDisk) {
  auto zip = dir_ / "package.zip";
  testsupport::ZipBuilder().add("v", "one").write(zip);
  EXPECT_EQ(fetch("jar:file://" + zip.string() + "!/v")->text(), "one");
  std::this_thread::sleep_for(10ms);  // a distinct modification time
  // The new archive lies at the same path. The second read must notice that and not serve the
  // entry from the first one.
  testsupport::ZipBuilder().add("v", "two, longer").write(zip);
  EXPECT_EQ(fetch("jar:file://" + zip.string() + "!/v")->text(), "two, longer");
}

TEST_F(WebRequestLocal, DisposeOfAQueuedLocalReadIsQuiet) {
  auto request = WebRequest::get((dir_ / "file.bin").string());
  request->start();
  // Follows start() at once, so the read may be queued, running or finished by then. In each case
  // the request must count as disposed and the later result must go nowhere.
  request->dispose();
  EXPECT_THROW(request->isDone(), engine::ObjectDisposedError);
  // The worker skips or discards it; a following read still works.
  EXPECT_EQ(fetch((dir_ / "file.bin").string())->text(), binary_);
}

}  // namespace

namespace {

// Makes a certificate authority for each test. It writes into dir_, so dir_ has to be declared
// first: members are built in the order of their declaration.
class WebRequestTls : public webtest::WebTest {
 protected:
  testsupport::TempDir dir_;
  testsupport::TestCertificateAuthority authority_{dir_.path()};
};

TEST_F(WebRequestTls, UntrustedCertificateIsRefused) {
  // The certificate is issued for the very address the server has, so the missing trust is the
  // only reason left to refuse it.
  auto issued = authority_.issue("server", "IP:127.0.0.1");
  testsupport::LoopbackHttpServer server(issued.certificateFile, issued.keyFile);
  server.route("GET", "/secret", testsupport::ScriptedResponse(200, "secret"));
  auto request = fetch(server.url("/secret"));  // the authority is not trusted here
  EXPECT_EQ(request->result(), WebResult::ConnectionError);
  EXPECT_NE(request->error().find("certificate"), std::string::npos) << request->error();
  EXPECT_EQ(request->text(), "");
  EXPECT_EQ(server.requestCount(), 0u);  // the handshake failed before any request
}

TEST_F(WebRequestTls, TrustedServerSucceedsAndAHostNameMismatchFails) {
  auto right = authority_.issue("right", "IP:127.0.0.1");
  // Signed by the same authority but for another name. The chain is therefore accepted and only
  // the host check can fail.
  auto wrong = authority_.issue("wrong", "DNS:other.example");
  testsupport::LoopbackHttpServer good(right.certificateFile, right.keyFile);
  testsupport::LoopbackHttpServer misnamed(wrong.certificateFile, wrong.keyFile);
  for (auto* server : {&good, &misnamed}) server->route("GET", "/secret", testsupport::ScriptedResponse(200, "secret"));

  auto trusted = WebRequest::get(good.url("/secret"));
  // The trust is given to this one request, which is why the second request below has to set it
  // again.
  trusted->setCaFile(authority_.certificateFile().string());
  trusted->start();
  ASSERT_TRUE(waitDone(trusted));
  EXPECT_EQ(trusted->result(), WebResult::Success) << trusted->error();
  EXPECT_EQ(trusted->text(), "secret");

  auto mismatch = WebRequest::get(misnamed.url("/secret"));
  mismatch->setCaFile(authority_.certificateFile().string());
  mismatch->start();
  ASSERT_TRUE(waitDone(mismatch));
  EXPECT_EQ(mismatch->result(), WebResult::ConnectionError);
  // The error has to name the host that was asked for, which tells a wrong name from an authority
  // that is not trusted.
  EXPECT_NE(mismatch->error().find("127.0.0.1"), std::string::npos) << mismatch->error();
  EXPECT_EQ(mismatch->text(), "");
  // The handshake fails first, so the request itself is never sent to a server that could not
  // prove its name.
  EXPECT_EQ(misnamed.requestCount(), 0u);
}

}  // namespace
