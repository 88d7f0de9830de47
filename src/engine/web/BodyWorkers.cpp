/*
 * Hashes files on a few worker threads while their writer is still adding to them. The writer
 * reports progress with written(); once enough bytes wait, the stream queues itself, and run()
 * passes it to work(), which loops until it has caught up and then frees the worker. finish()
 * queues it once more if it is idle, and the pass that finds nothing left delivers the digest. The
 * scheduled_ flag, guarded by the stream's lock, keeps a stream on one worker at most, so the
 * hashing fields need no lock of their own.
 */
#include "engine/web/BodyWorkers.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/core/AsciiText.h"

namespace engine {

namespace {

// Small: a read of the page cache costs little, and four workers hold four of these.
constexpr std::size_t kReadSize = 16 * 1024;
// Write-back is started in pieces of this size at least.
constexpr std::uint64_t kWritebackStep = 2 * 1024 * 1024;

EVP_MD_CTX* ctx(void* p) { return static_cast<EVP_MD_CTX*>(p); }

}  // namespace

// --- the workers ---

std::shared_ptr<BodyWorkers::Stream> BodyWorkers::open(std::filesystem::path file, bool md5) {
  // The stream keeps a plain reference to these workers, so it must not be written to or finished
  // after they are destroyed.
  return std::make_shared<Stream>(*this, std::move(file), md5);
}

// A stream that cannot be queued is abandoned on the calling thread, after mutex_ is released, so
// its completion may run there.
void BodyWorkers::schedule(std::shared_ptr<Stream> stream) {
  std::string why = "request aborted: the network is shut down";
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      if (threads_.empty()) startThreads();
      if (!threads_.empty()) {
        ready_.push_back(std::move(stream));
        wake_.notify_one();
        // Leaving here matters: `stream` is empty after the move, and abandon() below would be
        // called on null.
        return;
      }
      why = "request aborted: no body worker could be started";
    }
  }
  stream->abandon(why);
}

// Called only while there are no threads, so a partial set, say two of four, keeps that size until
// stop() empties it.
void BodyWorkers::startThreads() {
  try {
    while (threads_.size() < threadCount_) threads_.emplace_back([this] { run(); });
  } catch (const std::system_error&) {
    // Fewer workers, or none: then the body fails at once instead of waiting for one.
  }
}

void BodyWorkers::run() {
  for (;;) {
    std::shared_ptr<Stream> stream;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
      // Tested before the queue is looked at, so waiting streams are left in ready_ for stop() to
      // abandon.
      if (stopping_) return;
      stream = std::move(ready_.front());
      ready_.pop_front();
    }
    stream->work();
  }
}

// The threads are joined without the lock, since each needs it to see stopping_. The flag is
// cleared only after the last join; cleared sooner, a worker could miss it, wait again and block
// the join. Must not be called on a worker, which would join itself.
void BodyWorkers::stop(const std::string& why) {
  std::vector<std::thread> threads;
  std::deque<std::shared_ptr<Stream>> left;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (auto& t : threads) t.join();
  {
    std::lock_guard lock(mutex_);
    left.swap(ready_);
    stopping_ = false;
  }
  for (auto& stream : left) stream->abandon(why);
}

// --- a stream ---

BodyWorkers::Stream::Stream(BodyWorkers& owner, std::filesystem::path file, bool md5)
    : owner_(owner), file_(std::move(file)) {
  // A digest that cannot start is only noted here; the completion reports it after finish().
  if (md5) {
    md5_ = EVP_MD_CTX_new();
    if (!md5_ || EVP_DigestInit_ex(ctx(md5_), EVP_md5(), nullptr) != 1) error_ = "cannot start an MD5 digest";
  }
}

BodyWorkers::Stream::~Stream() {
  if (md5_) EVP_MD_CTX_free(ctx(md5_));
  if (fd_ >= 0) ::close(fd_);
}

void BodyWorkers::Stream::written(std::uint64_t size) {
  std::unique_lock lock(mutex_);
  written_ = size;
  // With nothing hashed yet, written(500000) returns here, being under the 524288 of kStep, and
  // written(600000) queues the stream.
  if (scheduled_ || cancelled_ || size - hashedSoFar_ < kStep) return;
  scheduled_ = true;
  // Released first because schedule() may call abandon() on this thread, which takes the same
  // lock.
  lock.unlock();
  owner_.schedule(shared_from_this());
}

