// shell-pack encipher --settings FILE IN OUT: one Lua source to its enciphered text.

#include <memory>

#include "PackCommands.h"
#include "PackFiles.h"
#include "shell/crypto/EncryptionCreator.h"

namespace pack {

// Loads, enciphers in memory and writes last, so a failure in an earlier step leaves OUT
// untouched.
void addEncipherCommand(CLI::App& app) {
  struct Options {
    std::string settings, in, out;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("encipher", "Encipher one script as the player reads it (RCX, URL-safe Base64)");
  addSettingsOption(cmd, o->settings);
  cmd->add_option("IN", o->in, "The Lua source")->required()->check(CLI::ExistingFile);
  cmd->add_option("OUT", o->out, "The enciphered file to write")->required();
  cmd->callback([o] {
    // Has to come first: it installs the settings for the whole process, and GetEncryptBytes is
    // handed only the source, no password.
    loadSettings(o->settings);
    const std::string source = readWholeFile(o->in);
    if (source.empty()) throw PackError("'" + o->in + "' is empty; an empty script cannot be enciphered");
    writeWholeFile(o->out, shell::EncryptionCreator::GetEncryptBytes(source));
  });
}

}  // namespace pack
