// shell-pack keygen OUT_PREFIX: a new 1024-bit RSA pair in the XML key-value form, written to
// OUT_PREFIX.public.xml and OUT_PREFIX.private.xml (the private one readable by its owner only).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>

#include "PackCommands.h"
#include "PackFiles.h"
#include "shell/crypto/RSAHelper.h"

namespace fs = std::filesystem;

namespace pack {

void addKeygenCommand(CLI::App& app) {
  struct Options {
    std::string prefix;
    bool force = false;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand(
      "keygen", "Make a new 1024-bit RSA key pair in the XML form: OUT_PREFIX.public.xml and OUT_PREFIX.private.xml");
  cmd->add_option("OUT_PREFIX", o->prefix, "Path prefix of the two key files")->required();
  cmd->add_flag("--force", o->force, "Replace key files that exist already");
  cmd->callback([o] {
    // An empty prefix, or one naming a folder, would write hidden ".public.xml" files.
    if (o->prefix.empty() || !fs::path(o->prefix).has_filename())
      throw PackError("OUT_PREFIX must end in a file name, for example keys/server (got '" + o->prefix + "')");
    const fs::path publicFile = o->prefix + ".public.xml";
    const fs::path privateFile = o->prefix + ".private.xml";
    for (const auto& f : {publicFile, privateFile})
      if (!o->force && fs::exists(f)) throw PackError("'" + f.string() + "' exists; pass --force to replace it");
    if (const fs::path folder = publicFile.parent_path(); !folder.empty() && !fs::is_directory(folder))
      throw PackError("the folder '" + folder.string() + (fs::exists(folder) ? "' is not a folder" : "' does not exist"));
    const auto pair = shell::RSAHelper::GenerateKeyPair(1024);
    writeFileWithMode(privateFile, pair.privateKeyXml + "\n", 0600);
    writeFileWithMode(publicFile, pair.publicKeyXml + "\n", 0644);
    std::cout << "wrote " << publicFile.string() << " and " << privateFile.string() << "\n";
  });
}

}  // namespace pack
