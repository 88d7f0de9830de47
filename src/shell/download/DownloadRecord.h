#pragma once
// The record of one download task: the paths it has stored, in the order they were stored,
// kept in a comma list file (CommaListFile: ",a,b,c"). Its text is the whole list; a path is
// recorded once. No engine objects and no Lua.
//
// A record with no file (the task id would put it outside the data directory) keeps its text
// in memory only. Add() writes without flushing; Sync() flushes, so a task that stores several
// files in one frame flushes its record once, after the files themselves are durable.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Result.h"
#include "shell/download/CommaListFile.h"

namespace shell {

class DownloadRecord {
  struct SharedFile;

 public:
  DownloadRecord() = default;
  // The record kept in the file at `path`; "" keeps no file.
  explicit DownloadRecord(std::string path, engine::FileSystemCalls* calls = nullptr)
      : file_(std::make_shared<SharedFile>(std::move(path), calls)) {}

  const std::string& path() const { return file_->file.path(); }
  // ",a,b": a comma before every recorded path.
  const std::string& text() const { return text_; }
  bool Contains(const std::string& path) const { return recorded_.count(path) > 0; }

  // Reads the file, when there is one: its text becomes the record's, and its pieces (every
  // one, the empty first one included) are returned. None without a file; a failure when the
  // file cannot be read (the record stays as it was).
  engine::Result<std::vector<std::string>> Read();
  // Records a stored path and writes the file; a failure ("cannot record the stored file P:
  // ...") when the file cannot be written, and the path is then not recorded.
  engine::Status Add(const std::string& path);
  // Makes what Add() wrote durable; a failure ("cannot flush P: ...") when it cannot.
  engine::Status Sync();

  // The batched way, for a worker: Stage() records a path in memory only; TakeWrite() hands
  // what was staged since the last take to a write that any one thread may run later (it
  // writes and flushes the file). The record's text is the staged one at once.
  void Stage(const std::string& path);
  bool HasStaged() const { return !staged_.empty(); }
  class Write {
   public:
    engine::Status operator()() const;

   private:
    friend class DownloadRecord;
    std::shared_ptr<SharedFile> file_;
    std::string whole_, added_;
  };
  Write TakeWrite();

  // Deletes the file when there is one; the text stays. A failure when it cannot.
  engine::Status Delete();

 private:
  struct SharedFile {
    SharedFile(std::string path, engine::FileSystemCalls* calls) : file(std::move(path), calls) {}
    std::mutex mutex;  // guards file: a worker may be writing it
    CommaListFile file;
  };
  std::shared_ptr<SharedFile> file_ = std::make_shared<SharedFile>(std::string(), nullptr);
  std::string text_;
  std::string staged_;  // ",a,b" staged since the last TakeWrite
  std::unordered_set<std::string> recorded_;  // the paths in text_
};

}  // namespace shell
