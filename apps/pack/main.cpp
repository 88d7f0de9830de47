// shell-pack: the content build of the game (enciphered scripts, key pairs, digests).

#include <iostream>

#include "PackCommands.h"

int main(int argc, char** argv) {
  CLI::App app{"shell-pack: builds the game's content"};
  app.name("shell-pack");
  app.require_subcommand(1);
  pack::addEncipherCommand(app);
  pack::addDecipherCommand(app);
  pack::addEncipherTreeCommand(app);
  pack::addKeygenCommand(app);
  pack::addDigestCommand(app);
  pack::addBundleCommand(app);
  pack::addDepCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const std::exception& e) {
    std::cerr << "shell-pack: error: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
