#include "engine/web/WebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "engine/core/Errors.h"
#include "engine/web/WebTransport.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

namespace {

using engine::WebRequest;
using engine::WebResult;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedResponse;
using testsupport::TempDir;
using namespace std::chrono_literals;

// Polls like the per-frame pump does, with a deadline instead of a frame limit.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 5000ms) {
  auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

bool waitDone(const std::shared_ptr<WebRequest>& request, std::chrono::milliseconds deadline = 5000ms) {
  return waitUntil([&] { return request->isDone(); }, deadline);
}

std::shared_ptr<WebRequest> fetch(const std::string& url) {
  auto request = WebRequest::get(url);
  request->start();
  EXPECT_TRUE(waitDone(request)) << url;
  return request;
}

bool isSuccess(const WebRequest& request) {
  auto r = request.result();
  if (r == WebResult::ConnectionError || r == WebResult::ProtocolError || r == WebResult::DataProcessingError)
    return false;
  return request.responseCode() == 0 || request.responseCode() == 200;
}

class WebRequestHttp : public ::testing::Test {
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
    EXPECT_EQ(isSuccess(*request), c.status == 200) << c.status;
    if (c.result == WebResult::ProtocolError) {
      EXPECT_NE(request->error().find(std::to_string(c.status)), std::string::npos) << request->error();
    } else {
      EXPECT_EQ(request->error(), "");
    }
  }
}

TEST_F(WebRequestHttp, UndecodableBodyIsADataProcessingError) {
  server_.route("GET", "/bad-gzip", ScriptedResponse(200, "this is not gzip").withHeader("Content-Encoding", "gzip"));
  auto request = fetch(server_.url("/bad-gzip"));
  EXPECT_EQ(request->result(), WebResult::DataProcessingError) << request->error();
  EXPECT_FALSE(request->error().empty());
  EXPECT_FALSE(isSuccess(*request));
}

TEST_F(WebRequestHttp, NothingIsReportedBeforeDone) {
  server_.route("GET", "/slow", ScriptedResponse(200, "late").withDelay(300ms));
  auto request = WebRequest::get(server_.url("/slow"));
  EXPECT_FALSE(request->isStarted());
  EXPECT_FALSE(request->isDone());
  request->start();
  EXPECT_TRUE(request->isStarted());
  EXPECT_FALSE(request->isDone());
  EXPECT_EQ(request->result(), WebResult::InProgress);
  EXPECT_EQ(request->responseCode(), 0);
  EXPECT_EQ(request->text(), "");
  ASSERT_TRUE(waitDone(request));
  EXPECT_EQ(request->text(), "late");
}

TEST_F(WebRequestHttp, PutSendsBodyAndHeadersIntact) {
  server_.route("PUT", "/version", ScriptedResponse(200, "{\"VersionId\":\"1.0.2\"}", "application/json"));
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
  EXPECT_FALSE(received[0].hasHeader("Expect"));
}

TEST_F(WebRequestHttp, RedirectsAreFollowedUpToFive) {
  server_.route("GET", "/r0", ScriptedResponse(200, "arrived"));
  for (int i = 1; i <= 6; ++i) server_.redirect("GET", "/r" + std::to_string(i), "/r" + std::to_string(i - 1));

  auto five = fetch(server_.url("/r5"));
  EXPECT_EQ(five->result(), WebResult::Success) << five->error();
  EXPECT_EQ(five->responseCode(), 200);
  EXPECT_EQ(five->text(), "arrived");

  auto six = fetch(server_.url("/r6"));
  EXPECT_FALSE(isSuccess(*six));
  EXPECT_NE(six->result(), WebResult::Success);
}

TEST_F(WebRequestHttp, RedirectToALocalFileIsRefused) {
  TempDir dir;
  testsupport::writeFile(dir / "secret", "local secret");
  server_.redirect("GET", "/sneaky", "file://" + (dir / "secret").string());
  auto request = fetch(server_.url("/sneaky"));
  EXPECT_FALSE(isSuccess(*request));
  EXPECT_EQ(request->text().find("local secret"), std::string::npos);
}

TEST_F(WebRequestHttp, ServerThatNeverAnswersTimesOut) {
  server_.hang("GET", "/never");
  auto request = WebRequest::get(server_.url("/never"));
  request->setTimeout(1);
  auto started = std::chrono::steady_clock::now();
  request->start();
  ASSERT_TRUE(waitDone(request));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 900ms);
  EXPECT_EQ(request->result(), WebResult::ConnectionError);
  EXPECT_NE(request->error().find("timed out"), std::string::npos) << request->error();
}

