/*
 * Streams bytes through a POSIX descriptor into a temporary file and puts that file in place with
 * a rename. fd_ is the state the methods turn on: open() sets it, write() and commit() refuse to
 * work while it is negative, and commit(), keep() and abort() give it up. Descriptor work goes
 * through calls(), so an object set in Options::calls sees it, while missing folders are made
 * through std::filesystem. A failed step leaves its reason in error_ and returns false.
 */
#include "engine/storage/FileSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace fs = std::filesystem;

namespace engine {

int FileSystemCalls::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileSystemCalls::write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int FileSystemCalls::fsync(int fd) { return ::fsync(fd); }
int FileSystemCalls::close(int fd) { return ::close(fd); }
int FileSystemCalls::rename(const char* from, const char* to) { return ::rename(from, to); }
int FileSystemCalls::unlink(const char* path) { return ::unlink(path); }
int FileSystemCalls::size(int fd, std::uint64_t* bytes) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  *bytes = std::uint64_t(st.st_size);
  return 0;
}

FileSystemCalls& FileSystemCalls::posix() {
  static FileSystemCalls calls;
  return calls;
}

FileSink::FileSink(FileSink&& other) noexcept { *this = std::move(other); }

FileSink& FileSink::operator=(FileSink&& other) noexcept {
  if (this != &other) {
    // Drops this sink's own unfinished file while target_ and options_ still name it; after the
    // assignments below, its temporary path would be lost.
    abort();
    fd_ = std::exchange(other.fd_, -1);
    target_ = std::move(other.target_);
    options_ = other.options_;
    size_ = std::exchange(other.size_, 0);
    error_ = std::move(other.error_);
  }
  return *this;
}

fs::path FileSink::partPath(const fs::path& target) {
  fs::path p = target;
  p += ".part";
  return p;
}

fs::path FileSink::temporaryPath() const {
  fs::path p = target_;
  p += options_.temporarySuffix ? options_.temporarySuffix : ".part";
  return p;
}

void FileSink::syncDirectory(const fs::path& dir, FileSystemCalls& calls) {
  // A bare target such as "a.txt" has an empty parent path, which stands for the working
  // directory.
  int fd = calls.open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;  // some file systems refuse to open folders; the rename is still done
  calls.fsync(fd);
  calls.close(fd);
}

// Takes the error number by value, since the close and unlink inside abort() may overwrite errno.
bool FileSink::fail(const std::string& what, const fs::path& path, int err) {
  error_ = what + " " + path.string() + ": " + std::strerror(err);
  abort();
  return false;
}

bool FileSink::open(const fs::path& target, Options options) {
  abort();
  error_.clear();
  target_ = target;
  options_ = options;
  size_ = 0;
  const fs::path dir = target.parent_path();
  std::error_code ec;
  if (!dir.empty() && !fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) {
      error_ = "cannot create folder " + dir.string() + ": " + ec.message();
      return false;
    }
  }
  const fs::path part = temporaryPath();
  // O_CREAT is set either way, so a resume with no earlier file starts empty. With O_APPEND, 1000
  // bytes already there and 200 written give a size_ of 1200.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (options.resume ? O_APPEND : O_TRUNC);
  fd_ = calls().open(part.c_str(), flags, 0644);
  if (fd_ < 0) return fail("cannot create", part, errno);
  if (options.resume && calls().size(fd_, &size_) != 0) return fail("cannot read the size of", part, errno);
  return true;
}

bool FileSink::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) {
    if (error_.empty()) error_ = "write to a file sink that is not open";
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    // The system may take fewer bytes than asked: if 6 of 10 are written, the next turn offers the
    // remaining 4 from offset 6.
    ssize_t n = calls().write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write", target_, errno);
    }
    done += std::size_t(n);
  }
  size_ += bytes.size();
  return true;
}

bool FileSink::commit() {
  if (fd_ < 0) {
    if (error_.empty()) error_ = "commit of a file sink that is not open";
    return false;
  }
  const fs::path part = temporaryPath();
  // The content must be on disk before the name points at it, or a power loss can expose
  // an empty file under the final name.
  if (options_.durable && calls().fsync(fd_) != 0) return fail("cannot flush", target_, errno);
  // fd_ is given up before the close, so a later abort() or the destructor neither closes the same
  // number twice nor unlinks the committed file.
  int fd = std::exchange(fd_, -1);
  if (calls().close(fd) != 0) {
    int err = errno;
    calls().unlink(part.c_str());
    error_ = "cannot close " + target_.string() + ": " + std::strerror(err);
    return false;
  }
  // Returns before the rename and the folder sync, so both are left to the caller.
  if (options_.keepTemporaryName) return true;
  if (calls().rename(part.c_str(), target_.c_str()) != 0) {
    int err = errno;
    calls().unlink(part.c_str());
    error_ = "cannot write " + target_.string() + ": " + std::strerror(err);
    return false;
  }
  if (options_.durable) syncDirectory(target_.parent_path(), calls());
  return true;
}

void FileSink::keep() {
  if (fd_ < 0) return;
  calls().close(std::exchange(fd_, -1));
}

void FileSink::abort() {
  if (fd_ < 0) return;
  calls().close(std::exchange(fd_, -1));
  calls().unlink(temporaryPath().c_str());
}

}  // namespace engine
