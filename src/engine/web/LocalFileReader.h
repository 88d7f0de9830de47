#pragma once
// The local side of web requests: reads of files and archive entries, each run as a job of
// the engine's job service, so a big file never holds up a frame or the network thread.
// It is an engine service (webService<LocalFileReader>), made with the first local read.
// Archives opened for "jar:file://" reads stay open for the next read of the same archive
// until they change on disk.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/core/JobService.h"
#include "engine/web/WebAddress.h"
#include "engine/web/WebRequestState.h"

namespace engine {

class ArchiveReader;
class Engine;
class ResponseBody;

class LocalFileReader : public std::enable_shared_from_this<LocalFileReader> {
 public:
  explicit LocalFileReader(Engine& engine);
  LocalFileReader(const LocalFileReader&) = delete;
  LocalFileReader& operator=(const LocalFileReader&) = delete;

  // Queues a read of address (a File or ArchiveEntry address); the handle drops it while it
  // is queued. A read dropped with the engine ends as a connection error.
  JobHandle submit(std::shared_ptr<WebRequestState> state, WebAddress address);

 private:
  struct CachedArchive {
    std::shared_ptr<ArchiveReader> archive;
    long long modified = 0;
    unsigned long long size = 0;
  };

  void read(ResponseBody& body, WebRequestState& state, const WebAddress& address);
  void readFile(ResponseBody& body, WebRequestState& state, const std::string& path);
  void readEntry(ResponseBody& body, WebRequestState& state, const std::string& archivePath, const std::string& entry);
  std::shared_ptr<ArchiveReader> archiveFor(const std::string& path, std::string& error);

  Engine& engine_;
  std::mutex archivesMutex_;  // guards archives_
  std::unordered_map<std::string, CachedArchive> archives_;
};

}  // namespace engine
