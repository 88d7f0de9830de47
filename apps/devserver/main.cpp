// shell-devserver: the servers a developer runs beside the player on one machine. Each
// service is a module with its own options (the game connection: GameService).

#include <CLI/CLI.hpp>
#include <asio.hpp>

#include <cstdio>
#include <mutex>
#include <string>

#include "devserver/GameService.h"

namespace {

// Lines may come from any service; each is written whole and at once.
void printLine(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "shell-devserver: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("shell-devserver: development servers for the game shell, on 127.0.0.1", "shell-devserver");
  devserver::GameOptions gameOptions;
  devserver::addGameOptions(app, gameOptions);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::string message = e.what();
    if (auto nl = message.find('\n'); nl != std::string::npos) message.resize(nl);
    return fail(message + " (see --help)");
  }
  if (gameOptions.port < 0) return fail("nothing to serve: give --game-port (see --help)");

  std::vector<devserver::ScriptedFrame> script;
  if (!gameOptions.scriptPath.empty()) {
    std::string error;
    auto loaded = devserver::loadGameScript(gameOptions.scriptPath, &error);
    if (!loaded) return fail("--game-script " + error);
    script = std::move(*loaded);
  }

  asio::io_context io;
  devserver::GameService game(io, std::move(script), printLine);
  try {
    game.start(gameOptions.port);
  } catch (const std::system_error& e) {
    return fail("--game-port " + std::to_string(gameOptions.port) + ": " + e.code().message());
  }

  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](const asio::error_code& ec, int) {
    if (ec) return;
    game.stop();
    io.stop();
  });
  io.run();
  printLine("devserver: stopped");
  return 0;
}
