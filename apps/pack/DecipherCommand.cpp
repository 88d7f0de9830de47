// shell-pack decipher --settings FILE IN OUT: one enciphered script back to its Lua source.

#include <memory>

#include "PackCommands.h"
#include "PackFiles.h"
#include "shell/crypto/EncryptionCreator.h"

namespace pack {

void addDecipherCommand(CLI::App& app) {
  struct Options {
    std::string settings, in, out;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("decipher", "Decipher one enciphered script back to its Lua source");
  addSettingsOption(cmd, o->settings);
  cmd->add_option("IN", o->in, "The enciphered file")->required()->check(CLI::ExistingFile);
  cmd->add_option("OUT", o->out, "The Lua source to write")->required();
  cmd->callback([o] {
    loadSettings(o->settings);
    const std::string text = readWholeFile(o->in);
    std::string source;
    try {
      source = shell::EncryptionCreator::DeEncryptCode(text);
    } catch (const std::exception& e) {
      throw PackError("'" + o->in + "' is not an enciphered script: " + e.what());
    }
    writeWholeFile(o->out, source);
  });
}

}  // namespace pack