TEST_F(WebRequestHttp, DroppedConnectionIsAConnectionError) {
  server_.drop("GET", "/drop");
  auto request = fetch(server_.url("/drop"));
  EXPECT_EQ(request->result(), WebResult::ConnectionError);
  EXPECT_FALSE(request->error().empty());
  EXPECT_FALSE(isSuccess(*request));
}

TEST(WebRequestNetwork, ConnectionRefusedIsAConnectionError) {
  std::string url;
  {
    LoopbackHttpServer closed;
    url = closed.url("/gone");
  }
  auto request = fetch(url);
  EXPECT_EQ(request->result(), WebResult::ConnectionError);
  EXPECT_EQ(request->responseCode(), 0);
  EXPECT_FALSE(request->error().empty());
}

TEST_F(WebRequestHttp, StartTwiceOrAfterDisposeIsAnInvalidOperation) {
  server_.route("GET", "/ok", ScriptedResponse(200, "ok"));
  auto request = WebRequest::get(server_.url("/ok"));
  request->start();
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
  EXPECT_THROW(disposed->isDone(), engine::ObjectDisposedError);
  EXPECT_THROW(disposed->result(), engine::ObjectDisposedError);
  EXPECT_THROW(disposed->text(), engine::ObjectDisposedError);
  EXPECT_EQ(disposed->url(), server_.url("/ok"));  // identity stays readable
}

TEST_F(WebRequestHttp, DoneRequestAfterDisposeThrowsObjectDisposed) {
  server_.route("GET", "/ok", ScriptedResponse(200, "ok"));
  auto request = fetch(server_.url("/ok"));
  request->dispose();
  EXPECT_THROW(request->isDone(), engine::ObjectDisposedError);
  EXPECT_THROW(request->data(), engine::ObjectDisposedError);
}

TEST_F(WebRequestHttp, DisposeWhileRunningCancelsAndFreesTheTransfer) {
  server_.hang("GET", "/never");
  auto disposed = WebRequest::get(server_.url("/never"));
  disposed->start();
  auto released = WebRequest::get(server_.url("/never"));
  released->start();
  ASSERT_TRUE(waitUntil([&] { return server_.hangingCount() == 2; }));
  EXPECT_EQ(engine::WebTransport::activeTransfers(), 2u);

  disposed->dispose();
  released.reset();  // dropping the last reference cancels too
  EXPECT_TRUE(waitUntil([] { return engine::WebTransport::activeTransfers() == 0; }));
  EXPECT_THROW(disposed->isDone(), engine::ObjectDisposedError);
}

TEST_F(WebRequestHttp, BadHeadersAreRefused) {
  auto request = WebRequest::get(server_.url("/"));
  EXPECT_THROW(request->setRequestHeader("", "x"), engine::ArgumentError);
  EXPECT_THROW(request->setRequestHeader("Bad Name", "x"), engine::ArgumentError);
  EXPECT_THROW(request->setRequestHeader("X-A", "v\r\nX-Injected: 1"), engine::ArgumentError);
  EXPECT_THROW(request->setTimeout(-1), engine::ArgumentError);
}

TEST_F(WebRequestHttp, AThousandPendingRequestsAllFinish) {
  server_.route("GET", "/item", [](const testsupport::RecordedRequest& r) {
    return ScriptedResponse(200, r.target);
  });
  std::vector<std::shared_ptr<WebRequest>> requests;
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
      60000ms));
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(requests[i]->result(), WebResult::Success) << i << ": " << requests[i]->error();
    ASSERT_EQ(requests[i]->text(), "/item?n=" + std::to_string(i));
  }
}

TEST_F(WebRequestHttp, ShutdownEndsRunningRequestsAndTheNextStartWorks) {
  server_.hang("GET", "/never");
  server_.route("GET", "/ok", ScriptedResponse(200, "ok"));
  auto pending = WebRequest::get(server_.url("/never"));
  pending->start();
  ASSERT_TRUE(waitUntil([&] { return server_.hangingCount() == 1; }));
  WebRequest::shutdownNetwork();
  ASSERT_TRUE(pending->isDone());
  EXPECT_EQ(pending->result(), WebResult::ConnectionError);

  auto after = fetch(server_.url("/ok"));
  EXPECT_EQ(after->text(), "ok");
}

