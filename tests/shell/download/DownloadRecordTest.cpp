// The record of a download task without an engine: what it holds and writes, a record read
// back, one that keeps no file, and writes and reads that fail.

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/download/DownloadRecord.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using shell::DownloadRecord;
using testsupport::readFile;
using testsupport::writeFile;

TEST(DownloadRecord, EveryStoredPathOnceInOrderAndTheFileHoldsTheText) {
  testsupport::TempDir dir;
  DownloadRecord record((dir / "tdonwload_cache.txt").string());
  for (const char* path : {"a", "b/c", "a", "d"}) {
    const auto added = record.Add(path);
    EXPECT_TRUE(added) << added.error();
  }
  EXPECT_EQ(record.text(), ",a,b/c,d");
  EXPECT_EQ(readFile(dir / "tdonwload_cache.txt"), ",a,b/c,d");
  EXPECT_TRUE(record.Contains("b/c"));
  EXPECT_FALSE(record.Contains("c"));

  // A new record of the same file starts it afresh; one that reads it goes on from it.
  DownloadRecord fresh(record.path());
  ASSERT_TRUE(fresh.Add("e"));
  EXPECT_EQ(readFile(dir / "tdonwload_cache.txt"), ",e");
  writeFile(dir / "tdonwload_cache.txt", ",a,,b");
  DownloadRecord resumed(record.path());
  auto read = resumed.Read();
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, (std::vector<std::string>{"", "a", "", "b"}));
  EXPECT_TRUE(resumed.Add("a").ok() && resumed.Add("c").ok());
  EXPECT_EQ(readFile(dir / "tdonwload_cache.txt"), ",a,,b,c");

  // Delete takes the file, not the text; the next write holds the whole text again.
  EXPECT_TRUE(resumed.Delete());
  EXPECT_FALSE(fs::exists(dir / "tdonwload_cache.txt"));
  EXPECT_TRUE(resumed.Delete());  // nothing left to delete
  EXPECT_EQ(resumed.text(), ",a,,b,c");
  ASSERT_TRUE(resumed.Add("d"));
  EXPECT_EQ(readFile(dir / "tdonwload_cache.txt"), ",a,,b,c,d");
}

TEST(DownloadRecord, WithoutAFileOrAReadableOneTheRecordStaysAsItWas) {
  testsupport::TempDir dir;
  DownloadRecord none;
  EXPECT_TRUE(none.Add("a"));
  EXPECT_EQ(none.text(), ",a");
  EXPECT_EQ(none.Read().valueOr(std::vector<std::string>{"x"}), std::vector<std::string>{});
  EXPECT_EQ(none.text(), ",a");
  EXPECT_TRUE(none.Delete());

  DownloadRecord absent((dir / "absent").string());
  ASSERT_TRUE(absent.Add("a"));
  fs::remove(dir / "absent");
  EXPECT_EQ(absent.Read().valueOr(std::vector<std::string>{"x"}), std::vector<std::string>{});
  EXPECT_TRUE(absent.Contains("a"));

  // A folder where the file goes: the path is not recorded, and the read fails with a reason.
  const fs::path blocked = dir / "blocked";
  fs::create_directories(blocked);
  DownloadRecord record(blocked.string());
  const auto refused = record.Add("a");
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error().rfind("cannot record the stored file a: cannot write " + blocked.string(), 0), 0u)
      << refused.error();
  EXPECT_EQ(record.text(), "");
  EXPECT_FALSE(record.Contains("a"));
  const auto unread = record.Read();
  EXPECT_FALSE(unread);
  EXPECT_NE(unread.error(), "");
  fs::remove(blocked);
  ASSERT_TRUE(record.Add("b"));
  EXPECT_EQ(readFile(blocked), ",b");
}

}  // namespace
