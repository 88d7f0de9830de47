/*
 * Connects the game to its server through a socket worker, builds outgoing frames and brings
 * incoming messages to the main thread. SendConnect creates the worker on first use and hands it
 * this object, which the worker's threads then call back. Those callbacks run no game code: they
 * put actions and parsed messages into _executeOnMainThread, and RunQueuedActions later invokes
 * the registered callbacks from there. Host, port and timeouts must be set before SendConnect,
 * which passes them to the worker.
 */
#include "shell/net/GameClient.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/RunRecord.h"
#include "shell/net/ByteBuffer.h"

namespace shell {

namespace {

void putBig(GameClient::Bytes& out, std::uint64_t v, int size) {
  // Shifts the highest byte out first: 0x0102 with size 2 appends 0x01 (shift 8), then 0x02 (shift
  // 0).
  for (int i = size - 1; i >= 0; --i) out.push_back(std::uint8_t(v >> (8 * i)));
}

// Does no bounds check, so the caller must make sure that `at + size` lies within `bytes`; the
// 32-bit result holds at most 4 bytes.
std::uint32_t getBig(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | bytes[at + std::size_t(i)];
  return v;
}

}  // namespace

GameClient::~GameClient() {
  // The worker's threads call into this object: they end before it does.
  _socketClient.reset();
}

void GameClient::onDestroy() {
  // The worker ends before the singleton's own teardown, so its threads cannot call in during it.
  _socketClient.reset();
  Singleton<GameClient>::onDestroy();
}

// The unnamed third int is accepted and ignored. The other values only reach the worker with the
// next SendConnect that really connects.
void GameClient::SetConfigs(const std::string& host, int port, int, int connectTimeOut, int sendTimeOut,
                            int reciveTimeOut) {
  _host = host;
  _port = port;
  _connectTimeOut = connectTimeOut;
  _sendTimeOut = sendTimeOut;
  _reciveTimeOut = reciveTimeOut;
}

void GameClient::SetCallbacks(ConnectStateConnected connectStateConnected,
                              ConnectStateDisconnected connectStateDisconnected,
                              ReceiveMessageCallBack receiveMessageCallBack) {
  _connectStateConnected = std::move(connectStateConnected);
  _connectStateDisconnected = std::move(connectStateDisconnected);
  _receiveMessageCallBack = std::move(receiveMessageCallBack);
}

void GameClient::SendConnect() {
  // A live connection is kept as it is, even when the host or port has changed since.
  if (_socketClient && _socketClient->IsConected()) return;
  // A worker left from an earlier attempt is reused; only OnRemove and destruction drop it.
  if (!_socketClient) _socketClient = std::make_unique<SocketClient>(*this);
  _socketClient->maxFrameLength = maxFrameLength;
  _socketClient->OnRegister();
  // The override wins when set; otherwise the timeout counts as seconds and a negative one becomes
  // 0.
  const auto wait = connectTimeOutOverride.value_or(std::chrono::seconds(std::max(_connectTimeOut, 0)));
  _socketClient->ConnectServerWithin(_host, _port, wait, _sendTimeOut, _reciveTimeOut);
}

// Layout: length (4 bytes), message id (2), user id (8), session id (4), body, all numbers most
// significant byte first. The length does not count itself, so SEND_HEADER has to equal 2 + 8 + 4
// = 14: a 10-byte body then gives the length 24 and a frame of 28 bytes.
GameClient::Bytes GameClient::BuildFrame(std::uint16_t messageId, std::uint64_t userId, std::uint32_t sessionId,
                                         std::span<const std::uint8_t> msgBytes) {
  // The header is subtracted from the limit instead of added to the size, so the comparison cannot
  // overflow; past it the length would no longer fit its 4 bytes.
  if (msgBytes.size() > 0xFFFFFFFFu - SEND_HEADER)
    throw engine::ArgumentError("msgBytes: " + std::to_string(msgBytes.size()) + " bytes do not fit in one frame");
  Bytes frame;
  frame.reserve(FrameCutter::LENGTH_FIELD + SEND_HEADER + msgBytes.size());
  putBig(frame, msgBytes.size() + SEND_HEADER, 4);
  putBig(frame, messageId, 2);
  putBig(frame, userId, 8);
  putBig(frame, sessionId, 4);
  frame.insert(frame.end(), msgBytes.begin(), msgBytes.end());
  return frame;
}

void GameClient::Send(std::uint16_t messageId, std::uint64_t userId, std::uint32_t sessionId,
                      std::span<const std::uint8_t> msgBytes) {
  engine::logInfo(_host + "on send message " + std::to_string(messageId) + " userId " + std::to_string(userId) +
                  " sessionId " + std::to_string(sessionId));
  SendMessage(BuildFrame(messageId, userId, sessionId, msgBytes));
}

void GameClient::SendMessage(std::span<const std::uint8_t> bytes) {
  ByteBuffer buffer;
  buffer.WriteBytes(bytes);
  if (!_socketClient) {
    // Never connected: the same refusal as a worker without a connection.
    engine::logError("client.connected----->>false");
    return;
  }
  // Only messages sent while connected are counted, but the worker gets the buffer either way and
  // deals with a missing connection itself.
  if (_socketClient->IsConected()) engine::runCount("game messages sent");
  _socketClient->SendMessage(buffer);
}

bool GameClient::IsConnected() const { return _socketClient && _socketClient->IsConected(); }

bool GameClient::IsConnectionValide() const { return _socketClient && _socketClient->IsValide(); }

void GameClient::OnRemove() {
  engine::logInfo("on remove from game client ~~~~~~~~~~~~~~");
  if (_socketClient) _socketClient->OnRemove();
  // The worker is gone before the disconnect is queued. The notice is queued even when there was
  // no worker, and its callback runs at the next RunQueuedActions, not in here.
  _socketClient.reset();
  OnDisConnect();
}

void GameClient::OnConnect() {
  engine::logInfo("======connected success========");
  // The callback is tested and called when the action runs, so one replaced by SetCallbacks in the
  // meantime is the one used.
  _executeOnMainThread.Enqueue([this] {
    engine::runBegin("game session");
    engine::runCount("game connections");
    if (_connectStateConnected) _connectStateConnected();
  });
}

void GameClient::OnDisConnect() {
  engine::logInfo("======disconnected ========");
  _executeOnMainThread.Enqueue([this] {
    engine::runEnd("game session", "closed");
    if (_connectStateDisconnected) _connectStateDisconnected();
  });
}

GameClient::Incoming GameClient::ReadIncoming(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < RECEIVE_HEADER)
    throw FrameError("a frame of " + std::to_string(bytes.size()) + " bytes is shorter than the " +
                     std::to_string(RECEIVE_HEADER) + "-byte message header");
  // Message id at bytes 0-1, session id at 2-5, return id at 6-9, then the body, so RECEIVE_HEADER
  // has to cover 2 + 4 + 4 = 10 bytes. The body is a view into `bytes`, not a copy, and is valid
  // only as long as they are.
  return {getBig(bytes, 0, 2), getBig(bytes, 2, 4), getBig(bytes, 6, 4), bytes.subspan(RECEIVE_HEADER)};
}