class WebRequestLocal : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 256; ++i) binary_ += static_cast<char>(i);
    testsupport::writeFile(dir_ / "file.bin", binary_);
  }
  TempDir dir_;
  std::string binary_;
};

TEST_F(WebRequestLocal, FileUrlsAndPlainPathsReadWithCodeZero) {
  const std::string path = (dir_ / "file.bin").string();
  for (const std::string& url : {"file://" + path, path, "file://localhost" + path}) {
    auto request = fetch(url);
    EXPECT_EQ(request->result(), WebResult::Success) << url << ": " << request->error();
    EXPECT_EQ(request->responseCode(), 0) << url;
    EXPECT_EQ(request->text(), binary_) << url;
    EXPECT_TRUE(isSuccess(*request));
  }
}

TEST_F(WebRequestLocal, EscapedFileUrlIsDecoded) {
  testsupport::writeFile(dir_ / "with space.txt", "spaced");
  auto request = fetch("file://" + dir_.path().string() + "/with%20space.txt");
  EXPECT_EQ(request->text(), "spaced") << request->error();
}

TEST_F(WebRequestLocal, MissingOrUnreadableFileIsAConnectionErrorNamingThePath) {
  const std::string missing = (dir_ / "missing.txt").string();
  const std::string directory = dir_.path().string();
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
  for (const std::string& url : {std::string(), std::string("ftp://example.invalid/x"), std::string("jar:http://x!/y"),
                                 "jar:file://" + dir_.path().string() + "/no-separator"}) {
    auto request = fetch(url);
    EXPECT_EQ(request->result(), WebResult::ConnectionError) << url;
    EXPECT_FALSE(request->error().empty()) << url;
  }
}

TEST_F(WebRequestLocal, JarReadsFromZipAndDirectoryPackages) {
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
    EXPECT_NE(missing->error().find("assets/missing"), std::string::npos) << missing->error();
    EXPECT_NE(missing->error().find(package.string()), std::string::npos) << missing->error();

    auto escape = fetch(base + "../file.bin");
    EXPECT_EQ(escape->result(), WebResult::ConnectionError) << package;
    EXPECT_TRUE(escape->data().empty());
  }

  auto noArchive = fetch("jar:file://" + (dir_ / "nothing.apk").string() + "!/assets/version");
  EXPECT_EQ(noArchive->result(), WebResult::ConnectionError);
  EXPECT_NE(noArchive->error().find("nothing.apk"), std::string::npos) << noArchive->error();
}

TEST_F(WebRequestLocal, JarReadSeesAnArchiveReplacedOnDisk) {
  auto zip = dir_ / "package.zip";
  testsupport::ZipBuilder().add("v", "one").write(zip);
  EXPECT_EQ(fetch("jar:file://" + zip.string() + "!/v")->text(), "one");
  std::this_thread::sleep_for(10ms);  // a distinct modification time
  testsupport::ZipBuilder().add("v", "two, longer").write(zip);
  EXPECT_EQ(fetch("jar:file://" + zip.string() + "!/v")->text(), "two, longer");
}

TEST_F(WebRequestLocal, DisposeOfAQueuedLocalReadIsQuiet) {
  auto request = WebRequest::get((dir_ / "file.bin").string());
  request->start();
  request->dispose();
  EXPECT_THROW(request->isDone(), engine::ObjectDisposedError);
  // The worker skips or discards it; a following read still works.
  EXPECT_EQ(fetch((dir_ / "file.bin").string())->text(), binary_);
}

}  // namespace

namespace {

TEST(WebRequestTls, UntrustedCertificateIsRefused) {
  testsupport::TempDir dir;
  const auto cert = dir / "cert.pem", key = dir / "key.pem";
  const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                              "-addext subjectAltName=IP:127.0.0.1 -keyout '" + key.string() + "' -out '" +
                              cert.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a certificate here";
  testsupport::LoopbackHttpServer server(cert, key);
  server.route("GET", "/secret", testsupport::ScriptedResponse(200, "secret"));
  auto request = fetch(server.url("/secret"));
  EXPECT_EQ(request->result(), WebResult::ConnectionError);
  EXPECT_NE(request->error().find("certificate"), std::string::npos) << request->error();
  EXPECT_EQ(request->text(), "");
  EXPECT_EQ(server.requestCount(), 0u);  // the handshake failed before any request
}

}  // namespace
