#include "shell/net/SocketClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>

#include "engine/core/BackgroundWork.h"
#include "engine/core/Log.h"

namespace shell {

// State of one attempt and the connection it may become. Handlers hold it by shared_ptr, so it
// outlives its time as `client` until the last of them has run.
struct SocketClient::Connection {
  Connection(asio::io_context& io, std::shared_ptr<FrameCutter> stream, int sendTimeOut, int reciveTimeOut)
      : socket(io), resolver(io), stream(std::move(stream)), sendTimeOut(sendTimeOut), reciveTimeOut(reciveTimeOut) {}

  asio::ip::tcp::socket socket;
  asio::ip::tcp::resolver resolver;
  // Shared, so that OnRegister can replace receive_ while an older connection still holds its own
  // stream.
  std::shared_ptr<FrameCutter> stream;
  int sendTimeOut;
  int reciveTimeOut;

  // Guarded by clientMutex_.
  bool attemptDone = false;
  asio::error_code connectError;
  bool connected = false;

  // Guarded by clientMutex_: bytes waiting to be written, oldest first, and whether the I/O
  // thread owns the writing (a write of it is under way, or writing failed): while it does,
  // the caller does not send itself. A queued buffer is not changed once queued.
  std::deque<std::vector<std::uint8_t>> writes;
  bool writing = false;
};

namespace {

// Splits milliseconds into the seconds and microseconds of a timeval: 1500 becomes 1 s and 500000
// us. Zero or a negative value leaves the option untouched.
void setTimeOut(asio::ip::tcp::socket& socket, int option, int milliseconds) {
  if (milliseconds <= 0) return;
  timeval tv{};
  tv.tv_sec = milliseconds / 1000;
  tv.tv_usec = (milliseconds % 1000) * 1000;
  ::setsockopt(socket.native_handle(), SOL_SOCKET, option, &tv, sizeof tv);
}

}  // namespace

SocketClient::SocketClient(SocketClientListener& gameClient) : gameClient_(gameClient), byteBuffer(MAX_READ) {}

SocketClient::~SocketClient() { OnRemove(); }

void SocketClient::OnRegister() { receive_ = std::make_shared<FrameCutter>(maxFrameLength); }

void SocketClient::startIoThread() {
  if (ioThread_.joinable()) return;
  // The work guard keeps run() from returning while nothing is pending, as between two
  // connections.
  work_ = std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(io_.get_executor());
  ioThread_ = std::thread([this] {
    try {
      io_.run();
    } catch (const std::exception& e) {
      engine::logError(std::string("[SocketClient] I/O thread ended: ") + e.what());
    }
  });
}

// Blocks until connectStep has returned, including a listener call it is making. Call it without
// clientMutex_, which connectStep needs in order to finish, and after `client` has changed and
// connectDone_ was notified; otherwise the join can last the whole connect time-out.
void SocketClient::endConnectThread() {
  if (connectThread_.joinable()) connectThread_.join();
}

// Takes clientMutex_ itself, so a caller that already holds the lock must compare `client`
// directly.
bool SocketClient::isCurrent(const std::shared_ptr<Connection>& conn) const {
  std::lock_guard lock(clientMutex_);
  return client == conn;
}

// The caller holds clientMutex_. Waking a waiting connectStep is left to the caller, which
// notifies connectDone_ afterwards where an attempt may be pending.
void SocketClient::retireLocked() {
  if (!client) return;
  auto conn = std::move(client);
  client = nullptr;
  conn->connected = false;
  // Every call on a socket happens on the I/O thread; the record lives until the close ran.
  asio::post(io_, [conn] {
    asio::error_code ignored;
    conn->resolver.cancel();
    conn->socket.close(ignored);
  });
}

void SocketClient::ConnectServer(const std::string& host, int port, int connectTimeOut, int sendTimeOut,
                                 int reciveTimeOut) {
  // Negative seconds count as 0, and a wait of 0 gives up unless the attempt has already finished.
  ConnectServerWithin(host, port, std::chrono::seconds(std::max(connectTimeOut, 0)), sendTimeOut, reciveTimeOut);
}

void SocketClient::ConnectServerWithin(const std::string& host, int port, std::chrono::milliseconds connectTimeOut,
                                       int sendTimeOut, int reciveTimeOut) {
  if (removed_) {
    engine::logError("[SocketClient] the worker was removed; it connects no more");
    return;
  }
  startIoThread();
  {
    std::lock_guard lock(clientMutex_);
    retireLocked();
  }
  connectDone_.notify_all();
  endConnectThread();  // a previous attempt wakes up at once: it is no longer `client`

  // A stream in use by an earlier connection is never changed here; a new bound takes a new one.
  if (!receive_ || receive_->maxFrameLength != maxFrameLength) OnRegister();
  auto conn = std::make_shared<Connection>(io_, receive_, sendTimeOut, reciveTimeOut);
  {
    std::lock_guard lock(clientMutex_);
    // Set before the thread starts, because connectStep and beginConnect take any other value of
    // `client` as a sign that the attempt was abandoned.
    client = conn;
  }
  connectThread_ = std::thread(&SocketClient::connectStep, this, conn, host, port,
                               std::max(connectTimeOut, std::chrono::milliseconds(0)));
}

void SocketClient::connectStep(std::shared_ptr<Connection> conn, std::string host, int port,
                               std::chrono::milliseconds timeOut) {
  // Game time waits for the attempt on the virtual clock, as it does for web requests.
  auto pending = engine::BackgroundWork::begin();
  enum class Outcome { Connected, TimedOut, Failed } outcome = Outcome::Failed;
  std::string message;
  try {
    asio::post(io_, [this, conn, host, port] { beginConnect(conn, host, port); });
    std::unique_lock lock(clientMutex_);
    // Both inputs of the predicate change under clientMutex_, so a notification sent before the
    // wait begins is not lost. The result is the predicate's last value; false means the time ran
    // out.
    const bool done = connectDone_.wait_for(lock, timeOut, [&] { return conn->attemptDone || client != conn; });
    if (client != conn) return;  // closed, replaced or removed meanwhile: nothing to report
    if (!done) {
      outcome = Outcome::TimedOut;
      retireLocked();
    } else if (conn->connectError) {
      message = conn->connectError.message();
      retireLocked();
    } else {
      outcome = Outcome::Connected;
      conn->connected = true;
    }
  } catch (const std::exception& e) {
    message = e.what();
    // The unique_lock of the try block was released during unwinding, so locking again here cannot
    // deadlock.
    std::lock_guard lock(clientMutex_);
    if (client != conn) return;
    retireLocked();
  }
  pending.release();
  switch (outcome) {
    case Outcome::TimedOut:
      engine::logWarning("connect time out !");
      gameClient_.OnDisConnect();
      break;
    case Outcome::Failed:
      engine::logWarning(message);
      gameClient_.OnDisConnect();
      break;
    case Outcome::Connected:
      // The first read starts after the report, so no frame can overtake the connected report.
      gameClient_.OnConnect();
      asio::post(io_, [this, conn] { startRead(conn); });
      break;
  }
}

void SocketClient::beginConnect(const std::shared_ptr<Connection>& conn, const std::string& host, int port) {
  std::lock_guard lock(clientMutex_);
  if (client != conn) return;
  // asio never runs a completion handler inside the initiating call, so the handler can take
  // clientMutex_ although it is held here.
  conn->resolver.async_resolve(
      host, std::to_string(port),
      [this, conn](const asio::error_code& error, const asio::ip::tcp::resolver::results_type& endpoints) {
        if (error) {
          // Called before the lock below is taken, since connectCompleted locks for itself.
          connectCompleted(conn, error);
          return;
        }
        std::lock_guard lock(clientMutex_);
        // Leaving without setting attemptDone strands nobody: the waiting connect thread also
        // wakes when `client` changes.
        if (client != conn) return;
        asio::async_connect(conn->socket, endpoints,
                            [this, conn](const asio::error_code& e, const asio::ip::tcp::endpoint&) {
                              connectCompleted(conn, e);
                            });
      });
}

void SocketClient::connectCompleted(const std::shared_ptr<Connection>& conn, const asio::error_code& error) {
  {
    std::lock_guard lock(clientMutex_);
    conn->attemptDone = true;
    conn->connectError = error;
    if (!error && client == conn) {
      asio::error_code ignored;
      // Sends small messages at once instead of holding them back to be merged. A failure to set
      // the option does not fail the connection.
      conn->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
      setTimeOut(conn->socket, SO_SNDTIMEO, conn->sendTimeOut);
      setTimeOut(conn->socket, SO_RCVTIMEO, conn->reciveTimeOut);
    }
  }
  connectDone_.notify_all();
}

void SocketClient::startRead(const std::shared_ptr<Connection>& conn) {
  std::lock_guard lock(clientMutex_);
  // Checked under the lock that also covers starting the read, so a close cannot slip in between
  // the two.
  if (client != conn || willRemove_) return;
  conn->socket.async_read_some(asio::buffer(byteBuffer.data(), MAX_READ),
                               [this, conn](const asio::error_code& error, std::size_t bytesRead) {
                                 readCompleted(conn, error, bytesRead);
                               });
}

void SocketClient::readCompleted(const std::shared_ptr<Connection>& conn, const asio::error_code& error,
                                 std::size_t bytesRead) {
  // Closing a socket cancels its read, which then completes with an error; this test keeps our own
  // close from being reported as a lost connection.
  if (willRemove_ || !isCurrent(conn)) return;
  try {
    if (error == asio::error::eof || (!error && bytesRead < 1)) {
      OnDisconnected(conn, DisType::Disconnect, "bytesRead < 1");
      return;
    }
    if (error) {
      OnDisconnected(conn, DisType::Exception, error.message());
      return;
    }
    OnReceive(*conn, byteBuffer.data(), bytesRead);
    std::fill(byteBuffer.begin(), byteBuffer.end(), std::uint8_t(0));
    // Started only after the received bytes were consumed, because the next read overwrites the
    // same buffer. If a handler closed the connection meanwhile, startRead does nothing.
    startRead(conn);
  } catch (const std::exception& e) {
    OnDisconnected(conn, DisType::Exception, e.what());
  }
}

void SocketClient::OnReceive(Connection& conn, const std::uint8_t* bytes, std::size_t length) {
  gameClient_.DispatchProtos(*conn.stream, bytes, length);
}

void SocketClient::OnDisconnected(const std::shared_ptr<Connection>& conn, DisType, const std::string& msg) {
  engine::logInfo("OnDisconnected in socket client : " + msg);
  bool report = false;
  {
    std::lock_guard lock(clientMutex_);
    // Only the caller that finds conn still current retires it and reports, so one connection's
    // end is reported at most once from here.
    if (client == conn) {
      retireLocked();
      report = true;
    }
  }
  if (report) gameClient_.OnDisConnect();
}

void SocketClient::SendMessage(ByteBuffer& buffer) {
  // WriteMessage copies the bytes before it returns, so the buffer can be closed straight
  // afterwards.
  WriteMessage(buffer.ToBytes());
  buffer.Close();
}

void SocketClient::WriteMessage(std::span<const std::uint8_t> message) {
  std::unique_lock lock(clientMutex_);
  if (!client || !client->connected) {
    lock.unlock();
    engine::logError("client.connected----->>false");
    return;
  }
  Connection& conn = *client;
  std::size_t sent = 0;
  if (!conn.writing) {
    // Nothing waits before these bytes: send at once, never blocking. The socket cannot be
    // closed meanwhile (see the header).
    const ssize_t n =
        ::send(conn.socket.native_handle(), message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    const int sendError = n < 0 ? errno : 0;
    if (sendError && sendError != EAGAIN && sendError != EWOULDBLOCK && sendError != EINTR) {
      // As a failed write on the I/O thread; nothing more goes out on this connection.
      conn.writing = true;
      const asio::error_code error(sendError, asio::error::get_system_category());
      asio::post(io_, [this, c = client, error] { writeFailed(c, error); });
      return;
    }
    if (n > 0) sent = std::size_t(n);
    if (sent == message.size()) return;
  }
  conn.writes.emplace_back(message.begin() + std::ptrdiff_t(sent), message.end());
  if (!conn.writing) {
    conn.writing = true;
    asio::post(io_, [this, c = client] { writeNext(c, false); });
  }
}

void SocketClient::writeNext(const std::shared_ptr<Connection>& conn, bool popWritten) {
  std::lock_guard lock(clientMutex_);
  if (popWritten && !conn->writes.empty()) conn->writes.pop_front();
  if (client != conn) {
    conn->writes.clear();
    return;
  }
  if (conn->writes.empty()) {
    conn->writing = false;
    return;
  }
  // The front buffer stays put while it is written: the caller only appends to the queue.
  asio::async_write(conn->socket, asio::buffer(conn->writes.front()),
                    [this, conn](const asio::error_code& error, std::size_t) {
                      if (error)
                        writeFailed(conn, error);
                      else
                        writeNext(conn, true);
                    });
}

void SocketClient::writeFailed(const std::shared_ptr<Connection>& conn, const asio::error_code& error) {
  {
    std::lock_guard lock(clientMutex_);
    conn->writes.clear();  // `writing` stays set: the connection ends here
  }
  // A write cut short by our own close is no failure worth a line.
  if (!isCurrent(conn) || willRemove_) return;
  engine::logError("OnWrite--->>>" + error.message());
  // The frame is lost and every later one would follow it out of order: the connection ends,
  // and the game hears of it and may connect again.
  OnDisconnected(conn, DisType::Exception, error.message());
}

bool SocketClient::IsConected() const {
  std::lock_guard lock(clientMutex_);
  return client && client->connected;
}

// Poll reports both data and a close as readable, so a peek tells them apart without taking bytes
// from the reader. If the peer sent data and then closed, the result stays true until that data
// has been read.
bool SocketClient::IsValide() const {
  std::lock_guard lock(clientMutex_);  // the socket is closed only after it left `client`
  if (!client || !client->connected || !client->socket.is_open()) return false;
  const int fd = client->socket.native_handle();
  pollfd p{fd, POLLIN, 0};
  const int ready = ::poll(&p, 1, 0);
  if (ready < 0 || (p.revents & POLLNVAL)) return false;
  if (ready == 0) return true;
  std::uint8_t byte = 0;
  const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (got > 0) return true;
  if (got == 0) return false;                   // the peer closed the connection
  return errno == EAGAIN || errno == EWOULDBLOCK;  // the I/O thread took the bytes first
}

void SocketClient::Close() {
  {
    std::lock_guard lock(clientMutex_);
    retireLocked();
  }
  connectDone_.notify_all();
}

// The order matters. The flags and Close first turn further work away, then the connect thread is
// joined while the I/O context still exists to take its posts, and only then is the I/O thread
// stopped. A second call returns at once, which lets the destructor follow an explicit removal.
void SocketClient::OnRemove() {
  if (removed_) return;
  removed_ = true;
  willRemove_ = true;
  Close();
  endConnectThread();
  if (ioThread_.joinable()) {
    work_.reset();
    io_.stop();
    ioThread_.join();
  }
  // What the I/O thread left queued (closes of retired sockets, cancelled completions) runs
  // here, with no other thread left; none of it reports.
  io_.restart();
  // A stopped context runs nothing until restart() is called; poll() then runs the ready handlers
  // without blocking.
  io_.poll();
  receive_.reset();
}

// Writes the high half of each byte first, so 0x3F gives 3 and then F. The whole buffer is logged
// whatever the last read filled: 8192 bytes make 16384 characters.
void SocketClient::PrintBytes() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(byteBuffer.size() * 2);
  for (std::uint8_t b : byteBuffer) {
    line.push_back(kHex[b >> 4]);
    line.push_back(kHex[b & 15]);
  }
  engine::logError(line);
}

}  // namespace shell
