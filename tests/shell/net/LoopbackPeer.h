#pragma once
// The server end of a game connection for tests: a listening socket on 127.0.0.1 (port 0)
// and the one connection it accepted, in plain blocking sockets with poll time-outs, so a
// misbehaving client fails a test instead of hanging it.

#include <chrono>
#include <cstdint>
#include <vector>

namespace nettest {

using Bytes = std::vector<std::uint8_t>;

class LoopbackPeer {
 public:
  // `backlog` 0 with fill() makes a port that accepts no more connections.
  explicit LoopbackPeer(int backlog = 16);
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  int port() const { return port_; }
  // Accepts the next connection; false when none came within `wait`.
  bool accept(std::chrono::milliseconds wait = std::chrono::seconds(5));
  // True when a connection waits to be accepted within `wait`.
  bool pendingConnection(std::chrono::milliseconds wait);
  // Exactly `n` bytes, or fewer when the connection ends or nothing comes for 5 s.
  Bytes read(std::size_t n);
  void write(const Bytes& bytes);
  // True when the client closed its end within `wait` (a read sees the end of the stream).
  bool sawEnd(std::chrono::milliseconds wait = std::chrono::seconds(5));
  void closeConnection();
  // Ends the connection with a reset instead of an orderly close: the client's read fails.
  void resetConnection();
  // The client's own socket of the accepted connection, when the client runs in this process
  // (found by its address); -1 when there is none.
  int clientSocket() const;
  // Opens connections that are never accepted until one no longer completes: from then on a
  // new connection to this port waits without an answer. False if the port never filled up.
  bool fill();

 private:
  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

// A loopback port on which nothing listens (connections are refused).
int closedPort();

}  // namespace nettest