void GameClient::DispatchProto(std::span<const std::uint8_t> bytes) {
  const Incoming in = ReadIncoming(bytes);
  _executeOnMainThread.Write().Message(in.messageId, in.sessionId, in.returnId, in.body);
}

void GameClient::DispatchProtos(FrameCutter& stream, const std::uint8_t* bytes, std::size_t length) {
  // One Write() handle serves all frames of this read, where DispatchProto takes one per message.
  auto queue = _executeOnMainThread.Write();
  stream.OnReceive(bytes, length, [&](std::span<const std::uint8_t> frame) {
    // A frame too short for the header throws out of OnReceive, after which the cutter's stream is
    // no longer usable for this connection.
    const Incoming in = ReadIncoming(frame);
    queue.Message(in.messageId, in.sessionId, in.returnId, in.body);
  });
}

GameClient::Bytes GameClient::Combine(std::vector<Bytes>& arrays) {
  std::size_t total = 0;
  for (auto& a : arrays) total += a.size();
  Bytes out;
  out.reserve(total);
  for (auto& a : arrays) {
    // Each array is reversed in place, so the caller's arrays change too, while their order is
    // kept: {1,2} and {3} give {2,1,3}.
    std::reverse(a.begin(), a.end());
    out.insert(out.end(), a.begin(), a.end());
  }
  return out;
}

GameClient::Bytes GameClient::BreakBytes(std::span<const std::uint8_t> bytes, int fromValue, int copyValue,
                                         bool dontConvert) {
  // Negative values are refused before the casts, which would turn them into huge sizes; adding as
  // size_t keeps the sum from overflowing int.
  if (fromValue < 0 || copyValue < 0 || std::size_t(fromValue) + std::size_t(copyValue) > bytes.size())
    throw engine::ArgumentError("fromValue, copyValue: " + std::to_string(copyValue) + " bytes from offset " +
                                std::to_string(fromValue) + " do not lie within " + std::to_string(bytes.size()) +
                                " bytes");
  Bytes out(bytes.begin() + fromValue, bytes.begin() + fromValue + copyValue);
  // From {1,2,3,4}, offset 1 and count 2 give {3,2}, or {2,3} with dontConvert.
  if (!dontConvert) std::reverse(out.begin(), out.end());
  return out;
}

void GameClient::RunQueuedActions() {
  // Counted once a step: the record's lookup would cost more than handing a message over.
  struct Count {
    std::uint64_t received = 0;
    // Counting in the destructor records the messages already handed over even when a callback
    // throws out of Run.
    ~Count() {
      if (received) engine::runCount("game messages received", received);
    }
  } count;
  _executeOnMainThread.Run(
      [this](MainThreadQueue::Action& action) {
        // Moved into the member first, so the action stays alive there while it runs.
        _curAction = std::move(action);
        if (_curAction) _curAction();
      },
      [this, &count](const MainThreadQueue::Message& m) {
        ++count.received;
        if (_receiveMessageCallBack) _receiveMessageCallBack(m.messageId, m.sessionId, m.returnId, m.body);
      });
}

}  // namespace shell
