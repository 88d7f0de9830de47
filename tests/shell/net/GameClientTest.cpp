// The game client over real loopback connections, against a peer written here.

#include "shell/net/GameClient.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LoopbackPeer.h"
#include "support/TestEngine.h"

using engine::LogType;
using nettest::Bytes;
using nettest::LoopbackPeer;
using shell::GameClient;
using testsupport::TestEngine;

namespace {

// Equality leaves out `fixedTime`, so expected values can carry 0 there; tests that care about the
// step compare the times themselves.
struct Received {
  std::uint32_t messageId, sessionId, returnId;
  Bytes body;
  double fixedTime;
  bool operator==(const Received& o) const {
    return messageId == o.messageId && sessionId == o.sessionId && returnId == o.returnId && body == o.body;
  }
};

// The game client of a fresh engine with handlers that count what the scripts would see.
struct ClientFixture {
  // Members are initialised in declaration order, so the engine exists before Instance() is called
  // for `client`.
  TestEngine t;
  GameClient* client = GameClient::Instance();
  int connected = 0;
  int disconnected = 0;
  std::vector<Received> received;

  explicit ClientFixture(int port) {
    client->SetConfigs("127.0.0.1", port, 4096, 5, 1000, 1000);
    client->SetCallbacks([this] { ++connected; }, [this] { ++disconnected; },
                         [this](std::uint32_t m, std::uint32_t s, std::uint32_t r, std::span<const std::uint8_t> body) {
                           received.push_back({m, s, r, Bytes(body.begin(), body.end()), t->time().fixedTime});
                         });
    t.frames(1);  // the component starts
  }

  // Socket work takes real time, so this waits by the wall clock with a limit of 10, not by a
  // number of steps. The result tells whether the condition was met.
  bool until(const std::function<bool()>& condition) { return t.runUntilWall(condition, 10); }
  // Runs frames until at least `steps` more fixed-rate steps have passed.
  void fixedSteps(int steps) {
    // The 1e-9 absorbs rounding in the summed step times. With a step of 0.02, three steps from
    // 1.00 might add up to just under 1.06, and without the margin one more step would run.
    const double target = t->time().fixedTime + steps * t->time().fixedDeltaTime - 1e-9;
    t.runUntil([&] { return t->time().fixedTime >= target; });
  }
  // Connects to `peer` and waits for the connected handler.
  void connect(LoopbackPeer& peer) {
    // Tests connect more than once with one fixture, so this waits for one report beyond the count
    // so far. A failed ASSERT leaves only this function; the calling test goes on.
    const int before = connected;
    client->SendConnect();
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(until([&] { return connected == before + 1; }));
  }
};

// Puts the 4-byte length before `body`, which must already contain the 10 header bytes. Only the
// lowest length byte is filled in, so bodies may have at most 255 bytes: 11 bytes give 0, 0, 0,
// 11.
Bytes frameOf(const Bytes& body) {
  Bytes out(4 + body.size());
  out[3] = std::uint8_t(body.size());
  std::copy(body.begin(), body.end(), out.begin() + 4);
  return out;
}

}  // namespace

TEST(GameClient, ExchangesFramesByteForByte) {
  LoopbackPeer peer;
  ClientFixture f(peer.port());
  f.connect(peer);
  EXPECT_TRUE(f.client->IsConnected());
  EXPECT_EQ(f.t.countLogged("======connected success========", LogType::Info), 1);

  const Bytes payload{0xAA, 0xBB};
  f.client->Send(1, 2, 3, payload);
  // 20 bytes are the 4 of the length field and the 16 it counts.
  EXPECT_EQ(peer.read(20), (Bytes{0x00, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
                                  0x00, 0x00, 0x00, 0x03, 0xAA, 0xBB}));
  EXPECT_EQ(payload, (Bytes{0xAA, 0xBB}));
  EXPECT_TRUE(f.t.logged("127.0.0.1on send message 1 userId 2 sessionId 3"));
  EXPECT_TRUE(f.t.logged("WriteBytes with uint 16 len20"));

  // The incoming example and a second frame in one write: one fixed-rate step, in order.
  Bytes both = frameOf({0x00, 0x05, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x09, 0xCC});
  const Bytes second = frameOf({0x00, 0x06, 0, 0, 0, 1, 0, 0, 0, 2});
  both.insert(both.end(), second.begin(), second.end());
  peer.write(both);
  ASSERT_TRUE(f.until([&] { return f.received.size() >= 2; }));
  // Stops here on a wrong count, as the lines below index both elements.
  ASSERT_EQ(f.received.size(), 2u);
  EXPECT_EQ(f.received[0], (Received{5, 7, 9, {0xCC}, 0}));
  EXPECT_EQ(f.received[1], (Received{6, 1, 2, {}, 0}));
  // Equal stamps show that both handlers ran in the same fixed step.
  EXPECT_EQ(f.received[0].fixedTime, f.received[1].fixedTime);

  // Many sends in a row arrive whole and in order.
  Bytes expected;
  // Bodies of 0 to 96 bytes give frames of 18 to 114 bytes. The peer reads them as one run of
  // 19404 bytes, so a lost, torn or swapped frame breaks the comparison.
  for (int i = 0; i < 300; ++i) {
    const Bytes body(std::size_t(i % 97), std::uint8_t(i));
    f.client->Send(std::uint16_t(i), 0, std::uint32_t(i), body);
    const Bytes frame = GameClient::BuildFrame(std::uint16_t(i), 0, std::uint32_t(i), body);
    expected.insert(expected.end(), frame.begin(), frame.end());
  }
  EXPECT_EQ(peer.read(expected.size()), expected);

  // Already connected: no second connection, no second report.
  f.client->SendConnect();
  // Waits 100 ms for a connection that must not come. The steps after it give a stray report,
  // which would run at a fixed step, the time to show.
  EXPECT_FALSE(peer.pendingConnection(std::chrono::milliseconds(100)));
  f.fixedSteps(3);
  EXPECT_EQ(f.connected, 1);
  EXPECT_EQ(f.disconnected, 0);
}

