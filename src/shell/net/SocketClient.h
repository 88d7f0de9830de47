#pragma once
// The TCP connection to the game server. ConnectServer connects on a thread of its own,
// waiting at most the connect time-out; once connected, one asynchronous read of up to
// MAX_READ bytes into the one read buffer is outstanding at a time, the received bytes are
// cut into frames (FrameCutter) and every frame, the connection and its end are reported
// to the listener (the game client) from the worker's threads. Writes are asynchronous and
// keep their order.
//
// Threads: the caller's (the main thread), one connect thread per attempt and one I/O
// thread that runs every completion and every other operation on the socket. Both are owned
// here and joined by OnRemove and by the destructor, which report nothing.
//
// A write is tried at once on the caller's thread when nothing waits to be written before it:
// one non-blocking send under clientMutex_, so a round trip waits for no wake-up of the I/O
// thread. What does not go out at once waits in the connection's queue, which the I/O thread
// writes in order; while anything waits there the caller only adds to it. The socket is closed
// on the I/O thread, and only after it left `client` under the same mutex, so the caller never
// sends on a closed (or reused) descriptor.
//
// Each attempt gets its own connection record; a completion that belongs to a connection
// that is no longer `client` (closed, replaced by a newer attempt, removed) does nothing,
// so a late completion can neither end nor report on a newer connection.

#include <asio.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "shell/net/ByteBuffer.h"
#include "shell/net/FrameCutter.h"

namespace shell {

// The reason passed to OnDisconnected, which does not look at it.
enum class DisType { Exception = 0, Disconnect = 1 };

// What the socket worker reports, from its threads.
class SocketClientListener {
 public:
  virtual ~SocketClientListener() = default;
  virtual void OnConnect() = 0;
  virtual void OnDisConnect() = 0;
  // One complete received frame (the L bytes after the length field); valid during the call.
  // An exception ends the connection.
  virtual void DispatchProto(std::span<const std::uint8_t> frame) = 0;
  // The bytes of one read: cut with `stream`, every complete frame handed on in order. By
  // default one DispatchProto a frame; a listener may take a read's frames in one go. An
  // exception ends the connection; the frames handed on before it stay handed on.
  virtual void DispatchProtos(FrameCutter& stream, const std::uint8_t* bytes, std::size_t length) {
    stream.OnReceive(bytes, length, [this](std::span<const std::uint8_t> frame) { DispatchProto(frame); });
  }
};

class SocketClient {
 public:
  static constexpr int MAX_READ = 8192;

  explicit SocketClient(SocketClientListener& gameClient);
  ~SocketClient();
  SocketClient(const SocketClient&) = delete;
  SocketClient& operator=(const SocketClient&) = delete;

  // A fresh receive stream for the next connection.
  void OnRegister();
  // Starts a connection attempt; `connectTimeOut` in seconds, the others in milliseconds
  // (0: none). A previous attempt still waiting is abandoned without a report.
  void ConnectServer(const std::string& host, int port, int connectTimeOut, int sendTimeOut, int reciveTimeOut);
  void SendConnect(const std::string& host, int port, int connectTimeOut, int sendTimeOut, int reciveTimeOut) {
    ConnectServer(host, port, connectTimeOut, sendTimeOut, reciveTimeOut);
  }
  // The same with the connect wait given exactly (tests and tools use short waits).
  void ConnectServerWithin(const std::string& host, int port, std::chrono::milliseconds connectTimeOut,
                           int sendTimeOut, int reciveTimeOut);

  // Sends the buffer's bytes and closes the buffer.
  void SendMessage(ByteBuffer& buffer);
  // Sends the bytes; without a connection logs "client.connected----->>false" and drops them.
  void WriteMessage(std::span<const std::uint8_t> message);
  void SessionSend(std::span<const std::uint8_t> bytes) { WriteMessage(bytes); }

  bool IsConected() const;
  // The connection is up and its peer has not closed it (a zero-timeout poll and a peek).
  bool IsValide() const;
  // Ends the connection (or the attempt) without a report.
  void Close();
  // Ends the worker for good: no report follows, the threads are joined.
  void OnRemove();
  // Logs the read buffer as one error line of upper-case hexadecimal.
  void PrintBytes() const;

  bool willRemove() const { return willRemove_.load(); }

  // Frames longer than this end the connection; applies to connections started afterwards.
  std::uint32_t maxFrameLength = FrameCutter::DEFAULT_MAX_FRAME_LENGTH;

 private:
  struct Connection;

  void startIoThread();
  void endConnectThread();
  void connectStep(std::shared_ptr<Connection> conn, std::string host, int port, std::chrono::milliseconds timeOut);
  void beginConnect(const std::shared_ptr<Connection>& conn, const std::string& host, int port);
  void connectCompleted(const std::shared_ptr<Connection>& conn, const asio::error_code& error);
  void startRead(const std::shared_ptr<Connection>& conn);
  void readCompleted(const std::shared_ptr<Connection>& conn, const asio::error_code& error, std::size_t bytesRead);
  void OnReceive(Connection& conn, const std::uint8_t* bytes, std::size_t length);
  void OnDisconnected(const std::shared_ptr<Connection>& conn, DisType dis, const std::string& msg);
  void writeNext(const std::shared_ptr<Connection>& conn, bool popWritten);
  void writeFailed(const std::shared_ptr<Connection>& conn, const asio::error_code& error);
  bool isCurrent(const std::shared_ptr<Connection>& conn) const;
  // Takes `client` away (under clientMutex_) and closes its socket on the I/O thread.
  void retireLocked();

  SocketClientListener& gameClient_;

  // Declared first so that it is destroyed last: sockets live in handlers it owns.
  asio::io_context io_;
  std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  std::thread ioThread_;
  std::thread connectThread_;

  mutable std::mutex clientMutex_;  // guards client and the state of every connection record
  std::condition_variable connectDone_;
  std::shared_ptr<Connection> client;
  std::shared_ptr<FrameCutter> receive_;  // the receive stream (and its reader) the next connection takes
  std::uint64_t nextSerial_ = 1;
  std::atomic<bool> willRemove_{false};
  bool removed_ = false;  // main thread only

  // The buffer of the outstanding read, reused for every read (I/O thread only).
  std::vector<std::uint8_t> byteBuffer;
};

}  // namespace shell
