/*
 * Runs a file sink against real files in temporary directories. Opening a target sends the written
 * bytes to a separate partial file beside it, and a commit moves that file into the target's
 * place. The tests end a sink in different ways: by commit, by a failed commit, by destruction or
 * by keep(). Each then checks the target and the partial file on disk, since a partial file left
 * behind is what a later open with resume continues.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/storage/FileSink.h"
#include "support/TempDir.h"

using engine::FileSink;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FileSink, ACommittedFileAppearsWholeAndOnlyThen) {
  // The "sub" folder is not created here, so open() has to make the missing parents of the target.
  testsupport::TempDir dir("sink");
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
  // The stream is a temporary that closes at the end of the statement, so "old" is on disk before
  // the sink opens.
  std::ofstream(target) << "old";
  {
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
  // "first half," is 11 bytes, so size() counts what the partial file held before this sink wrote
  // anything.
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
  ASSERT_TRUE(sink.open(target));
  sink.write("x");
  EXPECT_FALSE(sink.commit());
  EXPECT_NE(sink.error().find(target.string()), std::string::npos) << sink.error();
  // A failed commit also takes its partial file away, so a later resume finds no leftovers.
  EXPECT_FALSE(fs::exists(FileSink::partPath(target)));
}

TEST(FileSink, KeepLeavesThePartialFileForAResumedOpen) {
  testsupport::TempDir dir("sink");
  const fs::path target = dir.path() / "file.bin";
  {
    FileSink sink;
    ASSERT_TRUE(sink.open(target));
    sink.write("first,");
    sink.keep();
    // The second call checks that keep() can be repeated without harm to the file.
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

}  // namespace
