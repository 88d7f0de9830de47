// shell-pack sign --key PRIVATE.xml FILE: the Base64 RSA-SHA256 signature (PKCS #1 v1.5) of
// the file's bytes, for a hotfix server to send beside the chunk it signs.

#include <iostream>
#include <memory>

#include "PackCommands.h"
#include "PackFiles.h"
#include "shell/crypto/Base64.h"
#include "shell/crypto/RSAHelper.h"

namespace pack {

void addSignCommand(CLI::App& app) {
  struct Options {
    std::string key;
    std::string file;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand(
      "sign", "Print the Base64 RSA-SHA256 signature of FILE's bytes under a private key in the XML form");
  cmd->add_option("--key", o->key, "The private key (<RSAKeyValue> XML, as keygen writes it)")
      ->required()
      ->check(CLI::ExistingFile)
      ->type_name("PRIVATE.xml");
  cmd->add_option("FILE", o->file, "The file to sign (an enciphered hotfix chunk, byte for byte)")
      ->required()
      ->check(CLI::ExistingFile);
  cmd->callback([o] {
    const std::string key = readWholeFile(o->key);
    const std::string content = readWholeFile(o->file);
    try {
      std::cout << Pellory::RcxCrypto::Base64::ToBase64String(shell::RSAHelper::SignWithKey(content, key)) << "\n";
    } catch (const std::exception& e) {
      throw PackError(std::string("cannot sign '") + o->file + "': " + e.what());
    }
  });
}

}  // namespace pack