// Sends go out at once from the caller's thread while the socket takes them; once it is full
// the rest waits for the I/O thread, and later sends queue behind it: nothing overtakes.
TEST(GameClient, SendsBeyondWhatTheSocketTakesAtOnceArriveWholeAndInOrder) {
  LoopbackPeer peer;
  ClientFixture f(peer.port());
  f.connect(peer);
  Bytes expected;
  for (int i = 0; i < 96; ++i) {  // 6 MiB: far more than the socket buffers hold
    const Bytes body(std::size_t(65536 + i), std::uint8_t(i * 7));
    f.client->Send(std::uint16_t(i), 1, std::uint32_t(i), body);
    const Bytes frame = GameClient::BuildFrame(std::uint16_t(i), 1, std::uint32_t(i), body);
    expected.insert(expected.end(), frame.begin(), frame.end());
    if (i == 48) {  // the peer takes some, the queue drains a little, sends go on meanwhile
      const Bytes first = peer.read(expected.size() / 4);
      ASSERT_TRUE(std::equal(first.begin(), first.end(), expected.begin()));
      expected.erase(expected.begin(), expected.begin() + std::ptrdiff_t(first.size()));
    }
  }
  EXPECT_EQ(peer.read(expected.size()), expected);
  EXPECT_EQ(f.disconnected, 0);
}

TEST(GameClient, APeerThatClosesIsReportedOnceAndTheWorkerConnectsAgain) {
  LoopbackPeer peer;
  ClientFixture f(peer.port());
  EXPECT_FALSE(f.client->IsConnectionValide());  // no worker yet
  // Sending without a connection does not throw; it logs one error line. Log counts add up over
  // the test, so the same check further down expects 2.
  f.client->Send(1, 0, 0, {});
  EXPECT_EQ(f.t.countLogged("client.connected----->>false", LogType::Error), 1);

  f.connect(peer);
  EXPECT_TRUE(f.client->IsConnectionValide());  // idle and healthy
  // Kept only to compare addresses later, to show that the reconnect reuses this worker.
  const shell::SocketClient* worker = f.client->_socketClient.get();

  peer.closeConnection();
  ASSERT_TRUE(f.until([&] { return f.disconnected == 1; }));
  // Extra steps after the first report, so that a second one queued late would be counted.
  f.fixedSteps(5);
  EXPECT_EQ(f.disconnected, 1);
  EXPECT_EQ(f.t.countLogged("OnDisconnected in socket client : bytesRead < 1", LogType::Info), 1);
  EXPECT_EQ(f.t.countLogged("======disconnected ========", LogType::Info), 1);
  EXPECT_FALSE(f.client->IsConnectionValide());
  EXPECT_FALSE(f.client->IsConnected());

  f.client->_socketClient->PrintBytes();  // the read buffer, cleared after the last read
  // Each byte prints as two hex digits, so a cleared buffer of MAX_READ bytes prints as twice that
  // many zeros.
  EXPECT_EQ(f.t.countLogged(std::string(2 * shell::SocketClient::MAX_READ, '0'), LogType::Error), 1);

  f.client->Send(1, 0, 0, Bytes{0x01});  // dropped with the error line, nothing reported
  EXPECT_EQ(f.t.countLogged("client.connected----->>false", LogType::Error), 2);

  f.connect(peer);  // the same worker, a fresh connection
  EXPECT_EQ(f.client->_socketClient.get(), worker);
  f.client->Send(9, 0, 0, Bytes{0x42});
  // The frame is 4 + 14 + 1 = 19 bytes, and the last one is the payload.
  EXPECT_EQ(peer.read(19).back(), 0x42);
  EXPECT_EQ(f.disconnected, 1);
}

