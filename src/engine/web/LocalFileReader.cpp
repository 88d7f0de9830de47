#include "engine/web/LocalFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/storage/ArchiveReader.h"

namespace engine {

namespace {

constexpr std::size_t kChunk = 256 * 1024;
constexpr std::size_t kMaxCachedArchives = 8;
constexpr const char* kShutDown = "request aborted: the local reader is shut down";

struct Registry {
  std::mutex mutex;  // guards reader and exited
  std::unique_ptr<LocalFileReader> reader;
  bool exited = false;
};

Registry& registry() {
  static Registry* instance = new Registry;  // never destroyed; see WebTransport
  return *instance;
}

struct ExitGuard {
  ~ExitGuard() {
    LocalFileReader::shutdown();
    std::lock_guard lock(registry().mutex);
    registry().exited = true;
  }
};

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

LocalFileReader::LocalFileReader() { thread_ = std::thread([this] { run(); }); }

LocalFileReader::~LocalFileReader() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  for (auto& job : jobs_) job.state->finish(WebResult::ConnectionError, 0, kShutDown);
}

void LocalFileReader::submit(std::shared_ptr<WebRequestState> state, WebAddress address) {
  auto& reg = registry();
  std::unique_lock lock(reg.mutex);
  if (reg.exited) {
    lock.unlock();
    state->finish(WebResult::ConnectionError, 0, kShutDown);
    return;
  }
  if (!reg.reader) {
    static ExitGuard guard;
    reg.reader.reset(new LocalFileReader);
  }
  {
    std::lock_guard queueLock(reg.reader->queueMutex_);
    reg.reader->jobs_.push_back(Job{std::move(state), std::move(address)});
  }
  reg.reader->wake_.notify_one();
}

void LocalFileReader::shutdown() {
  std::unique_ptr<LocalFileReader> reader;
  {
    std::lock_guard lock(registry().mutex);
    reader = std::move(registry().reader);
  }
  reader.reset();
}

void LocalFileReader::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(queueMutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (job.state->cancelled.load()) continue;
    if (job.address.kind == WebAddress::Kind::ArchiveEntry) {
      readEntry(*job.state, job.address.path, job.address.entry);
    } else {
      readFile(*job.state, job.address.path);
    }
  }
}

void LocalFileReader::readFile(WebRequestState& state, const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    state.finish(WebResult::ConnectionError, 0, "cannot open file " + inQuotes(path) + ": " + std::strerror(errno));
    return;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      ::close(fd);
      state.finish(WebResult::ConnectionError, 0, "cannot read file " + inQuotes(path) + ": it is a directory");
      return;
    }
    if (S_ISREG(info.st_mode)) state.data.reserve(static_cast<std::size_t>(info.st_size));
  }
  std::vector<std::uint8_t> chunk(kChunk);
  for (;;) {
    if (state.cancelled.load()) break;  // disposed: stop early, nobody reads the outcome
    ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      state.data.clear();
      state.finish(WebResult::ConnectionError, 0, "cannot read file " + inQuotes(path) + ": " + std::strerror(err));
      return;
    }
    if (n == 0) break;
    state.data.insert(state.data.end(), chunk.begin(), chunk.begin() + n);
  }
  ::close(fd);
  if (state.cancelled.load()) return;
  state.finish(WebResult::Success, 0, {});
}

std::shared_ptr<ArchiveReader> LocalFileReader::archiveFor(const std::string& path, std::string& error) {
  struct stat info {};
  bool statted = ::stat(path.c_str(), &info) == 0;
  long long modified = statted ? static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec : 0;
  unsigned long long size = statted ? static_cast<unsigned long long>(info.st_size) : 0;
  auto it = archives_.find(path);
  if (it != archives_.end() && statted && it->second.modified == modified && it->second.size == size) {
    return it->second.archive;
  }
  if (it != archives_.end()) archives_.erase(it);
  auto opened = ArchiveReader::open(path);
  if (!opened.archive) {
    error = opened.error;
    return nullptr;
  }
  if (archives_.size() >= kMaxCachedArchives) archives_.clear();
  archives_[path] = CachedArchive{opened.archive, modified, size};
  return opened.archive;
}

void LocalFileReader::readEntry(WebRequestState& state, const std::string& archivePath, const std::string& entry) {
  std::string error;
  auto archive = archiveFor(archivePath, error);
  if (!archive) {
    state.finish(WebResult::ConnectionError, 0, error);
    return;
  }
  auto read = archive->read(entry);
  if (state.cancelled.load()) return;
  if (!read.ok()) {
    state.finish(WebResult::ConnectionError, 0, read.error);
    return;
  }
  state.data = std::move(read.data);
  state.finish(WebResult::Success, 0, {});
}

}  // namespace engine
