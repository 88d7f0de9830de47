/*
 * Answers web requests for local data, either a plain file or an entry of an archive, as jobs of
 * the engine. submit() queues a job holding the request's state, address and body, and read()
 * chooses the reader by the kind of address. Both readers announce the size with begin(), pass on
 * the bytes and report the outcome through finish(), with status 0 as there is no HTTP exchange.
 * Opened archives stay in a small cache shared by the jobs under archivesMutex_.
 */
#include "engine/web/LocalFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/storage/ArchiveReader.h"
#include "engine/web/ResponseBody.h"

namespace engine {

namespace {

constexpr std::size_t kChunk = 256 * 1024;
constexpr std::size_t kMaxCachedArchives = 8;

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

LocalFileReader::LocalFileReader(Engine& engine) : engine_(engine) {}

JobHandle LocalFileReader::submit(std::shared_ptr<WebRequestState> state, WebAddress address) {
  // The body travels with the job: dropped unrun, it ends the request as aborted.
  auto body = std::make_shared<ResponseBody>(state);
  auto address_ = std::make_shared<WebAddress>(std::move(address));
  // The job holds a shared pointer to the reader, which therefore must itself be owned by one and
  // lives until the job is gone.
  return engine_.jobs().submit("web read " + state->url,
                               [self = shared_from_this(), body, state, address_] {
                                 if (state->cancelled.load()) return;
                                 self->read(*body, *state, *address_);
                               });
}

void LocalFileReader::read(ResponseBody& body, WebRequestState& state, const WebAddress& address) {
  if (address.kind == WebAddress::Kind::ArchiveEntry) {
    readEntry(body, state, address.path, address.entry);
  } else {
    readFile(body, state, address.path);
  }
}

void LocalFileReader::readFile(ResponseBody& body, WebRequestState& state, const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    body.finish(WebResult::ConnectionError, 0, "cannot open file " + inQuotes(path) + ": " + std::strerror(errno));
    return;
  }
  struct stat info {};
  // -1 stands for an unknown length: it stays so for a pipe or device, or when fstat fails, and
  // the loop below then simply reads to the end.
  std::int64_t size = -1;
  if (::fstat(fd, &info) == 0) {
    // On Linux a directory opens for reading without error and fails only at the first read, so it
    // is caught here with a clearer message.
    if (S_ISDIR(info.st_mode)) {
      ::close(fd);
      body.finish(WebResult::ConnectionError, 0, "cannot read file " + inQuotes(path) + ": it is a directory");
      return;
    }
    if (S_ISREG(info.st_mode)) size = info.st_size;
  }
  if (!body.begin(0, size, {}, false)) {
    ::close(fd);
    body.finish(WebResult::DataProcessingError, 0, {});
    return;
  }
  std::vector<std::uint8_t> chunk(kChunk);
  for (;;) {
    // Checked between chunks, so a cancelled request reads at most one more 256 KiB piece.
    if (state.cancelled.load()) break;  // disposed: stop early, nobody reads the outcome
    ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved before close(), which may overwrite errno.
      int err = errno;
      ::close(fd);
      // Drops the part already read, so a failed request does not keep half a file as its data.
      state.data.clear();
      body.finish(WebResult::ConnectionError, 0, "cannot read file " + inQuotes(path) + ": " + std::strerror(err));
      return;
    }
    if (n == 0) break;
    if (!body.write(chunk.data(), std::size_t(n))) break;
  }
  ::close(fd);
  body.finish(WebResult::Success, 0, {});  // a refused write or a cancel takes precedence
}

// Returns the cached archive while the file's time and size are unchanged, else opens it anew. The
// lock is held while opening, so jobs that want the same archive at once open it one time. The
// result is shared, so clearing the cache does not close an archive another job is reading.
std::shared_ptr<ArchiveReader> LocalFileReader::archiveFor(const std::string& path, std::string& error) {
  struct stat info {};
  bool statted = ::stat(path.c_str(), &info) == 0;
  // In nanoseconds, so a file replaced by one of equal size within the same second still counts as
  // changed: 5 s and 20 ns give 5000000020.
  long long modified = statted ? static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec : 0;
  unsigned long long size = statted ? static_cast<unsigned long long>(info.st_size) : 0;
  std::lock_guard lock(archivesMutex_);
  auto it = archives_.find(path);
  if (it != archives_.end() && statted && it->second.modified == modified && it->second.size == size) {
    return it->second.archive;
  }
  // Removed before opening, so a failed open leaves no stale entry behind.
  if (it != archives_.end()) archives_.erase(it);
  auto opened = ArchiveReader::open(path);
  if (!opened) {
    error = opened.error();
    return nullptr;
  }
  // A full cache is emptied whole: after the ninth archive it holds just that one.
  if (archives_.size() >= kMaxCachedArchives) archives_.clear();
  archives_[path] = CachedArchive{*opened, modified, size};
  return *opened;
}

void LocalFileReader::readEntry(ResponseBody& body, WebRequestState& state, const std::string& archivePath,
                                const std::string& entry) {
  std::string error;
  auto archive = archiveFor(archivePath, error);
  if (!archive) {
    body.finish(WebResult::ConnectionError, 0, error);
    return;
  }
  // Judged before reading, so an entry beyond the limit is never loaded.
  if (auto size = archive->entrySize(entry); size && !body.begin(0, std::int64_t(*size), {}, false)) {
    body.finish(WebResult::DataProcessingError, 0, {});
    return;
  }
  auto read = archive->read(entry);
  if (state.cancelled.load()) return;  // the body's destructor removes what it wrote
  if (!read.ok()) {
    body.finish(WebResult::ConnectionError, 0, read.error);
    return;
  }
  // Announced with the real length, as entrySize() may have given none.
  if (!body.begin(0, std::int64_t(read.data.size()), {}, false)) {
    body.finish(WebResult::DataProcessingError, 0, {});
    return;
  }
  body.take(std::move(read.data));
  body.finish(WebResult::Success, 0, {});
}

}  // namespace engine
