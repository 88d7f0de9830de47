/*
 * Plays the server in network tests from one thread, over a kernel-chosen loopback port. A
 * connection moves from the listener's queue through accept() into the one connection slot, which
 * read(), write(), sawEnd() and the closing calls then work on. The waits go through one poll
 * helper, so a silent client costs a time-out and a false or short result. Accepting again
 * replaces the held connection, and the destructor closes what is still open.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace nettest {

namespace {

// Poll also counts a hang-up or a socket error as ready, so true means the next call on `fd` has
// something to report, not that data is there. A negative `fd` is ignored by poll, so it just
// waits out the time and gives false.
bool waitFor(int fd, short events, std::chrono::milliseconds wait) {
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, int(wait.count())) > 0;
}

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(std::uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

int boundListener(int backlog, int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0)
    throw std::runtime_error("loopback peer: cannot listen");
  // Binding to port 0 let the kernel choose, so the number has to be read back, and turned from
  // network to host byte order.
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

}  // namespace

LoopbackPeer::LoopbackPeer(int backlog) { listener_ = boundListener(backlog, &port_); }

LoopbackPeer::~LoopbackPeer() {
  closeConnection();
  for (int fd : fillers_) ::close(fd);
  if (listener_ >= 0) ::close(listener_);
}

bool LoopbackPeer::pendingConnection(std::chrono::milliseconds wait) { return waitFor(listener_, POLLIN, wait); }

bool LoopbackPeer::accept(std::chrono::milliseconds wait) {
  if (!waitFor(listener_, POLLIN, wait)) return false;
  // The old connection is dropped only once a new one waits; a call that times out leaves it
  // usable.
  closeConnection();
  connection_ = ::accept(listener_, nullptr, nullptr);
  return connection_ >= 0;
}

// TCP may deliver the bytes in pieces: for n = 20, a first recv of 8 leaves got = 8 and the next
// one asks for 12. The 5 s start again with every piece. The result is cut to what came, so a
// comparison shows the shortfall.
Bytes LoopbackPeer::read(std::size_t n) {
  Bytes out(n);
  std::size_t got = 0;
  while (got < n && waitFor(connection_, POLLIN, std::chrono::seconds(5))) {
    const ssize_t r = ::recv(connection_, out.data() + got, n - got, 0);
    if (r <= 0) break;
    got += std::size_t(r);
  }
  out.resize(got);
  return out;
}

void LoopbackPeer::write(const Bytes& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE and
    // end the whole test process instead of throwing here.
    const ssize_t r = ::send(connection_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (r <= 0) throw std::runtime_error("loopback peer: send failed");
    sent += std::size_t(r);
  }
}

// Data still on its way is read and thrown away, since the end of the stream only shows after it.
// A reset counts as an end too. Waiting in slices of 50 ms lets the loop check its deadline
// between them.
bool LoopbackPeer::sawEnd(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::uint8_t scratch[256];
  while (std::chrono::steady_clock::now() < deadline) {
    if (!waitFor(connection_, POLLIN, std::chrono::milliseconds(50))) continue;
    const ssize_t r = ::recv(connection_, scratch, sizeof scratch, 0);
    if (r == 0) return true;
    if (r < 0) return errno == ECONNRESET;
  }
  return false;
}

void LoopbackPeer::closeConnection() {
  if (connection_ >= 0) ::close(connection_);
  connection_ = -1;
}

void LoopbackPeer::resetConnection() {
  if (connection_ < 0) return;
  // Lingering switched on with a time of 0 makes close() drop unsent data and send a reset.
  const linger abort{1, 0};
  ::setsockopt(connection_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  closeConnection();
}

int LoopbackPeer::clientSocket() const {
  if (connection_ < 0) return -1;
  sockaddr_in client{}, server{};
  socklen_t len = sizeof client;
  if (::getpeername(connection_, reinterpret_cast<sockaddr*>(&client), &len) != 0) return -1;
  // The length is both input and output, so it is set again before each call that fills an
  // address.
  len = sizeof server;
  if (::getsockname(connection_, reinterpret_cast<sockaddr*>(&server), &len) != 0) return -1;
  for (int fd = 0; fd < 4096; ++fd) {
    sockaddr_in local{}, remote{};
    socklen_t l = sizeof local, r = sizeof remote;
    if (fd == connection_ || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &l) != 0 ||
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &r) != 0 || local.sin_family != AF_INET)
      continue;
    // The client's end is the mirror of ours: its local address is our peer's, and its remote port
    // is our local port. Descriptors that are no connected sockets have already failed the two
    // name calls.
    if (local.sin_port == client.sin_port && local.sin_addr.s_addr == client.sin_addr.s_addr &&
        remote.sin_port == server.sin_port)
      return fd;
  }
  return -1;
}

bool LoopbackPeer::fill() {
  for (int i = 0; i < 16; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    sockaddr_in a = loopback(port_);
    // Stored before connecting, so the destructor closes it whichever way the loop ends. These
    // sockets must stay open, as they are what occupies the queue.
    fillers_.push_back(fd);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) continue;
    if (errno != EINPROGRESS) return false;
    if (!waitFor(fd, POLLOUT, std::chrono::milliseconds(300))) return true;  // no answer: full
  }
  return false;
}

// The listener exists just long enough for the kernel to hand out a free port number.
int closedPort() {
  int port = 0;
  const int fd = boundListener(1, &port);
  ::close(fd);
  return port;
}

}  // namespace nettest
