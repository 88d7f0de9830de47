// GameClient for scripts: the game server connection, its handler types and its queue of
// actions for the main thread. Message bodies cross as Lua byte strings; scripts build
// them with string.pack, so the byte collectors of the socket side stay unpublished.

#include <cstdint>
#include <vector>

#include "engine/lua/Publish.h"
#include "shell/net/GameClient.h"
#include "shell/net/MainThreadQueue.h"

namespace shell {

namespace {
using Bytes = std::vector<std::uint8_t>;
}  // namespace

// Registers the queue and the game client with the script publisher, so that scripts configure,
// connect, send and receive through one shared object. Members whose parameters can cross as they
// are get bound by pointer. Those that take a span go through small lambdas with an owning byte
// vector, because a span only views storage that something else must keep alive for the call. The
// queue's Run and Write stay unbound: Write returns a Writer that holds the mutex for as long as
// it lives.
void publishGameClient(engine::lua::Publisher& lua) {
  using engine::lua::select;

  // Count and Clear belong on the main thread, since they also read or move the position in the
  // batch being run, which the mutex does not guard. The running entry is already past that
  // position: if the second of five entries asks for Count, it gets 3 plus whatever was added
  // since, and Clear there drops those too. An action enqueued during a run still runs in that
  // same run, because Run loops until nothing waits.
  lua.publish<MainThreadQueue>("MainThreadQueue", "Actions waiting for the main thread; any thread adds, the fixed-rate step runs them.")
      .method("Enqueue", &MainThreadQueue::Enqueue, "Adds an action (a function without arguments) to run at the next fixed-rate step.",
              {"action"})
      .property("Count", &MainThreadQueue::Count, "Actions waiting.")
      .method("Clear", &MainThreadQueue::Clear, "Drops every waiting action.");

  // The two raw byte entries expect different layouts. SendMessage takes a whole frame, length
  // field included, while DispatchProto takes what follows that field: 2 + 4 + 4 header bytes, so
  // exactly 10 bytes is a valid message with an empty body. The queue property returns a
  // reference, so scripts act on the client's own queue and not on a copy.
  lua.publish<GameClient>("GameClient", "The scripts' TCP connection to the game server, a service reached as GameClient.Instance.")
      .base<engine::Component>()  // the engine's object and component members
      .singleton(&GameClient::Instance, "The one game client.")
      // The handler types: scripts pass plain functions; these name the types and check a value is one.
      .staticMethod("ConnectStateConnected", [](GameClient::ConnectStateConnected f) { return f; },
                    "Handler type function(): the connection is up. Returns its function argument.", {"callback"})
      .staticMethod("ConnectStateDisconnected", [](GameClient::ConnectStateDisconnected f) { return f; },
                    "Handler type function(): the connection ended or failed. Returns its function argument.",
                    {"callback"})
      .staticMethod("ReceiveMessageCallBack", [](GameClient::ReceiveMessageCallBack f) { return f; },
                    "Handler type function(messageId, sessionId, retId, retMessage): one server message, the body a byte string. Returns its function argument.",
                    {"callback"})
      .method("SetConfigs", &GameClient::SetConfigs,
              "Stores host, port, connect time-out (s), send and receive time-outs (ms); bufferSize is not used.",
              {"host", "port", "bufferSize", "connectTimeOut", "sendTimeOut", "reciveTimeOut"})
      .method("SetCallbacks", &GameClient::SetCallbacks,
              "Stores the connected, disconnected and message handlers (nil: not called).",
              {"connectStateConnected", "connectStateDisconnected", "receiveMessageCallBack"})
      .method("SendConnect", &GameClient::SendConnect, "Connects unless connected; the connected or disconnected handler reports how it went.")
      .method("Send",
              [](GameClient& c, std::uint16_t messageId, std::uint64_t userId, std::uint32_t sessionId, const Bytes& msgBytes) {
                // The vector converts to a span that is valid until this call returns. With a
                // 3-byte body the frame's length field holds 14 + 3 = 17.
                c.Send(messageId, userId, sessionId, msgBytes);
              },
              "Frames a message (16-bit id, 64-bit user id, 32-bit session id, byte string body) and sends it.",
              {"messageId", "userId", "sessionId", "msgBytes"})
      .method("SendMessage", [](GameClient& c, const Bytes& bytes) { c.SendMessage(bytes); },
              "Sends a byte string that is a finished frame, as it is.", {"bytes"})
      .method("IsConnected", &GameClient::IsConnected, "True when the socket worker has a connection that is up.")
      .method("IsConnectionValide", &GameClient::IsConnectionValide,
              "True when the connection is up and the peer has not closed it; false without a worker.")
      .method("OnRemove", &GameClient::OnRemove,
              "Closes the connection for good; the disconnected handler runs at the next fixed-rate step.")
      .method("OnConnect", &GameClient::OnConnect, "Reports the connection up: the connected handler runs at the next fixed-rate step.")
      .method("OnDisConnect", &GameClient::OnDisConnect,
              "Reports the connection down: the disconnected handler runs at the next fixed-rate step.")
      .method("DispatchProto", [](GameClient& c, const Bytes& frame) { c.DispatchProto(frame); },
              "Hands a received frame (the bytes after the length field) to the message handler at the next fixed-rate step; an error below 10 bytes.",
              {"frame"})
      .property("_executeOnMainThread", [](GameClient& c) -> MainThreadQueue& { return c._executeOnMainThread; },
                "The queue of actions the next fixed-rate step runs.");
}

}  // namespace shell
