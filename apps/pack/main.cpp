// shell-pack: the content build of the game (enciphered scripts, key pairs, digests).

#include <iostream>
#include <string_view>

#include "PackCommands.h"

namespace {

// Every command, in the order --help lists them; a new command adds one line here.
constexpr void (*kCommands[])(CLI::App&) = {
    pack::addNewCommand,
    pack::addEncipherCommand, pack::addDecipherCommand, pack::addEncipherTreeCommand,
    pack::addKeygenCommand,   pack::addDigestCommand,       pack::addBundleCommand,
    pack::addDepCommand,
    pack::addPackageCommand,
    pack::addUpdateCommand,
    pack::addPublishCommand,
    pack::addSignCommand,
    pack::addApiDocsCommand,
};

// The first word that is not an option, when it names no command.
std::string unknownCommand(CLI::App& app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word.starts_with("-")) continue;
    for (const auto* command : app.get_subcommands([](CLI::App*) { return true; }))
      if (command->get_name() == word) return {};
    return std::string(word);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"shell-pack: builds the game's content"};
  app.name("shell-pack");
  app.require_subcommand(1);
  for (auto add : kCommands) add(app);
  if (const std::string unknown = unknownCommand(app, argc, argv); !unknown.empty()) {
    std::string names;
    for (const auto* command : app.get_subcommands([](CLI::App*) { return true; }))
      names += (names.empty() ? "" : ", ") + command->get_name();
    std::cerr << "shell-pack: error: unknown command '" << unknown << "' (the commands: " << names
              << "; see --help)\n";
    return 2;
  }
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
