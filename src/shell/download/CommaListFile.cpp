#include "shell/download/CommaListFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "shell/download/TextFile.h"

namespace shell {

// A text without a comma, the empty text included, gives one piece, so the result is never empty.
std::vector<std::string> CommaListFile::Split(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

engine::Status CommaListFile::Write(const std::string& wholeText, std::string_view added) {
  auto failed = [&] { return engine::Failure("cannot write " + path_ + ": " + std::strerror(errno)); };
  const bool append = inStep_;
  std::string_view bytes = append ? added : std::string_view(wholeText);
  inStep_ = false;
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  int fd = calls().open(path_.c_str(), flags, 0644);
  if (fd < 0 && errno == ENOENT) {
    // A task id with a folder in it: the folder is made on the first write.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    if (!ec) fd = calls().open(path_.c_str(), flags, 0644);
  }
  if (fd < 0) return failed();
  unsynced_ = true;
  if (!append) folderUnsynced_ = true;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = calls().write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      auto failure = failed();
      calls().close(fd);
      return failure;
    }
    done += std::size_t(n);
  }
  if (calls().close(fd) != 0) return failed();
  inStep_ = true;
  return engine::Status::success();
}

engine::Status CommaListFile::Sync() {
  if (!unsynced_) return engine::Status::success();
  const int fd = calls().open(path_.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return engine::Failure("cannot flush " + path_ + ": " + std::strerror(errno));
  const int synced = calls().fsync(fd);
  const int err = errno;
  calls().close(fd);
  if (synced != 0) return engine::Failure("cannot flush " + path_ + ": " + std::strerror(err));
  unsynced_ = false;
  if (folderUnsynced_) {
    engine::FileSink::syncDirectory(std::filesystem::path(path_).parent_path(), calls());
    folderUnsynced_ = false;
  }
  return engine::Status::success();
}

engine::Result<std::string> CommaListFile::Read() {
  auto text = ReadTextFile(path_);
  if (text) inStep_ = true;
  return text;
}

engine::Status CommaListFile::Delete() {
  inStep_ = false;
  unsynced_ = false;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
  if (ec) return engine::Failure("cannot delete " + path_ + ": " + ec.message());
  return engine::Status::success();
}

}  // namespace shell
