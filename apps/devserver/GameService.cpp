/*
 * Accepts TCP game connections and runs one Session for each, which cuts the incoming bytes into
 * frames, echoes them and sends the scripted frames as their timers fire. Echoes and scripted
 * frames pass through one write queue, so their bytes do not mix on the socket. The service keeps
 * weak references; a session lives through the handlers of its pending reads, writes and timers.
 * Nothing here locks, so one thread must run the io_context.
 */
#include "devserver/GameService.h"

#include <CLI/CLI.hpp>
#include <deque>

#include "devserver/GameFrames.h"
#include "devserver/Hex.h"

namespace devserver {

namespace {
constexpr std::size_t kShownBytes = 32;  // of a body in a frame line
}

// CLI11 keeps references to the fields and fills them during the parse, so `options` must still
// exist then. The range check refuses -1, so a port of -1 means that the option was not given.
void addGameOptions(CLI::App& app, GameOptions& options) {
  app.add_option("--game-port", options.port,
                 "serve game connections on PORT of the --listen address, echoing every message (0: a free port, printed)")
      ->option_text("PORT")
      ->check(CLI::Range(0, 65535));
  app.add_option("--game-script", options.scriptPath,
                 "push the frames listed in FILE to every game connection (docs/devserver.md)")
      ->option_text("FILE");
}

// One game connection: reads and cuts the client's frames, echoes them, writes the script's
// frames at their times. All of it on the service's io_context.
class GameService::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(asio::ip::tcp::socket socket, int id, std::shared_ptr<const std::vector<ScriptedFrame>> script,
          std::shared_ptr<const Print> print, std::uint32_t maxFrameLength)
      : socket_(std::move(socket)),
        id_(id),
        script_(std::move(script)),
        print_(std::move(print)),
        cutter_(maxFrameLength),
        buffer_(8192) {}

  // Needs a shared_ptr to own the session already, because the handlers take shared_from_this();
  // the constructor could not do this work.
  void start() {
    asio::error_code ec;
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    const auto peer = socket_.remote_endpoint(ec);
    say("connected from " + (ec ? std::string("?") : peer.address().to_string() + ":" + std::to_string(peer.port())));
    // Every timer is armed now, so frames go out by their times and not by their place in the
    // list: of entries at 250 ms and 0 ms, the second is sent first.
    for (std::size_t i = 0; i < script_->size(); ++i) {
      auto timer = std::make_unique<asio::steady_timer>(socket_.get_executor(), (*script_)[i].after);
      timer->async_wait([self = shared_from_this(), i](const asio::error_code& e) {
        if (!e) self->push(i);
      });
      timers_.push_back(std::move(timer));
    }
    read();
  }

  // Reads, writes and stop() can each report the end; the first reason is printed and later calls
  // return.
  void end(const std::string& why) {
    if (ended_) return;
    ended_ = true;
    say(why);
    // Releases the session references that waiting timers hold; otherwise an entry due in a minute
    // would keep the closed session alive until then.
    for (auto& t : timers_) t->cancel();
    asio::error_code ignored;
    socket_.close(ignored);
  }

 private:
  void say(const std::string& text) const { (*print_)("game: #" + std::to_string(id_) + " " + text); }

  void read() {
    socket_.async_read_some(asio::buffer(buffer_), [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
      if (self->ended_) return;
      if (ec == asio::error::eof) return self->end("closed by the client");
      if (ec) return self->end("ended: " + ec.message());
      try {
        self->cutter_.OnReceive(self->buffer_.data(), n, [&](std::span<const std::uint8_t> f) { self->onFrame(f); });
      } catch (const std::exception& e) {
        return self->end(std::string(e.what()) + "; closing");
      }
      self->read();
    });
  }

  void onFrame(std::span<const std::uint8_t> frame) {
    auto message = readClientMessage(frame);
    if (!message)
      throw shell::FrameError("a frame of " + std::to_string(frame.size()) + " bytes is shorter than the " +
                              std::to_string(kClientHeader) + "-byte client header");
    say("< message " + std::to_string(message->messageId) + " user " + std::to_string(message->userId) +
        " session " + std::to_string(message->sessionId) + ", " + describe(message->payload));
    say("> message " + std::to_string(message->messageId) + " session " + std::to_string(message->sessionId) +
        " return 0, " + describe(message->payload) + " (echo)");
    write(serverFrame(message->messageId, message->sessionId, 0, message->payload));
  }

