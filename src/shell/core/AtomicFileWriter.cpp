#include "shell/core/AtomicFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/Errors.h"

namespace fs = std::filesystem;

namespace shell {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
  throw engine::IOError(what + " '" + path + "': " + std::strerror(errno));
}

void syncDirectory(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // some file systems refuse to open directories; the rename is still done
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void AtomicFileWriter::WriteAllBytes(const std::string& path, std::string_view bytes) {
  WriteAllBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void AtomicFileWriter::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  const fs::path target(path);
  const fs::path dir = target.parent_path();
  std::error_code ec;
  if (!dir.empty() && !fs::exists(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) throw engine::IOError("cannot create directory '" + dir.string() + "': " + ec.message());
  }

  const std::string temp = path + ".tmp";
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) fail("cannot delete", temp);

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot create", temp);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      ::close(fd);
      errno = saved;
      fail("cannot write", temp);
    }
    done += std::size_t(n);
  }
  // The content must be on disk before the name points at it, or a power loss can expose
  // an empty file under the final name.
  if (::fsync(fd) != 0) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    fail("cannot flush", temp);
  }
  if (::close(fd) != 0) fail("cannot close", temp);

  // rename() replaces the target in one step, so there is no moment without a file at path.
  if (::rename(temp.c_str(), path.c_str()) != 0) fail("cannot rename onto", path);
  syncDirectory(dir);
}

}  // namespace shell
