#pragma once
// The local side of web requests: one worker thread that reads files and archive entries,
// so a big file never holds up a frame or the network thread. Archives opened for
// "jar:file://" reads stay open for the next read of the same archive until they change
// on disk.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/web/WebAddress.h"
#include "engine/web/WebRequestState.h"

namespace engine {

class ArchiveReader;

class LocalFileReader {
 public:
  // Queues a read of address (a File or ArchiveEntry address) for the worker.
  static void submit(std::shared_ptr<WebRequestState> state, WebAddress address);
  // Stops the worker; queued reads finish as connection errors.
  static void shutdown();

  LocalFileReader(const LocalFileReader&) = delete;
  LocalFileReader& operator=(const LocalFileReader&) = delete;
  ~LocalFileReader();

 private:
  struct Job {
    std::shared_ptr<WebRequestState> state;
    WebAddress address;
  };
  struct CachedArchive {
    std::shared_ptr<ArchiveReader> archive;
    long long modified = 0;
    unsigned long long size = 0;
  };

  LocalFileReader();
  void run();
  void readFile(WebRequestState& state, const std::string& path);
  void readEntry(WebRequestState& state, const std::string& archivePath, const std::string& entry);
  std::shared_ptr<ArchiveReader> archiveFor(const std::string& path, std::string& error);

  std::thread thread_;
  std::mutex queueMutex_;  // guards jobs_ and stopping_
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;

  std::unordered_map<std::string, CachedArchive> archives_;  // worker thread only
};

}  // namespace engine
