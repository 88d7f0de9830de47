// shell-player: the desktop host of the game shell.

#include <csignal>
#include <cstdio>

#include "player/Player.h"
#include "player/PlayerOptions.h"

int main(int argc, char** argv) {
  auto parsed = player::parsePlayerOptions(argc, argv);
  if (!parsed.options) {
    // Help goes to stdout and an argument error to stderr.
    std::fputs(parsed.output.c_str(), parsed.exitCode == 0 ? stdout : stderr);
    return parsed.exitCode;
  }
  // Lambdas without captures convert to the plain function pointer signal() takes, so the stop
  // request has to be a static call.
  std::signal(SIGINT, [](int) { player::Player::requestStop(); });
  std::signal(SIGTERM, [](int) { player::Player::requestStop(); });
  player::Player p(std::move(*parsed.options));
  return p.run();
}
