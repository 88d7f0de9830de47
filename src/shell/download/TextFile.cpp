#include "shell/download/TextFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace shell {

engine::Result<std::string> ReadTextFile(const std::string& path) {
  auto failed = [&] { return engine::Failure("cannot read " + path + ": " + std::strerror(errno)); };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed();
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      auto failure = failed();
      ::close(fd);
      return failure;
    }
    if (n == 0) break;
    text.append(buffer, std::size_t(n));
  }
  ::close(fd);
  return text;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  // Bytes of the form 10xxxxxx are skipped: "é" is C3 A9, so only C3 counts.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace shell