  void push(std::size_t index) {
    // A timer that expired just before end() cancelled it still runs its handler without an error.
    if (ended_) return;
    const ScriptedFrame& f = (*script_)[index];
    const std::string which = " (script " + std::to_string(index + 1) + "/" + std::to_string(script_->size()) + ")";
    if (f.raw)
      say("> " + std::to_string(f.body.size()) + " raw bytes " + toHex(f.body, kShownBytes) + which);
    else
      say("> message " + std::to_string(f.messageId) + " session " + std::to_string(f.sessionId) + " return " +
          std::to_string(f.returnId) + ", " + describe(f.body) + which);
    write(f.wireBytes());
  }

  static std::string describe(std::span<const std::uint8_t> body) {
    return std::to_string(body.size()) + " bytes" + (body.empty() ? "" : " " + toHex(body, kShownBytes));
  }

  void write(std::vector<std::uint8_t> bytes) {
    writes_.push_back(std::move(bytes));
    // The front entry stays queued until it is written, so a size of 1 means that no write is
    // under way. With more, the running write's handler carries on the chain.
    if (writes_.size() == 1) writeNext();
  }

  void writeNext() {
    // The buffer points into the front entry; push_back on a deque leaves its elements in place,
    // so queueing during the write is allowed.
    asio::async_write(socket_, asio::buffer(writes_.front()), [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
      if (ec) {
        self->writes_.clear();
        return self->end("ended: " + ec.message());
      }
      self->writes_.pop_front();
      if (!self->writes_.empty()) self->writeNext();
    });
  }

  asio::ip::tcp::socket socket_;
  int id_;
  // Shared ownership, here and of print_, because handlers still held by the io_context may keep a
  // session beyond the service.
  std::shared_ptr<const std::vector<ScriptedFrame>> script_;
  std::shared_ptr<const Print> print_;
  shell::FrameCutter cutter_;
  std::vector<std::uint8_t> buffer_;
  std::deque<std::vector<std::uint8_t>> writes_;
  std::vector<std::unique_ptr<asio::steady_timer>> timers_;
  bool ended_ = false;
};

GameService::GameService(asio::io_context& io, std::vector<ScriptedFrame> script, Print print,
                         std::uint32_t maxFrameLength)
    : io_(io),
      acceptor_(io),
      script_(std::make_shared<const std::vector<ScriptedFrame>>(std::move(script))),
      print_(std::make_shared<const Print>(std::move(print))),
      maxFrameLength_(maxFrameLength) {}

GameService::~GameService() = default;

void GameService::start(int port, const std::string& address) {
  const asio::ip::tcp::endpoint at(asio::ip::make_address(address), asio::ip::port_type(port));
  acceptor_.open(at.protocol());
  // Has to be set before bind() to take effect.
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(at);
  acceptor_.listen();
  // With port 0 the system has picked one by now, so read back the real number.
  port_ = acceptor_.local_endpoint().port();
  const std::string host = at.address().is_v6() ? "[" + address + "]" : address;
  (*print_)("game: listening on " + host + ":" + std::to_string(port_));
  acceptNext();
}

void GameService::acceptNext() {
  acceptor_.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
    // An accept that completed just before stop() arrives without an error, hence the second test;
    // its socket closes as the handler returns.
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (ec) {
      // Out of descriptors and the like: say so and try again shortly rather than spin.
      (*print_)("game: accept failed: " + ec.message());
      auto retry = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(100));
      retry->async_wait([this, retry](const asio::error_code& e) {
        if (!e && acceptor_.is_open()) acceptNext();
      });
      return;
    }
    auto session = std::make_shared<Session>(std::move(socket), nextId_++, script_, print_, maxFrameLength_);
    // Drops ended sessions at each accept, so that the list does not grow with every connection
    // ever made.
    std::erase_if(sessions_, [](const auto& s) { return s.expired(); });
    sessions_.push_back(session);
    session->start();
    acceptNext();
  });
}

void GameService::stop() {
  asio::error_code ignored;
  acceptor_.close(ignored);
  for (auto& weak : sessions_)
    if (auto s = weak.lock()) s->end("closed: the server stops");
  sessions_.clear();
}

}  // namespace devserver