void BodyWorkers::Stream::finish(Completion then) {
  std::unique_lock lock(mutex_);
  if (cancelled_) return;
  finishing_ = true;
  then_ = std::move(then);
  // A stream already queued or running sees finishing_ in its next pass. work() clears scheduled_
  // under the same lock hold in which it finds nothing to do, so the request cannot fall between
  // the two.
  if (scheduled_) return;
  scheduled_ = true;
  lock.unlock();
  owner_.schedule(shared_from_this());
}

void BodyWorkers::Stream::cancel() {
  Completion dropped;  // freed outside the lock
  {
    std::lock_guard lock(mutex_);
    // Too late to stop a completion that work() has already taken out: that one still runs.
    cancelled_ = true;
    dropped = std::move(then_);
    then_ = nullptr;
  }
}

void BodyWorkers::Stream::abandon(const std::string& why) {
  Completion then;
  {
    std::lock_guard lock(mutex_);
    scheduled_ = false;
    // Without a finish() yet, the stream stays usable: scheduled_ is clear, so a later written()
    // or finish() can queue it again.
    if (cancelled_ || !finishing_) return;
    then = std::move(then_);
    then_ = nullptr;
    cancelled_ = true;
  }
  if (then) then(Failure(why), true);
}

bool BodyWorkers::Stream::hashUpTo(std::uint64_t end) {
  if (fd_ < 0) {
    fd_ = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      error_ = "cannot read " + file_.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  if (md5_) {
    buffer_.resize(kReadSize);
    while (hashed_ < end) {
      const std::size_t want = std::size_t(std::min<std::uint64_t>(end - hashed_, buffer_.size()));
      const ssize_t n = ::pread(fd_, buffer_.data(), want, off_t(hashed_));
      if (n < 0 && errno == EINTR) continue;
      // Zero bytes before `end` means the file holds less than the writer reported.
      if (n <= 0) {
        error_ = "cannot read " + file_.string() + ": " + (n < 0 ? std::strerror(errno) : "it is shorter than written");
        return false;
      }
      EVP_DigestUpdate(ctx(md5_), buffer_.data(), std::size_t(n));
      hashed_ += std::uint64_t(n);
    }
  } else {
    // Without a digest nothing is read; the position just moves on, so write-back and completion
    // work the same way.
    hashed_ = end;
  }
#ifdef __linux__
  // The file is usually flushed once complete: most of it is on its way to the disk by then.
  if (hashed_ - writebackFrom_ >= kWritebackStep) {
    ::sync_file_range(fd_, off_t(writebackFrom_), off_t(hashed_ - writebackFrom_), SYNC_FILE_RANGE_WRITE);
    // With hashed_ at 2500000 and a start of 0, the whole range is sent off, and the next one
    // waits until 4597152.
    writebackFrom_ = hashed_;
  }
#endif
  return true;
}

void BodyWorkers::Stream::work() {
  for (;;) {
    std::uint64_t end = 0;
    Completion then;
    {
      std::lock_guard lock(mutex_);
      hashedSoFar_ = hashed_;
      if (cancelled_) {
        scheduled_ = false;
        return;
      }
      end = written_;
      // An error ends the hashing but waits in error_ until finish() has supplied a completion to
      // tell.
      if (hashed_ >= end || !error_.empty()) {
        if (!finishing_) {
          scheduled_ = false;
          return;
        }
        then = std::move(then_);
        then_ = nullptr;
        cancelled_ = true;  // finished: nothing more is taken
      }
    }
    if (then) {
      // Closed before the completion, which runs the caller's step on the file.
      if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
      }
      if (!error_.empty()) {
        then(Failure(error_), false);
        return;
      }
      std::string digest;
      if (md5_) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned size = 0;
        EVP_DigestFinal_ex(ctx(md5_), out, &size);
        digest = lowerHex(std::span<const std::uint8_t>(out, size));
      }
      then(std::move(digest), false);
      return;
    }
    hashUpTo(end);
  }
}

}  // namespace engine
