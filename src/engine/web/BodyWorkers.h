#pragma once
// The threads that finish large file bodies off the network thread: each file written by a
// transfer that has a finishing step (WebRequest::setFileStep) gets a Stream, which hashes the
// file with MD5 as it grows (read back from the page cache, trailing the writes by at most
// kStep bytes) and starts the kernel's write-back of what it hashed, so when the last byte
// lands the digest is ready and a flush has little left. After the last write the stream
// hashes the rest and hands the digest to its completion, which runs the step on the same
// worker. Hashing on the one network thread instead would make it the bottleneck of every
// transfer.
//
// A stream runs on one worker at a time; any number of streams share the workers. The owner
// (the web transport) stops them after its network thread: running work ends, and a stream
// still waiting for a worker gets its completion with a failure, so nothing hangs or leaks.
// The threads start with the first stream and again after a stop.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

class BodyWorkers {
 public:
  // Bytes a stream lets pile up before it is handed to a worker.
  static constexpr std::uint64_t kStep = 512 * 1024;

  class Stream;
  // With the digest (lower-case hex, "" when not asked for), or why there is none; `stopped`
  // when the workers stopped before the stream was done.
  using Completion = std::function<void(Result<std::string> digest, bool stopped)>;

  explicit BodyWorkers(unsigned threads = 4) : threadCount_(threads) {}
  ~BodyWorkers() { stop(); }
  BodyWorkers(const BodyWorkers&) = delete;
  BodyWorkers& operator=(const BodyWorkers&) = delete;

  // A stream for `file`, which the caller writes and reports with written(); `md5`: hash it.
  std::shared_ptr<Stream> open(std::filesystem::path file, bool md5);
  // Waits for running work; streams still queued get their completion with `why`.
  void stop(const std::string& why = "request aborted: the network is shut down");

 private:
  void schedule(std::shared_ptr<Stream> stream);
  // Under mutex_: as many threads as the system gives, up to the count asked for.
  void startThreads();
  void run();

  unsigned threadCount_;
  std::mutex mutex_;  // guards ready_, threads_, stopping_
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Stream>> ready_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

class BodyWorkers::Stream : public std::enable_shared_from_this<Stream> {
 public:
  Stream(BodyWorkers& owner, std::filesystem::path file, bool md5);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // The writer's side, one thread at a time.
  // The file now holds `size` bytes (a resumed file's kept ones included).
  void written(std::uint64_t size);
  // After the last write: hash the rest, then call `then` on a worker.
  void finish(Completion then);
  // The body is dropped: no completion, the worker stops at its next step. Any thread.
  void cancel();

 private:
  friend class BodyWorkers;
  // On a worker: hashes what was written; runs the completion once everything is.
  void work();
  // The stream is dropped unfinished (its workers stopped).
  void abandon(const std::string& why);
  bool hashUpTo(std::uint64_t end);

  BodyWorkers& owner_;
  const std::filesystem::path file_;

  std::mutex mutex_;  // guards written_, hashedSoFar_, scheduled_, finishing_, cancelled_, then_
  std::uint64_t written_ = 0;
  std::uint64_t hashedSoFar_ = 0;  // the worker's progress, as the writer sees it
  bool scheduled_ = false;         // queued or running on a worker
  bool finishing_ = false;
  bool cancelled_ = false;
  Completion then_;

  // The worker's, one at a time.
  void* md5_ = nullptr;  // EVP_MD_CTX, kept out of this header
  int fd_ = -1;
  std::uint64_t hashed_ = 0;
  std::uint64_t writebackFrom_ = 0;
  std::string error_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace engine