TEST(GameClient, OnRemoveWhileConnectedReportsOnceAtTheNextFixedStep) {
  LoopbackPeer peer;
  ClientFixture f(peer.port());
  f.connect(peer);

  f.client->OnRemove();
  // The worker is gone as soon as OnRemove returns, but the handler waits for the next fixed step.
  // Code that calls OnRemove is thus not re-entered by its own disconnect handler.
  EXPECT_EQ(f.disconnected, 0);  // not inside the call
  EXPECT_TRUE(f.t.logged("on remove from game client ~~~~~~~~~~~~~~"));
  EXPECT_EQ(f.client->_socketClient, nullptr);
  EXPECT_FALSE(f.client->IsConnectionValide());
  EXPECT_TRUE(peer.sawEnd());
  f.fixedSteps(1);
  EXPECT_EQ(f.disconnected, 1);
  f.fixedSteps(5);
  EXPECT_EQ(f.disconnected, 1);
  // A removal by the client's own side must not also log the line that the worker writes when a
  // connection ends under it.
  EXPECT_EQ(f.t.countLogged("OnDisconnected in socket client", LogType::Info), 0);

  f.connect(peer);  // a new worker
  // The pointer was null after OnRemove, so a non-null one here is a newly made worker.
  EXPECT_NE(f.client->_socketClient, nullptr);
}

TEST(GameClient, AConnectWithoutAnswerTimesOut) {
  LoopbackPeer peer(0);
  // The port has to stop answering before the client tries it; otherwise the connect would succeed
  // and no timeout could be seen.
  ASSERT_TRUE(peer.fill()) << "the loopback port never stopped answering";
  ClientFixture f(peer.port());
  // Set before SendConnect so that this attempt uses it; 200 ms keeps the test short.
  f.client->connectTimeOutOverride = std::chrono::milliseconds(200);
  f.client->SendConnect();
  ASSERT_TRUE(f.until([&] { return f.disconnected == 1; }));
  f.fixedSteps(3);
  // A connect that fails is reported through the disconnected handler, though the connected
  // handler never ran.
  EXPECT_EQ(f.disconnected, 1);
  EXPECT_EQ(f.connected, 0);
  EXPECT_EQ(f.t.countLogged("connect time out !", LogType::Warning), 1);
  EXPECT_FALSE(f.client->IsConnected());
}

TEST(GameClient, ARefusedConnectIsReportedOnce) {
  // The port is closed, so the attempt is turned down rather than left waiting. It ends in the
  // same single report as a timeout, with a different warning.
  ClientFixture f(nettest::closedPort());
  f.client->SendConnect();
  ASSERT_TRUE(f.until([&] { return f.disconnected == 1; }));
  f.fixedSteps(3);
  EXPECT_EQ(f.disconnected, 1);
  EXPECT_EQ(f.connected, 0);
  EXPECT_EQ(f.t.countLogged("refused", LogType::Warning), 1);
}

TEST(GameClient, BadFramesEndTheConnectionWithOneLineAndOneReport) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string line;
  };
  // An 11-byte frame with message id 4, put before and after the bad bytes. The first must still
  // be delivered and the second must not, hence exactly one received message.
  const Bytes good = frameOf({0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0xEE});
  const std::vector<Case> cases{
      {"a frame shorter than the header", {0, 0, 0, 3, 1, 2, 3},
       "OnDisconnected in socket client : a frame of 3 bytes is shorter than the 10-byte message header"},
      {"a length above the bound", {0xFF, 0xFF, 0xFF, 0xF0, 1, 2, 3, 4},
       "OnDisconnected in socket client : a frame length of 4294967280 bytes is above the limit of 16777216 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new peer and engine for each case, since the bad frame ends the connection and both log
    // lines and reports are counted from zero.
    LoopbackPeer peer;
    ClientFixture f(peer.port());
    f.connect(peer);
    Bytes stream = good;
    stream.insert(stream.end(), c.bytes.begin(), c.bytes.end());
    stream.insert(stream.end(), good.begin(), good.end());  // never reached
    peer.write(stream);
    ASSERT_TRUE(f.until([&] { return f.disconnected == 1; }));
    f.fixedSteps(3);
    EXPECT_EQ(f.disconnected, 1);
    EXPECT_EQ(f.received.size(), 1u);
    EXPECT_EQ(f.t.countLogged(c.line, LogType::Info), 1);
    // The check above wants the exact reason once; this one matches on the shared start of the
    // line, so a second line with another reason would fail.
    EXPECT_EQ(f.t.countLogged("OnDisconnected in socket client", LogType::Info), 1);
    EXPECT_TRUE(peer.sawEnd());
  }
}

