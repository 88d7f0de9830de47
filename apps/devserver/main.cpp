// shell-devserver: the servers a developer runs beside the player on one machine. Each
// service is a module with its own options (the game connection: GameService; the version
// and hotfix checks, the manifest, the resource files and the analytics sink: ContentService).

#include <CLI/CLI.hpp>
#include <asio.hpp>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "devserver/ContentService.h"
#include "devserver/GameService.h"

namespace {

// Lines may come from any service; each is written whole and at once.
void printLine(const std::string& line) {
  // The one lock is shared by every caller and held over all three writes, so a line and its
  // newline cannot be split by another thread's line. The flush shows each line at once even when
  // stdout is a pipe or a file.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Only prints and hands back the exit status 2; the caller has to return it, so main's locals are
// still destroyed in order.
int fail(const std::string& message) {
  std::fprintf(stderr, "shell-devserver: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("shell-devserver: development servers for the game shell, on 127.0.0.1", "shell-devserver");
  devserver::GameOptions gameOptions;
  devserver::addGameOptions(app, gameOptions);
  devserver::ContentOptions contentOptions;
  devserver::addContentOptions(app, contentOptions);
  std::string listen = "127.0.0.1";
  app.add_option("--listen", listen, "the address every service listens on (default 127.0.0.1, loopback only)")
      ->option_text("ADDR");
  // CallForHelp derives from ParseError, so it must be caught first, or --help would end as an
  // error with status 2.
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
  // A content folder switches the content service on, a port of 0 or more the game service. With
  // neither, the pending signal wait would keep the process running with nothing to serve.
  const bool content = !contentOptions.contentDir.empty();
  if (gameOptions.port < 0 && !content) return fail("nothing to serve: give --content DIR or --game-port (see --help)");
  // make_address resolves no names, so "localhost" is refused here, before any service is built.
  asio::error_code addressError;
  asio::ip::make_address(listen, addressError);
  if (addressError) return fail("--listen " + listen + ": not a numeric IPv4 or IPv6 address");

  std::vector<devserver::ScriptedFrame> script;
  if (!gameOptions.scriptPath.empty()) {
    auto loaded = devserver::loadGameScript(gameOptions.scriptPath);
    if (!loaded) return fail("--game-script " + loaded.error());
    script = std::move(*loaded);
  }

  // Ctrl-C is caught from here on, before anything listens.
  asio::io_context io;
  devserver::GameService game(io, std::move(script), printLine);
  std::optional<devserver::ContentService> contentService;
  asio::signal_set signals(io, SIGINT, SIGTERM);
  // The handler refers to main's locals and runs only inside io.run(), so a signal that comes
  // during the setup below is acted on once the loop starts. contentService is still empty when no
  // content folder was given.
  signals.async_wait([&](const asio::error_code& ec, int) {
    if (ec) return;
    if (contentService) contentService->stop();
    game.stop();
    io.stop();
  });

  if (content) {
    devserver::ContentService::Settings settings;
    settings.contentDir = contentOptions.contentDir;
    settings.publicUrl = contentOptions.publicUrl;
    settings.answersOnly = contentOptions.answersOnly;
    for (const auto& spec : contentOptions.faults) {
      auto fault = devserver::parseFault(spec);
      if (!fault) return fail(fault.error());
      settings.faults.push_back(*fault);
    }
    if (!contentOptions.hotfixKey.empty()) {
      std::ifstream in(contentOptions.hotfixKey, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      // A file that cannot be opened fails the first test, an empty one the second.
      if (!in || text.str().empty()) return fail("--hotfix-key " + contentOptions.hotfixKey + ": cannot read the key");
      settings.hotfixKeyXml = text.str();
    }
    try {
      contentService.emplace(std::move(settings), printLine);
      contentService->start(listen, contentOptions.port);
    } catch (const std::exception& e) {
      return fail(e.what());
    }
  }

  if (gameOptions.port >= 0) {
    try {
      game.start(gameOptions.port, listen);
    } catch (const std::system_error& e) {
      return fail("--game-port " + std::to_string(gameOptions.port) + ": " + e.code().message());
    }
  }

  // Blocks until the signal handler calls io.stop().
  io.run();
  printLine("devserver: stopped");
  return 0;
}
