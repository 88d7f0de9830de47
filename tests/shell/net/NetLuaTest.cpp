// The game client as scripts use it: a script configures, connects to a loopback peer,
// sends and receives byte strings and sees the connection come and go.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "LoopbackPeer.h"
#include "engine/lua/LuaEnv.h"
#include "engine/lua/Publish.h"
#include "engine/lua/Registries.h"
#include "shell/net/GameClient.h"
#include "shell/net/lua_net.h"
#include "support/TestEngine.h"

using nettest::Bytes;
using nettest::LoopbackPeer;

namespace {

// Gives each test a fresh engine and script environment with the networking classes published.
// Tests do their work in Lua through run() and wait with until(), which keeps the engine running
// while the sockets work in real time.
class NetLuaTest : public ::testing::Test {
 protected:
  NetLuaTest() {
    engine::lua::Publisher lua(env);
    engine::lua::publishEngine(lua);  // the engine's kinds the room's classes derive from and take
    shell::publishNet(lua);
  }
  std::vector<engine::lua::LuaRef> run(const std::string& code) { return env.doString(code, "t"); }
  // The condition is a Lua expression, evaluated anew on each check, so it can watch globals that
  // the callbacks change.
  bool until(const std::string& condition) {
    return t.runUntilWall([&] { return run("return " + condition).at(0).as<bool>(); }, 10);
  }
  // A script that raises nothing gives a fixed text, so a search for the expected message fails
  // and no exception is needed to tell the cases apart.
  std::string errorOf(const std::string& code) {
    try {
      run(code);
    } catch (const engine::lua::LuaError& e) {
      return e.message();
    }
    return "<no error>";
  }

