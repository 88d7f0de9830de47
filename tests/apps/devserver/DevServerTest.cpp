// The development game server: its script format, its echo and pushes as the game client
// sees them, and the program's start and stop.

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "devserver/GameScript.h"
#include "devserver/GameService.h"
#include "engine/core/RunRecord.h"
#include "shell/net/GameClient.h"
#include "support/Paths.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

using devserver::GameService;
using devserver::ScriptedFrame;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The service on its own I/O thread, printing into a list.
class RunningService {
 public:
  // Starting on port 0 lets the system pick a free port, so test runs don't collide. The start
  // comes before the I/O thread exists, so a test can read port() from its own thread as soon as
  // the object is built.
  explicit RunningService(std::vector<ScriptedFrame> script = {})
      : service_(io_, std::move(script), [this](const std::string& line) {
          // Once the thread runs, the service prints from it while the test thread may be in
          // lines(), so both sides take the lock.
          std::lock_guard lock(mutex_);
          lines_.push_back(line);
        }) {
    service_.start(0);
    thread_ = std::thread([this] { io_.run(); });
  }
  // The stop is posted so that it runs on the I/O thread, in turn with the service's own handlers.
  // Dropping the work guard there lets run() return once the remaining handlers are done; without
  // that, join() would wait forever. The join has to finish before the members the thread uses are
  // destroyed.
  ~RunningService() {
    asio::post(io_, [this] {
      service_.stop();
      work_.reset();
    });
    thread_.join();
  }
  int port() const { return service_.port(); }
  // Hands out a copy, so a test can index the lines without the lock while the service goes on
  // printing.
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  // The order of these members matters: work_ and service_ are built from io_, and the print
  // callback of service_ uses mutex_ and lines_. Members are destroyed in reverse, so service_
  // goes before everything it refers to.
  asio::io_context io_;
  // Keeps run() from returning while no handler is pending. It sits in an optional so that the
  // destructor can let go of it early.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_{io_.get_executor()};
  std::mutex mutex_;  // guards lines_
  std::vector<std::string> lines_;
  GameService service_;
  std::thread thread_;
};

// One message as the client's callback delivers it. The defaulted comparison lets a test check the
// three ids and the body in one expectation.
struct Message {
  std::uint32_t messageId, sessionId, returnId;
  Bytes body;
  bool operator==(const Message&) const = default;
};

}  // namespace

