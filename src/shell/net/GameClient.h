#pragma once
// The scripts' connection to the game server, a service component. Scripts configure the
// address and time-outs and three handlers, connect, send messages framed with a message
// id, user id and session id, and get every received message and every change of the
// connection state as handler calls on the main thread: the socket worker's threads queue
// actions and messages in `_executeOnMainThread`, and each fixed-rate step runs all of them in
// order. A read's messages go in under one lock, their bodies into the queue's reused buffers.
//
// Outgoing frame (big-endian): length L = 14 + payload, message id (2), user id (8),
// session id (4), payload. Incoming frame, after the length field: message id (2), session
// id (4), return id (4), body. See docs/game-connection.md.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/TypeName.h"
#include "shell/core/Singleton.h"
#include "shell/net/MainThreadQueue.h"
#include "shell/net/SocketClient.h"

namespace shell {

class GameClient : public Singleton<GameClient>, public SocketClientListener {
  ENGINE_TYPE_NAME("GameClient")

 public:
  using Bytes = std::vector<std::uint8_t>;
  using ConnectStateConnected = std::function<void()>;
  using ConnectStateDisconnected = std::function<void()>;
  // The body is valid during the call (scripts get it as a string of their own).
  using ReceiveMessageCallBack = std::function<void(std::uint32_t messageId, std::uint32_t sessionId,
                                                    std::uint32_t redId, std::span<const std::uint8_t> retMessage)>;

  // Bytes of the outgoing header after the length field, and of the incoming one.
  static constexpr std::size_t SEND_HEADER = 14;
  static constexpr std::size_t RECEIVE_HEADER = 10;

  GameClient() = default;
  ~GameClient() override;

  std::string _host;
  int _port = 0;
  int _connectTimeOut = 0;  // seconds
  int _sendTimeOut = 0;     // milliseconds
  int _reciveTimeOut = 0;   // milliseconds
  ReceiveMessageCallBack _receiveMessageCallBack;
  ConnectStateConnected _connectStateConnected;
  ConnectStateDisconnected _connectStateDisconnected;
  std::unique_ptr<SocketClient> _socketClient;
  MainThreadQueue::Action _curAction;  // the queued action that ran last (messages run without one)
  MainThreadQueue _executeOnMainThread;

  // Not for scripts: an exact connect wait that replaces `_connectTimeOut` (tests, tools),
  // and the longest incoming frame a connection accepts before it is ended.
  std::optional<std::chrono::milliseconds> connectTimeOutOverride;
  std::uint32_t maxFrameLength = FrameCutter::DEFAULT_MAX_FRAME_LENGTH;

  // `bufferSize` is accepted and not used.
  void SetConfigs(const std::string& host, int port, int bufferSize, int connectTimeOut, int sendTimeOut,
                  int reciveTimeOut);
  void SetCallbacks(ConnectStateConnected connectStateConnected, ConnectStateDisconnected connectStateDisconnected,
                    ReceiveMessageCallBack receiveMessageCallBack);
  // Connects unless connected; reuses the socket worker when there is one.
  void SendConnect();
  void Send(std::uint16_t messageId, std::uint64_t userId, std::uint32_t sessionId, std::span<const std::uint8_t> msgBytes);
  // Sends a finished frame as it is.
  void SendMessage(std::span<const std::uint8_t> bytes);
  bool IsConnected() const;
  bool IsConnectionValide() const;
  // Closes the connection for good; the disconnected handler runs at the next fixed-rate step.
  void OnRemove();

  // Reports of the socket worker, on its threads.
  void OnConnect() override;
  void OnDisConnect() override;
  // Throws FrameError for a frame shorter than the incoming header; the worker then ends the connection.
  void DispatchProto(std::span<const std::uint8_t> bytes) override;
  // The frames of one read, queued under one lock; frames before a bad one stay queued.
  void DispatchProtos(FrameCutter& stream, const std::uint8_t* bytes, std::size_t length) override;

  // The fields of an incoming frame (the bytes after the length field); the body is a view
  // into `bytes`. Throws FrameError when the frame is shorter than the header.
  struct Incoming {
    std::uint32_t messageId;
    std::uint32_t sessionId;
    std::uint32_t returnId;
    std::span<const std::uint8_t> body;
  };
  static Incoming ReadIncoming(std::span<const std::uint8_t> bytes);

  // The outgoing frame of Send, without sending or logging it.
  static Bytes BuildFrame(std::uint16_t messageId, std::uint64_t userId, std::uint32_t sessionId,
                          std::span<const std::uint8_t> msgBytes);
  // One array of all of them in order, each reversed in place first.
  static Bytes Combine(std::vector<Bytes>& arrays);
  // `copyValue` bytes of `bytes` from `fromValue`, reversed unless `dontConvert`.
  static Bytes BreakBytes(std::span<const std::uint8_t> bytes, int fromValue, int copyValue, bool dontConvert);

  // The fixed-rate step: runs every queued action, oldest first.
  void RunQueuedActions();

 protected:
  void onFixedUpdate() override { RunQueuedActions(); }
  void onDestroy() override;
};

}  // namespace shell
