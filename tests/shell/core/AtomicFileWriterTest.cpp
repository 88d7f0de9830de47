/*
 * Exercises the atomic writer against a real temporary directory. Content goes to a sibling file
 * named path + ".tmp", which is then renamed over the target, so a failure at either step leaves
 * what was at the target untouched. The tests block each step in turn and check the error text and
 * what remains on disk.
 */
#include "shell/core/AtomicFileWriter.h"

#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "support/TempDir.h"

using shell::AtomicFileWriter;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
namespace fs = std::filesystem;

TEST(AtomicFileWriter, CreatesTheDirectoryChainAndReplacesLeftoversAndOldContent) {
  TempDir dir;
  const auto path = (dir / "a/b/c/file.bin").string();
  AtomicFileWriter::WriteAllBytes(path, std::string_view("first content"));
  EXPECT_EQ(readFile(path), "first content");

  // Longer than the next content on purpose: if the leftover were not truncated or replaced, x
  // characters would trail after "second".
  writeFile(path + ".tmp", std::string(100, 'x'));  // an interrupted earlier write
  AtomicFileWriter::WriteAllBytes(path, std::string_view("second"));
  EXPECT_EQ(readFile(path), "second");
  EXPECT_FALSE(fs::exists(path + ".tmp"));

  // Empty content must still produce a file of zero bytes, replacing the old one.
  AtomicFileWriter::WriteAllBytes(path, std::string_view());
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(AtomicFileWriter, AFailedWriteLeavesTheOldFileAndReportsThePath) {
  TempDir dir;
  const auto path = (dir / "file.txt").string();
  AtomicFileWriter::WriteAllBytes(path, std::string_view("keep me"));
  fs::create_directory(path + ".tmp");  // the temporary name cannot be a file now
  writeFile(path + ".tmp/blocker", "x");
  try {
    AtomicFileWriter::WriteAllBytes(path, std::string_view("new"));
    FAIL() << "expected an I/O error";
  } catch (const engine::IOError& e) {
    EXPECT_NE(std::string(e.what()).find("file.txt.tmp"), std::string::npos);
  }
  EXPECT_EQ(readFile(path), "keep me");
}

TEST(AtomicFileWriter, AWriteThatFailsAtTheRenameRemovesItsTemporaryFileAndNamesTheReason) {
  TempDir dir;
  const auto path = (dir / "taken").string();
  // The temporary file can be written here, so the failure comes from the rename, and the message
  // names the target instead of the ".tmp" file.
  fs::create_directories(path + "/inside");  // a folder in the way: the rename cannot replace it
  try {
    AtomicFileWriter::WriteAllBytes(path, std::string_view("new"));
    FAIL() << "expected an I/O error";
  } catch (const engine::IOError& e) {
    EXPECT_NE(std::string(e.what()).find(path + ": Is a directory"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  EXPECT_TRUE(fs::is_directory(path + "/inside"));
}