TEST(GameScript, ReadsEntriesAndNamesTheFirstBadOne) {
  auto frames = devserver::parseGameScript(R"([
      {"afterMs": 250, "messageId": 65535, "sessionId": 4294967295, "returnId": 9, "body": "CC dd"},
      {"messageId": 1},
      {"afterMs": 5, "raw": "00000003 010203"}])");
  ASSERT_TRUE(frames) << frames.error();
  ASSERT_EQ(frames->size(), 3u);
  EXPECT_EQ((*frames)[0].after, std::chrono::milliseconds(250));
  // The first four bytes are the big-endian length of what follows: 2 for the message id, 4 for
  // the session, 4 for the return id and 2 for the body make 12. Both ids are at their upper
  // limits, and the body text mixes upper and lower case and holds a space.
  EXPECT_EQ((*frames)[0].wireBytes(), (Bytes{0, 0, 0, 12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 9, 0xCC, 0xDD}));
  // Keys left out count as zero and an empty body, which leaves the ids alone: 2 + 4 + 4 = 10
  // bytes after the length.
  EXPECT_EQ((*frames)[1].wireBytes(), (Bytes{0, 0, 0, 10, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Raw bytes go out as written. The leading 00000003 is part of the entry's own text, not a
  // length added by wireBytes().
  EXPECT_EQ((*frames)[2].wireBytes(), (Bytes{0, 0, 0, 3, 1, 2, 3}));

  // Each expected text is only a part of the message, so some stop early. Entries are counted from
  // 1: the bare 3 in second place is "entry 2". 65536 and 4294967296 are each one above the
  // largest value allowed.
  const std::vector<std::pair<const char*, const char*>> bad{
      {R"({"messageId": 1})", "not a JSON list"},
      {R"([{"messageId": 1}, 3])", "entry 2: not a JSON object"},
      {R"([{"messageId": 65536}])", "entry 1: \"messageId\" must be an integer from 0 to 65535"},
      {R"([{"messageId": 1.5}])", "entry 1: \"messageId\" must be an integer"},
      {R"([{"messageId": 1, "afterMs": -1}])", "entry 1: \"afterMs\" must be an integer from 0"},
      {R"([{"messageId": 1, "sessionId": 4294967296}])", "\"sessionId\" must be an integer from 0 to 4294967295"},
      {R"([{"messageId": 1, "body": "abc"}])", "entry 1: \"body\" must be a string of hexadecimal byte pairs"},
      {R"([{"messageId": 1, "body": "zz"}])", "\"body\" must be a string of hexadecimal byte pairs"},
      {R"([{"body": "00"}])", "entry 1: \"messageId\" is missing"},
      {R"([{"raw": "00", "messageId": 1}])", "entry 1: \"raw\" stands alone"},
      {R"([{"messageId": 1, "after": 5}])", "entry 1: unknown key \"after\""},
      {R"([{"messageId": 1})", "not valid JSON"},
  };
  for (const auto& [text, expected] : bad) {
    SCOPED_TRACE(text);
    auto refused = devserver::parseGameScript(text);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error().find(expected), std::string::npos) << refused.error();
  }
}

TEST(GameService, EchoesAndPushesItsScriptToTheGameClient) {
  // The fields are the delay, the message, session and return ids, the body and the raw flag. The
  // second frame has an empty body and a later delay, which fixes the order the test expects.
  std::vector<ScriptedFrame> script(2);
  script[0] = {std::chrono::milliseconds(0), 5, 7, 9, {0xCC}, false};
  script[1] = {std::chrono::milliseconds(30), 6, 0, 0, {}, false};
  RunningService server(std::move(script));

  testsupport::TestEngine t;
  auto record = std::make_shared<engine::RunRecord>();  // what a host's summary reads
  // The record has to be in place before the client connects, because the connection itself is one
  // of the things counted below.
  t->setService(record);
  auto* client = shell::GameClient::Instance();
  client->SetConfigs("127.0.0.1", server.port(), 0, 5, 0, 0);
  int connected = 0, disconnected = 0;
  std::vector<Message> received;
  // The span doesn't own its bytes, so the body is copied into the message before the callback
  // returns.
  client->SetCallbacks([&] { ++connected; }, [&] { ++disconnected; },
                       [&](std::uint32_t m, std::uint32_t s, std::uint32_t r, std::span<const std::uint8_t> body) {
                         received.push_back({m, s, r, Bytes(body.begin(), body.end())});
                       });
  client->SendConnect();
  // Both frames arrive although the client has sent no message yet: the script starts with the
  // connection.
  ASSERT_TRUE(t.runUntilWall([&] { return connected == 1 && received.size() == 2; }));
  EXPECT_EQ(received[0], (Message{5, 7, 9, {0xCC}}));
  EXPECT_EQ(received[1], (Message{6, 0, 0, {}}));

  client->Send(1, 2, 3, Bytes{0xAA, 0xBB});
  ASSERT_TRUE(t.runUntilWall([&] { return received.size() == 3; }));
  // The echo keeps the message id, the session and the body, and its return id is 0. The 2 passed
  // to Send is the user id, which shows up only in the server's log line.
  EXPECT_EQ(received[2], (Message{1, 3, 0, {0xAA, 0xBB}}));

  client->OnRemove();
  // The server prints on its own thread, so its closing line and the client's disconnect can come
  // in either order. Waiting for both keeps the checks below from running early.
  ASSERT_TRUE(t.runUntilWall([&] { return server.lines().size() >= 7 && disconnected == 1; }));
  EXPECT_EQ(record->count("game connections"), 1u);
  EXPECT_EQ(record->count("game messages sent"), 1u);
  // Two scripted frames and one echo make three.
  EXPECT_EQ(record->count("game messages received"), 3u);
  const auto* session = record->stage("game session");
  ASSERT_TRUE(session);
  EXPECT_TRUE(session->ended);
  EXPECT_EQ(session->note, "closed");
  const auto lines = server.lines();
  EXPECT_EQ(lines[0], "game: listening on 127.0.0.1:" + std::to_string(server.port()));
  // rfind with position 0 matches only at the start of the line. The rest is the client's port,
  // which differs from run to run.
  EXPECT_EQ(lines[1].rfind("game: #1 connected from 127.0.0.1:", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "game: #1 > message 5 session 7 return 9, 1 bytes cc (script 1/2)");
  EXPECT_EQ(lines[3], "game: #1 > message 6 session 0 return 0, 0 bytes (script 2/2)");
  EXPECT_EQ(lines[4], "game: #1 < message 1 user 2 session 3, 2 bytes aabb");
  EXPECT_EQ(lines[5], "game: #1 > message 1 session 3 return 0, 2 bytes aabb (echo)");
  EXPECT_EQ(lines[6], "game: #1 closed by the client");
}

TEST(GameService, EndsAConnectionThatSendsAFrameShorterThanTheHeader) {
  RunningService server;
  testsupport::TestEngine t;
  auto* client = shell::GameClient::Instance();
  client->SetConfigs("127.0.0.1", server.port(), 0, 5, 0, 0);
  int connected = 0, disconnected = 0;
  client->SetCallbacks([&] { ++connected; }, [&] { ++disconnected; }, nullptr);
  client->SendConnect();
  ASSERT_TRUE(t.runUntilWall([&] { return connected == 1; }));
  // SendMessage takes a whole frame with its length in front: here a length of 2 and two bytes,
  // far less than the 14-byte header the server expects.
  client->SendMessage(Bytes{0, 0, 0, 2, 1, 2});
  ASSERT_TRUE(t.runUntilWall([&] { return disconnected == 1; }));
  EXPECT_EQ(server.lines().back(), "game: #1 a frame of 2 bytes is shorter than the 14-byte client header; closing");
}

TEST(DevServerProgram, StartsOnAFreePortAndStopsOnInterrupt) {
  testsupport::TempDir dir("devserver");
  const auto program = testsupport::builtProgram("apps/devserver/shell-devserver").string();
  // The output goes to a file because the shell loop below searches it for the listening line
  // while the program is still running.
  const std::string out = (dir.path() / "out.txt").string();
  // Wait for the listening line (at most about 10 s), then interrupt.
  auto run = testsupport::runShell(testsupport::shellQuoted(program) + " --game-port 0 > " +
                                   testsupport::shellQuoted(out) + " 2>&1 & pid=$!; i=0; until grep -q listening " +
                                   testsupport::shellQuoted(out) +
                                   " || [ $i -ge 200 ]; do sleep 0.05; i=$((i+1)); done; kill -INT $pid; wait $pid");
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The shell's status comes from "wait $pid", so this is the program's own exit status: an
  // interrupt has to count as a normal end.
  EXPECT_EQ(run.status, 0) << text;
  EXPECT_NE(text.find("game: listening on 127.0.0.1:"), std::string::npos) << text;
  EXPECT_NE(text.find("devserver: stopped"), std::string::npos) << text;

  // The temporary stream is destroyed at the end of the statement, which closes the file before
  // the program opens it.
  std::ofstream(dir.path() / "bad.json") << R"([{"messageId": 1, "body": "x"}])";
  auto bad = testsupport::runProcess(program, {"--game-port", "0", "--game-script", (dir.path() / "bad.json").string()});
  // Status 2 marks a start that was refused, here for a script entry and below for a command line
  // that names nothing to serve.
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.output.find("entry 1: \"body\" must be a string of hexadecimal byte pairs"), std::string::npos)
      << bad.output;
  auto none = testsupport::runProcess(program, {});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.output.find("nothing to serve"), std::string::npos);
}