  // Declared before `env`, so the engine is built first and the script environment is destroyed
  // while the engine still exists.
  testsupport::TestEngine t;
  engine::lua::LuaEnv env;
};

TEST_F(NetLuaTest, AScriptConnectsSendsReceivesAndSeesTheConnectionEnd) {
  LoopbackPeer peer;
  t.frames(1);
  // The kernel picks the port anew for each peer, so the script gets it as a global.
  env.setGlobal("port", peer.port());
  // The connected and message handlers are wrapped in their callback types while the disconnected
  // one is a plain function: both forms have to be accepted. `inside` records the event count
  // before the engine runs again.
  run(R"(
    client = GameClient.Instance
    events, received = {}, {}
    client:SetConfigs('127.0.0.1', port, 4096, 5, 1000, 1000)
    client:SetCallbacks(GameClient.ConnectStateConnected(function() events[#events + 1] = 'connected' end),
                        function() events[#events + 1] = 'disconnected' end,
                        GameClient.ReceiveMessageCallBack(function(messageId, sessionId, retId, retMessage)
                          received[#received + 1] = { messageId, sessionId, retId, retMessage }
                        end))
    client:SendConnect()
    inside = #events  -- handlers never run inside a call
  )");
  ASSERT_TRUE(peer.accept());
  ASSERT_TRUE(until("#events == 1"));
  auto state = run("return inside, events[1], client:IsConnected(), client:IsConnectionValide()");
  EXPECT_EQ(state.at(0).as<int>(), 0);
  EXPECT_EQ(state.at(1).as<std::string>(), "connected");
  EXPECT_TRUE(state.at(2).as<bool>());
  EXPECT_TRUE(state.at(3).as<bool>());

  // Bodies are byte strings, zeros included; a user id above 2^63 is a negative Lua integer.
  run(R"(
    client:Send(1, 2, 3, '\xAA\xBB')
    client:Send(0xFFFF, -1, 0xFFFFFFFF, string.pack('>I2', 0))
    client:SendMessage('\0\0\0\14\0\9' .. string.rep('\0', 12))
  )");
  // The first four bytes give the length of what follows: 2 for the message id, 8 for the user id,
  // 4 for the third argument and 2 for the body make 16 (0x10), so 20 bytes in all. Numbers go out
  // with the high byte first.
  EXPECT_EQ(peer.read(20), (Bytes{0, 0, 0, 0x10, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0xAA, 0xBB}));
  // Here -1 fills all eight bytes of the user id with 0xFF, and the two closing zeros are the
  // body, which must not be cut at a zero byte.
  EXPECT_EQ(peer.read(20), (Bytes{0, 0, 0, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                  0xFF, 0xFF, 0xFF, 0, 0}));
  // SendMessage takes a finished frame, prefix included, and sends it as it is. Lua's '\14' is
  // decimal: 2 bytes of id and 12 zeros follow.
  EXPECT_EQ(peer.read(18), (Bytes{0, 0, 0, 14, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The message id has two bytes on the wire, so 70000 is above its limit of 65535 and has to be
  // refused, not cut short.
  EXPECT_NE(errorOf("client:Send(70000, 0, 0, '')").find("bad argument #1 to 'GameClient:Send'"), std::string::npos);

  // Two server frames in one write reach the handler in order, bodies unchanged.
  peer.write({0, 0, 0, 11, 0, 5, 0, 0, 0, 7, 0, 0, 0, 9, 0xCC, 0, 0, 0, 12, 0, 6, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0xFE});
  // Server frames have a shorter header: id 2, session 4 and return code 4 make 10 bytes. The
  // prefixes 11 and 12 therefore leave bodies of one and two bytes.
  ASSERT_TRUE(until("#received == 2"));
  auto got = run(R"(
    local a, b = received[1], received[2]
    return a[1], a[2], a[3], a[4], b[1], b[4]
  )");
  EXPECT_EQ(got.at(0).as<int>(), 5);
  EXPECT_EQ(got.at(1).as<int>(), 7);
  EXPECT_EQ(got.at(2).as<int>(), 9);
  EXPECT_EQ(got.at(3).as<std::string>(), "\xCC");
  EXPECT_EQ(got.at(4).as<int>(), 6);
  // The length is given because a plain literal would end at its leading zero byte.
  EXPECT_EQ(got.at(5).as<std::string>(), std::string("\0\xFE", 2));

  peer.closeConnection();
  ASSERT_TRUE(until("#events == 2"));
  EXPECT_EQ(run("return events[2], client:IsConnected()").at(0).as<std::string>(), "disconnected");
  EXPECT_FALSE(run("return client:IsConnected()").at(0).as<bool>());
}

TEST_F(NetLuaTest, ScriptsReachTheQueueAndTheReportsOfTheWorker) {
  t.frames(1);
  // DispatchProto takes a frame without the length prefix: id 5, session 7, return code 9, then
  // the body 'hi'. `waiting` is read before the short frame is tried, so it counts only the four
  // calls above it.
  run(R"(
    client = GameClient.Instance
    log = {}
    client:SetCallbacks(nil, function() log[#log + 1] = 'down' end,
                        function(m, s, r, body) log[#log + 1] = m .. ':' .. s .. ':' .. r .. ':' .. body end)
    client:DispatchProto('\0\5\0\0\0\7\0\0\0\9hi')
    client:OnConnect()  -- no connected handler: nothing to call
    client:OnRemove()   -- no worker: only the disconnected report
    client._executeOnMainThread:Enqueue(function() log[#log + 1] = 'queued' end)
    waiting = client._executeOnMainThread.Count
    okShort, shortError = pcall(client.DispatchProto, client, '\0\1\0')
  )");
  auto before = run("return waiting, #log, okShort, shortError, client:IsConnectionValide()");
  // All four calls leave an entry, also OnConnect, which has no handler to call. That is why four
  // wait here but only three lines reach the log later.
  EXPECT_EQ(before.at(0).as<int>(), 4);
  EXPECT_EQ(before.at(1).as<int>(), 0);
  EXPECT_FALSE(before.at(2).as<bool>());
  EXPECT_NE(before.at(3).as<std::string>().find("a frame of 3 bytes is shorter than the 10-byte message header"),
            std::string::npos);
  EXPECT_FALSE(before.at(4).as<bool>());

  t.runUntil([&] { return run("return #log").at(0).as<int>() == 3; }, 10);
  auto after = run("return log[1], log[2], log[3], client._executeOnMainThread.Count");
  EXPECT_EQ(after.at(0).as<std::string>(), "5:7:9:hi");
  EXPECT_EQ(after.at(1).as<std::string>(), "down");
  EXPECT_EQ(after.at(2).as<std::string>(), "queued");
  EXPECT_EQ(after.at(3).as<int>(), 0);
}

TEST_F(NetLuaTest, TheSurfaceHasExactlyTheScriptsNames) {
  std::set<std::string> names;
  for (const auto& type : env.published())
    if (type.path == "GameClient")
      for (const auto& m : type.members) names.insert(m.name);
  // Sets are compared whole, so a missing name fails as well as an extra one; publishing another
  // member means adding it here.
  EXPECT_EQ(names, (std::set<std::string>{"Instance", "ConnectStateConnected", "ConnectStateDisconnected",
                                          "ReceiveMessageCallBack", "SetConfigs", "SetCallbacks", "SendConnect", "Send",
                                          "SendMessage", "IsConnected", "IsConnectionValide", "OnRemove", "OnConnect",
                                          "OnDisConnect", "DispatchProto", "_executeOnMainThread"}));
}

}  // namespace
