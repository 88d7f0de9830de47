/*
 * Sends real requests through the HttpProxy singleton to a loopback server and checks what reaches
 * the callback. A request only starts the work; the answer arrives while the test engine runs
 * frames, so each test waits on a counter in Answer before it looks at the result. Success hands
 * over the body, and failure hands over an error text, whether it comes from the status, a timeout
 * or a refused address.
 */
#include "shell/download/HttpProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "shell/core/CoroutineReplacer.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEngine.h"

namespace {

using shell::HttpProxy;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedResponse;
using testsupport::TestEngine;

// The callback keeps a pointer to this object, so an Answer must stay in place until its request
// has been answered. Counting the calls, and not just noting one, lets a test detect a second
// answer.
struct Answer {
  int calls = 0;
  bool success = false;
  std::string text;
  HttpProxy::HttpCallBack callback() {
    return [this](bool ok, const std::string& t) {
      ++calls;
      success = ok;
      text = t;
    };
  }
};

class HttpProxyTest : public ::testing::Test {
 protected:
  TestEngine t;
  LoopbackHttpServer server;
};

TEST_F(HttpProxyTest, AnswersTrueWithTheBodyOrFalseWithTheErrorText) {
  server.route("GET", "/empty", ScriptedResponse(200, ""));
  server.route("GET", "/missing", ScriptedResponse(404, "the error page"));
  server.route("GET", "/moved", ScriptedResponse(201, "created"));
  struct Case {
    const char* path;
    bool success;
    std::string text;
  } cases[] = {
      {"/empty", true, ""},
      {"/missing", false, "HTTP/1.1 404 Not Found"},  // the error, not the body
      {"/moved", true, "created"},                    // any status below 400 succeeds
  };
  for (const auto& c : cases) {
    Answer answer;
    HttpProxy::Instance()->Request(server.url(c.path), answer.callback());
    ASSERT_TRUE(t.runUntilWall([&] { return answer.calls > 0; })) << c.path;
    // The frames after the first answer give a wrong second call the chance to show up in the
    // count.
    t.frames(2);
    EXPECT_EQ(answer.calls, 1) << c.path;
    EXPECT_EQ(answer.success, c.success) << c.path;
    EXPECT_EQ(answer.text, c.text) << c.path;
  }
}

TEST_F(HttpProxyTest, AServerThatDoesNotAnswerTimesOut) {
  server.hang("GET", "/silent");
  auto* proxy = HttpProxy::Instance();
  EXPECT_EQ(proxy->timeoutVlaue, 5);
  // Lowered from the default of 5 so that the timeout comes early; the 20 seconds below only limit
  // the wait.
  proxy->timeoutVlaue = 1;
  Answer answer;
  proxy->Request(server.url("/silent"), answer.callback());
  ASSERT_TRUE(t.runUntilWall([&] { return answer.calls > 0; }, 20));
  EXPECT_FALSE(answer.success);
  EXPECT_NE(answer.text.find("timed out"), std::string::npos) << answer.text;
}

TEST_F(HttpProxyTest, PutSendsJsonAndACallWithoutCallbackIsStillMade) {
  server.route("PUT", "/event", ScriptedResponse(200, "ok"));
  Answer answer;
  HttpProxy::Instance()->Put(server.url("/event"), R"({"a":1})", answer.callback());
  HttpProxy::Instance()->Put(server.url("/event"), R"({"b":2})", nullptr);
  // The second call has no callback, so only the server's request count can show that it was made.
  ASSERT_TRUE(t.runUntilWall([&] { return answer.calls > 0 && server.requestCount() == 2; }));
  // Both requests must also have left the loading list, the one without a callback included,
  // before the results are read.
  ASSERT_TRUE(t.runUntilWall([&] { return shell::CoroutineReplacer::Instance()->LoadingList.empty(); }));
  EXPECT_TRUE(answer.success);
  EXPECT_EQ(answer.text, "ok");
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& r : requests) EXPECT_EQ(r.header("Content-Type"), "application/json");
  std::vector<std::string> bodies{requests[0].body, requests[1].body};
  std::sort(bodies.begin(), bodies.end());  // two connections: either may arrive first
  EXPECT_EQ(bodies, (std::vector<std::string>{R"({"a":1})", R"({"b":2})"}));
}

TEST_F(HttpProxyTest, AnAddressThatIsNotHttpIsRefusedInALaterFrame) {
  testsupport::writeFile(t.root() / "secret.txt", "local");
  for (std::string url : {(t.root() / "secret.txt").string(), "file://" + (t.root() / "secret.txt").string(), std::string()}) {
    Answer answer;
    HttpProxy::Instance()->Request(url, answer.callback());
    // The refusal must not call back from inside Request: the caller gets its answer one frame
    // later, in the same way as for a real request.
    EXPECT_EQ(answer.calls, 0);
    t.frames(1);
    EXPECT_EQ(answer.calls, 1) << url;
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.text, "not an http or https address: " + url);
  }
}

}  // namespace