TEST(GameClient, AReadErrorEndsTheConnectionWithOneLineAndOneReport) {
  LoopbackPeer peer;
  ClientFixture f(peer.port());
  f.connect(peer);
  peer.resetConnection();  // the client's outstanding read fails, not with the end of the stream
  ASSERT_TRUE(f.until([&] { return f.disconnected == 1; }));
  f.fixedSteps(3);
  EXPECT_EQ(f.disconnected, 1);
  EXPECT_EQ(f.t.countLogged("OnDisconnected in socket client : Connection reset by peer", LogType::Info), 1);
  EXPECT_EQ(f.t.countLogged("OnDisconnected in socket client", LogType::Info), 1);
  EXPECT_FALSE(f.client->IsConnected());
  EXPECT_FALSE(f.client->IsConnectionValide());
  f.connect(peer);  // and the worker connects again
  EXPECT_TRUE(f.client->IsConnectionValide());
}

TEST(GameClient, AWriteErrorEndsTheConnectionWhileThePeerIsStillOpen) {
  LoopbackPeer peer;
  ClientFixture f(peer.port());
  f.connect(peer);
  // The client's own socket can no longer send; the peer keeps its end open and sends nothing,
  // so no read of the client ever sees an end.
  const int fd = peer.clientSocket();
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::shutdown(fd, SHUT_WR), 0);
  EXPECT_TRUE(f.client->IsConnectionValide());

  f.client->Send(1, 0, 0, Bytes{0x01});
  ASSERT_TRUE(f.until([&] { return f.disconnected == 1; }));
  f.fixedSteps(3);
  EXPECT_EQ(f.disconnected, 1);
  EXPECT_EQ(f.t.countLogged("OnWrite--->>>Broken pipe", LogType::Error), 1);
  EXPECT_EQ(f.t.countLogged("OnDisconnected in socket client : Broken pipe", LogType::Info), 1);
  EXPECT_FALSE(f.client->IsConnected());
  EXPECT_FALSE(f.client->IsConnectionValide());
  f.client->Send(2, 0, 0, Bytes{0x02});  // dropped as without a connection, not written after a lost frame
  EXPECT_EQ(f.t.countLogged("client.connected----->>false", LogType::Error), 1);
}

TEST(GameClient, AConfiguredBoundAppliesToTheNextConnection) {
  LoopbackPeer peer;
  ClientFixture f(peer.port());
  // Set before connecting, as the bound is taken up by the next connection. It counts the 10
  // header bytes and the body but not the length field, so a 2-byte body just fits.
  f.client->maxFrameLength = 12;
  f.connect(peer);
  peer.write(frameOf({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));     // 12 bytes: accepted
  peer.write(frameOf({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}));  // 13 bytes: ends the connection
  ASSERT_TRUE(f.until([&] { return f.disconnected == 1; }));
  EXPECT_EQ(f.received.size(), 1u);
  EXPECT_TRUE(f.t.logged("above the limit of 12 bytes"));
}

TEST(GameClient, QueuedActionsRunAtTheFixedStepInOrder) {
  // No connection is needed: frames are handed straight to DispatchProto, without their length
  // field, and actions go directly into the queue.
  ClientFixture f(nettest::closedPort());
  std::vector<int> order;
  // The frames a socket thread would report, and an action queued while the step runs.
  f.client->DispatchProto(Bytes{0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  // The action queues another one while the queue is being worked off. Both must have run when
  // fixedSteps(1) returns, so the order is 2, then 3.
  f.client->_executeOnMainThread.Enqueue([&] {
    order.push_back(2);
    f.client->_executeOnMainThread.Enqueue([&] { order.push_back(3); });
  });
  f.client->_executeOnMainThread.Enqueue(nullptr);  // an absent action is skipped
  // Three bytes cannot hold the 10-byte header. The error is thrown to the caller at once, so this
  // frame never reaches the queue, while the good frame before it still waits for the step.
  EXPECT_THROW(f.client->DispatchProto(Bytes{0, 1, 0}), shell::FrameError);
  EXPECT_TRUE(f.received.empty());
  f.fixedSteps(1);
  ASSERT_EQ(f.received.size(), 1u);
  EXPECT_EQ(order, (std::vector<int>{2, 3}));
  EXPECT_EQ(f.client->_executeOnMainThread.Count(), 0u);

  // Handlers never set: the queued calls find nothing to call.
  f.client->SetCallbacks(nullptr, nullptr, nullptr);
  f.client->OnConnect();
  f.client->DispatchProto(Bytes{0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  f.fixedSteps(1);
  // Still the one message from before: with the handlers cleared, the second frame is dropped
  // without an error.
  EXPECT_EQ(f.received.size(), 1u);
}
