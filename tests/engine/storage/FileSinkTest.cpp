/*
 * Follows a FileSink through its life: open() starts a partial file, write() appends to it, and
 * commit() renames it over the target. Destruction or a failure removes the partial file, while
 * keep() leaves it for a later open with resume set. RecordedCalls is passed in through the open
 * options to log the file system calls in order and to fail a chosen one, which lets the tests
 * check the order of flush and rename as well as the resulting files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "engine/storage/FileSink.h"
#include "support/TempDir.h"

using engine::FileSink;
namespace fs = std::filesystem;

namespace {

// The real calls, each noted with the file it touched ("fsync file.bin.part"); `failing`
// makes that call fail with EIO instead.
class RecordedCalls : public engine::FileSystemCalls {
 public:
  // One line for each call in the order made. Refused writes, flushes and renames are included,
  // because those are noted before they are refused; a refused open is not.
  std::vector<std::string> calls;
  // The bare name of the call to fail, such as "fsync". Only open, write, fsync and rename consult
  // it; close and unlink go through, so cleanup after a failure still works.
  std::string failing;

  int open(const char* path, int flags, mode_t mode) override {
    if (refuse("open")) return -1;
    const int fd = FileSystemCalls::open(path, flags, mode);
    // Later calls get only the descriptor, so its name is remembered here. The system reuses
    // closed numbers, and the next open then overwrites the old name.
    if (fd >= 0) names_[fd] = fs::path(path).filename().string();
    note("open " + fs::path(path).filename().string());
    return fd;
  }
  ssize_t write(int fd, const void* data, std::size_t size) override {
    note("write " + names_[fd]);
    return refuse("write") ? -1 : FileSystemCalls::write(fd, data, size);
  }
  int fsync(int fd) override {
    note("fsync " + names_[fd]);
    return refuse("fsync") ? -1 : FileSystemCalls::fsync(fd);
  }
  int close(int fd) override {
    note("close " + names_[fd]);
    return FileSystemCalls::close(fd);
  }
  int rename(const char* from, const char* to) override {
    note("rename " + fs::path(from).filename().string() + " " + fs::path(to).filename().string());
    return refuse("rename") ? -1 : FileSystemCalls::rename(from, to);
  }
  int unlink(const char* path) override {
    note("unlink " + fs::path(path).filename().string());
    return FileSystemCalls::unlink(path);
  }

 private:
  void note(std::string call) { calls.push_back(std::move(call)); }
  // Sets errno as a failing system call would, since the sink's message is expected to contain its
  // text. Callers add their note first, so nothing runs between setting errno and returning -1.
  bool refuse(const std::string& call) {
    if (call != failing) return false;
    errno = EIO;
    return true;
  }
  std::map<int, std::string> names_;
};

// A file that cannot be opened reads as empty text, so comparing with non-empty content also
// proves that the file exists.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FileSink, ACommittedFileAppearsWholeAndOnlyThen) {
  testsupport::TempDir dir("sink");
  // The "sub" folder does not exist; open() has to create it.
  const fs::path target = dir.path() / "sub" / "file.bin";
  FileSink sink;
  ASSERT_TRUE(sink.open(target)) << sink.error();
  EXPECT_TRUE(sink.write("hello "));
  EXPECT_TRUE(sink.write("world"));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::exists(FileSink::partPath(target)));
  ASSERT_TRUE(sink.commit()) << sink.error();
  EXPECT_EQ(slurp(target), "hello world");
  EXPECT_FALSE(fs::exists(FileSink::partPath(target)));
}

TEST(FileSink, AnAbortOrDestructionLeavesTheOldTargetAndNoPartialFile) {
  testsupport::TempDir dir("sink");
  const fs::path target = dir.path() / "file.bin";
  // The temporary stream closes at the end of the statement, so "old" is in the file before the
  // sink opens.
  std::ofstream(target) << "old";
  {
    // Leaves the scope without commit() or keep(), so the destructor has to discard the partial
    // file.
    FileSink sink;
    ASSERT_TRUE(sink.open(target));
    sink.write("new but unfinished");
  }
  EXPECT_EQ(slurp(target), "old");
  EXPECT_FALSE(fs::exists(FileSink::partPath(target)));
}

TEST(FileSink, AResumedSinkContinuesThePartialFile) {
  testsupport::TempDir dir("sink");
  const fs::path target = dir.path() / "file.bin";
  std::ofstream(FileSink::partPath(target)) << "first half,";
  FileSink sink;
  ASSERT_TRUE(sink.open(target, {.durable = false, .resume = true}));
  // The size counts what was already there: "first half," is 11 bytes.
  EXPECT_EQ(sink.size(), 11u);
  sink.write("second half");
  ASSERT_TRUE(sink.commit());
  EXPECT_EQ(slurp(target), "first half,second half");
}

TEST(FileSink, AFolderInTheWayIsAClearErrorNamingThePath) {
  testsupport::TempDir dir("sink");
  const fs::path target = dir.path() / "file.bin";
  fs::create_directories(target);  // the rename cannot replace a folder
  FileSink sink;
  // Opening and writing succeed because they touch only the partial file; the folder gets in the
  // way at the rename.
  ASSERT_TRUE(sink.open(target));
  sink.write("x");
  EXPECT_FALSE(sink.commit());
  EXPECT_NE(sink.error().find(target.string()), std::string::npos) << sink.error();
  EXPECT_FALSE(fs::exists(FileSink::partPath(target)));
}

TEST(FileSink, KeepLeavesThePartialFileForAResumedOpen) {
  testsupport::TempDir dir("sink");
  const fs::path target = dir.path() / "file.bin";
  {
    FileSink sink;
    ASSERT_TRUE(sink.open(target));
    sink.write("first,");
    // Called twice on purpose: the second call must neither fail nor remove the file.
    sink.keep();
    sink.keep();
  }  // destruction after keep() removes nothing
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(slurp(FileSink::partPath(target)), "first,");
  FileSink sink;
  ASSERT_TRUE(sink.open(target, {.durable = false, .resume = true}));
  sink.write("second");
  ASSERT_TRUE(sink.commit());
  EXPECT_EQ(slurp(target), "first,second");
}

// The content is on disk before the name points at it, and the new name before the commit
// returns: a power loss leaves the old file or the whole new one, never an empty one.
TEST(FileSink, ADurableCommitFlushesTheFileBeforeTheRenameAndTheFolderAfterIt) {
  testsupport::TempDir dir("sink");
  const fs::path target = dir.path() / "data" / "file.bin";
  RecordedCalls calls;
  FileSink sink;
  // Only calls is set, so the flushes expected below also show that durable is on by default.
  ASSERT_TRUE(sink.open(target, {.calls = &calls})) << sink.error();
  ASSERT_TRUE(sink.write("hello "));
  ASSERT_TRUE(sink.write("world"));
  ASSERT_TRUE(sink.commit()) << sink.error();
  EXPECT_EQ(slurp(target), "hello world");
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"open file.bin.part", "write file.bin.part", "write file.bin.part",
                                                   "fsync file.bin.part", "close file.bin.part",
                                                   "rename file.bin.part file.bin", "open data", "fsync data",
                                                   "close data"}));

  // Without durability nothing is flushed, and the rename is still the last step.
  RecordedCalls quick;
  // The same sink is opened again after its commit, now over an existing target, and logs into a
  // fresh recorder.
  ASSERT_TRUE(sink.open(target, {.durable = false, .calls = &quick}));
  ASSERT_TRUE(sink.write("again"));
  ASSERT_TRUE(sink.commit());
  EXPECT_EQ(quick.calls, (std::vector<std::string>{"open file.bin.part", "write file.bin.part", "close file.bin.part",
                                                    "rename file.bin.part file.bin"}));
}

TEST(FileSink, AFailedFlushOrRenameLeavesTheOldTargetAndNoPartialFile) {
  testsupport::TempDir dir("sink");
  const fs::path target = dir.path() / "file.bin";
  std::ofstream(target) << "old";
  for (const char* failing : {"write", "fsync", "rename"}) {
    SCOPED_TRACE(failing);
    RecordedCalls calls;
    calls.failing = failing;
    FileSink sink;
    ASSERT_TRUE(sink.open(target, {.calls = &calls}));
    // When the write fails, && skips commit(), so that row checks that a failed write alone cleans
    // up.
    EXPECT_EQ(sink.write("new") && sink.commit(), false);
    EXPECT_NE(sink.error().find(target.string() + ": " + std::strerror(EIO)), std::string::npos) << sink.error();
    EXPECT_EQ(slurp(target), "old");
    EXPECT_FALSE(fs::exists(FileSink::partPath(target)));
    // A failed write or flush must stop before the rename is tried, hence 0. A refused rename is
    // noted before it fails, hence 1, and it must not be retried.
    EXPECT_EQ(std::count(calls.calls.begin(), calls.calls.end(), "rename file.bin.part file.bin"),
              std::string(failing) == "rename" ? 1 : 0);
  }
}

}  // namespace
