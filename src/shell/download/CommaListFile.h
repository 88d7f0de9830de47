#pragma once
// A text record file of the download side: every entry preceded by a comma, no line breaks
// (",a,b,c"), UTF-8 without byte order mark. Reading splits the text at every comma and takes
// every piece, the empty first one included.
//
// The owner keeps the whole text; Write() appends only what was added since the last write
// while the file holds the rest, and rewrites the file whole after anything that may have
// parted the two (a new record, a deleted file, a failed write). Plain writes, not atomic:
// a torn append loses at most the entries it carried, which are then fetched again. Writes
// are not flushed; Sync() makes everything written so far durable, so an owner can write
// several times and flush once.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/storage/FileSink.h"

namespace shell {

class CommaListFile {
 public:
  CommaListFile() = default;
  explicit CommaListFile(std::string path, engine::FileSystemCalls* calls = nullptr)
      : path_(std::move(path)), calls_(calls) {}

  const std::string& path() const { return path_; }

  // The pieces of a record text: ",a,b" gives "", "a", "b".
  static std::vector<std::string> Split(std::string_view text);

  // Makes the file hold `wholeText`, whose tail `added` is all that was added since the last
  // successful write. A failed write names the path and the reason.
  engine::Status Write(const std::string& wholeText, std::string_view added);
  // Flushes what was written since the last sync (and the folder after the file was made
  // anew); nothing to do when nothing was. A failure names the path and the reason.
  engine::Status Sync();
  // The whole text of the file, or why it cannot be read; once read, the file counts as in
  // step with the text.
  engine::Result<std::string> Read();
  // Deletes the file; a failure when it exists and cannot be deleted.
  engine::Status Delete();
  // The next write rewrites the file whole.
  void MarkOutOfStep() { inStep_ = false; }
  // The file holds exactly the owner's text (read by someone else, or absent for "").
  void MarkInStep() { inStep_ = true; }

 private:
  engine::FileSystemCalls& calls() const { return calls_ ? *calls_ : engine::FileSystemCalls::posix(); }

  std::string path_;
  engine::FileSystemCalls* calls_ = nullptr;  // null: the operating system's
  bool inStep_ = false;  // the file holds exactly the text of the last successful write
  bool unsynced_ = false;        // written since the last sync
  bool folderUnsynced_ = false;  // rewritten whole (perhaps made) since the last sync
};

}  // namespace shell
