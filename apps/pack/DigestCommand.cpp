// shell-pack digest [--algorithm md5|sha1] FILE...: the digest of each file as lower-case hex,
// the form the manifests carry.

#include <iostream>
#include <memory>
#include <vector>

#include "PackCommands.h"
#include "shell/crypto/HashUtil.h"
#include "shell/crypto/Md5Util.h"

namespace pack {

// Hashes the files in the order given and prints each line once its digest is ready, so when one
// file fails the lines before it are already out and the files after it are not read.
void addDigestCommand(CLI::App& app) {
  struct Options {
    std::string algorithm = "md5";
    std::vector<std::string> files;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("digest", "Print the MD5 (default) or SHA-1 of files as lower-case hex");
  cmd->add_option("-a,--algorithm", o->algorithm, "md5 or sha1")->check(CLI::IsMember({"md5", "sha1"}))->capture_default_str();
  cmd->add_option("FILE", o->files, "Files to digest")->required()->check(CLI::ExistingFile);
  cmd->callback([o] {
    for (const auto& f : o->files) {
      try {
        // IsMember has limited the option to two values, so whatever is not sha1 here is md5.
        const std::string hex = o->algorithm == "sha1" ? shell::HashUtil::GetFile(f) : shell::Md5Util::GetFile(f);
        std::cout << hex << "  " << f << "\n";
      } catch (const std::exception& e) {
        throw PackError(e.what());
      }
    }
  });
}

}  // namespace pack
