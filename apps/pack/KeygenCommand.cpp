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
#include "shell/crypto/RSAHelper.h"

namespace fs = std::filesystem;

namespace pack {

namespace {

// Written under a temporary name with its final mode from the start, then renamed.
void writeKeyFile(const fs::path& path, const std::string& content, mode_t mode) {
  const std::string tmp = path.string() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  auto fail = [&](const char* what) {
    const std::string why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    throw PackError(std::string("cannot ") + what + " '" + path.string() + "': " + why);
  };
  if (fd < 0) fail("create");
  if (::fchmod(fd, mode) != 0) fail("protect");
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("write");
    done += std::size_t(n);
  }
  if (::fsync(fd) != 0) fail("flush");
  ::close(fd);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    throw PackError("cannot write '" + path.string() + "': " + why);
  }
}

}  // namespace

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
    writeKeyFile(privateFile, pair.privateKeyXml + "\n", 0600);
    writeKeyFile(publicFile, pair.publicKeyXml + "\n", 0644);
    std::cout << "wrote " << publicFile.string() << " and " << privateFile.string() << "\n";
  });
}

}  // namespace pack
