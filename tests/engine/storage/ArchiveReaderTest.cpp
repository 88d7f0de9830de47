#include "engine/storage/ArchiveReader.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/TempDir.h"
#include "support/ZipBuilder.h"

namespace {

using engine::ArchiveReader;
using testsupport::TempDir;
using testsupport::ZipBuilder;

std::string asText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ArchiveReaderNames, NormalizesSafeNamesAndRefusesOthers) {
  struct Case {
    const char* name;
    const char* expected;  // null: refused
  };
  const Case cases[] = {
      {"a", "a"},          {"a/b.txt", "a/b.txt"}, {"a//./b", "a/b"}, {"./a", "a"},   {"a/", "a"},
      {"", nullptr},       {"/etc/passwd", nullptr}, {"../x", nullptr}, {"a/../b", nullptr}, {"a/..", nullptr},
      {"a\\b", nullptr},   {"..\\x", nullptr},      {"C:/x", nullptr}, {".", nullptr},   {"./", nullptr},
      {".//C:/x", nullptr},  // a drive letter that shows only once normalized
  };
  for (const auto& c : cases) {
    std::string error;
    auto normalized = ArchiveReader::normalizeEntryName(c.name, &error);
    if (c.expected) {
      ASSERT_TRUE(normalized) << c.name << ": " << error;
      EXPECT_EQ(*normalized, c.expected) << c.name;
    } else {
      EXPECT_FALSE(normalized) << c.name << " -> " << normalized.value_or("");
      EXPECT_NE(error.find(c.name), std::string::npos) << "error should name the entry: " << error;
    }
  }
}

// The same package as a zip file and as a directory must read the same.
class ArchiveReaderKinds : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    binary_.resize(300000);
    for (std::size_t i = 0; i < binary_.size(); ++i) binary_[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    if (GetParam()) {
      path_ = dir_ / "package.zip";
      ZipBuilder()
          .addDirectory("assets")
          .add("assets/version", "{\"v\":1}")
          .add("assets/AssetBundles/dep.all", binary_)
          .add("resources/empty.txt", "")
          .write(path_);
    } else {
      path_ = dir_ / "package";
      std::filesystem::create_directories(path_ / "assets/AssetBundles");
      std::filesystem::create_directories(path_ / "resources");
      testsupport::writeFile(path_ / "assets/version", "{\"v\":1}");
      testsupport::writeFile(path_ / "assets/AssetBundles/dep.all", std::string(binary_.begin(), binary_.end()));
      testsupport::writeFile(path_ / "resources/empty.txt", "");
      testsupport::writeFile(dir_ / "secret.txt", "outside");
    }
  }

  TempDir dir_;
  std::filesystem::path path_;
  std::vector<std::uint8_t> binary_;
};

TEST_P(ArchiveReaderKinds, ReadsEntriesAndReportsMissingOnes) {
  auto opened = ArchiveReader::open(path_);
  ASSERT_TRUE(opened.archive) << opened.error;
  const auto& archive = *opened.archive;
  EXPECT_EQ(archive.isZip(), GetParam());

  EXPECT_TRUE(archive.exists("assets/version"));
  EXPECT_TRUE(archive.exists("assets//./version"));
  EXPECT_FALSE(archive.exists("assets"));  // a directory is no entry
  EXPECT_FALSE(archive.exists("assets/missing"));
  EXPECT_EQ(archive.entrySize("assets/AssetBundles/dep.all"), binary_.size());
  EXPECT_EQ(archive.entrySize("resources/empty.txt"), 0u);

  auto version = archive.read("assets/version");
  ASSERT_TRUE(version.ok()) << version.error;
  EXPECT_EQ(asText(version.data), "{\"v\":1}");
  auto big = archive.read("assets/AssetBundles/dep.all");
  ASSERT_TRUE(big.ok()) << big.error;
  EXPECT_EQ(big.data, binary_);
  auto empty = archive.read("resources/empty.txt");
  ASSERT_TRUE(empty.ok()) << empty.error;
  EXPECT_TRUE(empty.data.empty());

  auto missing = archive.read("assets/missing");
  EXPECT_EQ(missing.status, ArchiveReader::ReadStatus::NotFound);
  EXPECT_NE(missing.error.find("assets/missing"), std::string::npos) << missing.error;
  EXPECT_NE(missing.error.find(path_.string()), std::string::npos) << missing.error;

  EXPECT_EQ(archive.list(), (std::vector<std::string>{"assets/AssetBundles/dep.all", "assets/version",
                                                      "resources/empty.txt"}));
  EXPECT_EQ(archive.list("assets/"), (std::vector<std::string>{"assets/AssetBundles/dep.all", "assets/version"}));
}

TEST_P(ArchiveReaderKinds, RefusesNamesThatLeaveTheArchive) {
  auto archive = ArchiveReader::open(path_).archive;
  ASSERT_TRUE(archive);
  for (const char* name : {"../secret.txt", "assets/../../secret.txt", "/etc/hostname", "assets\\version"}) {
    auto read = archive->read(name);
    EXPECT_EQ(read.status, ArchiveReader::ReadStatus::InvalidName) << name;
    EXPECT_TRUE(read.data.empty());
    EXPECT_NE(read.error.find(name), std::string::npos) << read.error;
    EXPECT_FALSE(archive->exists(name)) << name;
    EXPECT_FALSE(archive->entrySize(name)) << name;
  }
}

TEST_P(ArchiveReaderKinds, ConcurrentReadsAgree) {
  auto archive = ArchiveReader::open(path_).archive;
  ASSERT_TRUE(archive);
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        auto read = archive->read(i % 2 ? "assets/version" : "assets/AssetBundles/dep.all");
        if (!read.ok() || read.data.size() != (i % 2 ? 7u : binary_.size())) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(ZipAndDirectory, ArchiveReaderKinds, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Zip" : "Directory"; });

TEST(ArchiveReader, ZipEntriesWithUnsafeNamesAreIgnored) {
  TempDir dir;
  auto path = dir / "evil.zip";
  ZipBuilder().add("../evil", "x").add("/abs", "y").add("a\\b", "z").add("good/file", "ok").write(path);
  auto archive = ArchiveReader::open(path).archive;
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->list(), std::vector<std::string>{"good/file"});
  EXPECT_EQ(archive->read("../evil").status, ArchiveReader::ReadStatus::InvalidName);
  EXPECT_EQ(archive->read("evil").status, ArchiveReader::ReadStatus::NotFound);
  EXPECT_EQ(asText(archive->read("good/file").data), "ok");
}

TEST(ArchiveReader, OpenFailuresNameThePath) {
  TempDir dir;
  auto notZip = dir / "not-a.zip";
  testsupport::writeFile(notZip, "this is not a zip archive");
  for (const auto& path : {dir / "missing.zip", notZip}) {
    auto opened = ArchiveReader::open(path);
    EXPECT_FALSE(opened.archive) << path;
    EXPECT_NE(opened.error.find(path.string()), std::string::npos) << opened.error;
  }
}

}  // namespace
