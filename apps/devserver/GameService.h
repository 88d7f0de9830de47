#pragma once
// The development game server: on 127.0.0.1 (or the address given) it accepts game connections, answers every
// client message with a server frame of the same message id, session id and body (return
// id 0), and pushes the frames of a script to each connection at their times. One line is
// printed per connection, per frame received and per frame sent.
//
// Everything runs on the io_context given; start() and stop() are called where that
// context runs (or before it runs).

#include <asio.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devserver/GameScript.h"
#include "shell/net/FrameCutter.h"

namespace CLI {
class App;
}

namespace devserver {

struct GameOptions {
  int port = -1;  // -1: the service is off; 0: a free port
  std::string scriptPath;
};
void addGameOptions(CLI::App& app, GameOptions& options);

class GameService {
 public:
  using Print = std::function<void(const std::string& line)>;

  GameService(asio::io_context& io, std::vector<ScriptedFrame> script, Print print,
              std::uint32_t maxFrameLength = shell::FrameCutter::DEFAULT_MAX_FRAME_LENGTH);
  ~GameService();
  GameService(const GameService&) = delete;
  GameService& operator=(const GameService&) = delete;

  // Listens on address:port (0: a free one; the address is numeric, loopback unless told
  // otherwise) and prints where; throws std::system_error when it cannot listen there.
  void start(int port, const std::string& address = "127.0.0.1");
  int port() const { return port_; }
  // Closes the listener and every connection.
  void stop();

 private:
  class Session;
  void acceptNext();

  asio::io_context& io_;
  asio::ip::tcp::acceptor acceptor_;
  std::shared_ptr<const std::vector<ScriptedFrame>> script_;
  std::shared_ptr<const Print> print_;
  std::uint32_t maxFrameLength_;
  int port_ = 0;
  int nextId_ = 1;
  std::vector<std::weak_ptr<Session>> sessions_;
};

}  // namespace devserver
