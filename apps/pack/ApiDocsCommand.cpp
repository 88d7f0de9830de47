// shell-pack api-docs OUT_DIR: writes the script API reference (Markdown pages and LuaLS
// annotation files) made from what the game's Lua VM publishes.

#include <iostream>
#include <memory>
#include <string>

#include "ApiDocs.h"
#include "PackCommands.h"

namespace pack {

void addApiDocsCommand(CLI::App& app) {
  auto out = std::make_shared<std::string>();
  auto* command = app.add_subcommand("api-docs", "Write the script API reference generated from the Lua bridge");
  command->add_option("OUT_DIR", *out, "The folder to write into (made when missing)")->required();
  command->callback([out] {
    const std::size_t n = writeApiDocs(*out);
    std::cout << "wrote " << n << " files into " << *out << "\n";
  });
}

}  // namespace pack
