/*
 * Checks ArchiveReader on packages made on the fly, as zip files and as plain directories. One
 * parameterized fixture writes the same package in both forms, so lookup, whole reads, listing,
 * streaming, concurrent reads and refused names go through identical checks. The other tests cover
 * single forms: zips with unsafe or repeated names, hand-written zip records that disagree with
 * their data, positions within a zip, and symlinks in a directory. Streaming tests pair the reader
 * with a FileSink, which has to be open before extract() runs and which extract() itself commits
 * or aborts.
 */
#include "engine/storage/ArchiveReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "engine/storage/FileSink.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"
#include "support/ZipBuilder.h"

namespace {

using engine::ArchiveReader;
using engine::FileSink;
using testsupport::TempDir;
using testsupport::ZipBuilder;

std::string asText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Empty and "." segments and a trailing slash drop out, so "a//./b" becomes "a/b". A ".." is
// refused even where it would stay inside, as in "a/../b"; so are a leading slash, a backslash, a
// drive letter and a name with nothing left after normalizing.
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
    auto normalized = ArchiveReader::normalizeEntryName(c.name);
    // Taken before the branch because the success case prints it too when its assertion fails.
    const std::string& error = normalized.error();
    if (c.expected) {
      ASSERT_TRUE(normalized) << c.name << ": " << error;
      EXPECT_EQ(*normalized, c.expected) << c.name;
    } else {
      EXPECT_FALSE(normalized) << c.name << " -> " << normalized.valueOr("");
      EXPECT_NE(error.find(c.name), std::string::npos) << "error should name the entry: " << error;
    }
  }
}

// The same package as a zip file and as a directory must read the same.
class ArchiveReaderKinds : public ::testing::TestWithParam<bool> {
 protected:
  // Writes the same three files in the form the parameter picks: true for a zip, false for a
  // directory. A change to one branch has to be made in the other, or the shared expectations stop
  // holding for both.
  void SetUp() override {
    // More than four 64 KiB buffers (262144 bytes), so the streaming test needs at least five
    // chunks.
    binary_.resize(300000);
    // The first bytes are 0, 221 and 187: 7919 >> 3 is 989, which the cast cuts to 221. The
    // pattern repeats only every 2048 bytes, so a dropped or doubled byte shifts what follows and
    // the comparison fails.
    for (std::size_t i = 0; i < binary_.size(); ++i) binary_[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    if (GetParam()) {
      path_ = dir_ / "package.zip";
      // "assets/version" goes in before "assets/AssetBundles/dep.all" although it sorts after it.
      // The streaming test relies on this to tell archive order from sorted order.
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
      // A real file just outside the package, so that a name climbing out with ".." would find
      // something if it were followed.
      testsupport::writeFile(dir_ / "secret.txt", "outside");
    }
  }

  TempDir dir_;
  // The zip file or the root folder of the directory form; open() takes either.
  std::filesystem::path path_;
  // The content of dep.all, kept to compare with what the reader returns; the concurrent test only
  // reads it.
  std::vector<std::uint8_t> binary_;
};

TEST_P(ArchiveReaderKinds, ReadsEntriesAndReportsMissingOnes) {
  auto opened = ArchiveReader::open(path_);
  ASSERT_TRUE(opened) << opened.error();
  // The first star reaches the pointer held by the result, the second the reader, so opened has to
  // outlive this reference.
  const auto& archive = **opened;
  EXPECT_EQ(archive.isZip(), GetParam());

  EXPECT_TRUE(archive.exists("assets/version"));
  // Lookups normalize the name first, so another spelling of an entry finds it.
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
  // An empty entry is a successful read without bytes; only the status tells it from a missing
  // one.
  auto empty = archive.read("resources/empty.txt");
  ASSERT_TRUE(empty.ok()) << empty.error;
  EXPECT_TRUE(empty.data.empty());

  // The error names both the entry and the archive, so a log line is enough to find the package
  // concerned.
  auto missing = archive.read("assets/missing");
  EXPECT_EQ(missing.status, ArchiveReader::ReadStatus::NotFound);
  EXPECT_NE(missing.error.find("assets/missing"), std::string::npos) << missing.error;
  EXPECT_NE(missing.error.find(path_.string()), std::string::npos) << missing.error;

  // Sorted by byte value, not in archive order: 'A' (65) comes before 'v' (118). Directories are
  // left out.
  EXPECT_EQ(archive.list(), (std::vector<std::string>{"assets/AssetBundles/dep.all", "assets/version",
                                                      "resources/empty.txt"}));
  EXPECT_EQ(archive.list("assets/"), (std::vector<std::string>{"assets/AssetBundles/dep.all", "assets/version"}));
}

TEST_P(ArchiveReaderKinds, RefusesNamesThatLeaveTheArchive) {
  auto archive = ArchiveReader::open(path_).valueOr(nullptr);
  ASSERT_TRUE(archive);
  // In the directory form the first two names lead to the real secret.txt, and the last would be
  // an existing entry if a backslash counted as a separator. The status has to be InvalidName, not
  // NotFound: the name itself is refused.
  for (const char* name : {"../secret.txt", "assets/../../secret.txt", "/etc/hostname", "assets\\version"}) {
    auto read = archive->read(name);
    EXPECT_EQ(read.status, ArchiveReader::ReadStatus::InvalidName) << name;
    EXPECT_TRUE(read.data.empty());
    EXPECT_NE(read.error.find(name), std::string::npos) << read.error;
    EXPECT_FALSE(archive->exists(name)) << name;
    EXPECT_FALSE(archive->entrySize(name)) << name;
  }
}

// Four threads share one reader with no lock of their own and alternate between a small and a
// large entry, so reads of different lengths overlap.
TEST_P(ArchiveReaderKinds, ConcurrentReadsAgree) {
  auto archive = ArchiveReader::open(path_).valueOr(nullptr);
  ASSERT_TRUE(archive);
  std::vector<std::thread> threads;
  // Atomic because the threads add to it at the same time; the verdict is given once, after the
  // joins.
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        auto read = archive->read(i % 2 ? "assets/version" : "assets/AssetBundles/dep.all");
        // The text {"v":1} is 7 bytes long. Odd rounds read it, even rounds the binary.
        if (!read.ok() || read.data.size() != (i % 2 ? 7u : binary_.size())) ++failures;
      }
    });
  }
  // Joined before the count is read and before the locals captured by reference go away;
  // destroying a thread that is still joinable ends the process.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST_P(ArchiveReaderKinds, StreamsEntriesInChunksIntoSinksAndStopsCleanly) {
  auto archive = ArchiveReader::open(path_).valueOr(nullptr);
  ASSERT_TRUE(archive);
  std::vector<std::pair<std::string, std::uint64_t>> entries;
  // Copies name and size into its own pairs, so the list does not depend on the EntryInfo after
  // the callback returns.
  archive->forEachEntry([&](const ArchiveReader::EntryInfo& e) { entries.emplace_back(e.name, e.size); });
  using Entries = std::vector<std::pair<std::string, std::uint64_t>>;
  const Entries inArchiveOrder{{"assets/version", 7}, {"assets/AssetBundles/dep.all", binary_.size()},
                               {"resources/empty.txt", 0}};
  // Swaps the first two entries, which is the only difference between the two orders for this
  // package.
  const Entries sorted{inArchiveOrder[1], inArchiveOrder[0], inArchiveOrder[2]};
  // A zip is visited in the order it stores its entries, a directory in sorted order.
  EXPECT_EQ(entries, GetParam() ? inArchiveOrder : sorted);

  // In several chunks, none larger than a chunk buffer.
  std::vector<std::uint8_t> joined;
  int chunks = 0;
  // Returning true asks for the next chunk. The chunks have to arrive in order, since they are
  // simply appended and compared with the whole content.
  auto streamed = archive->extract("assets/AssetBundles/dep.all", [&](std::span<const std::uint8_t> bytes) {
    ++chunks;
    EXPECT_LE(bytes.size(), 64u * 1024);
    joined.insert(joined.end(), bytes.begin(), bytes.end());
    return true;
  });
  ASSERT_TRUE(streamed.ok()) << streamed.error;
  EXPECT_EQ(streamed.bytes, binary_.size());
  EXPECT_EQ(joined, binary_);
  EXPECT_GT(chunks, 1);

  // The "out" folder does not exist yet; opening the sink has to create it.
  const auto target = dir_ / "out" / "dep.all";
  FileSink sink;
  ASSERT_TRUE(sink.open(target));
  // There is no commit() here: the overload taking a sink commits it on success, which is why the
  // target can be read right after.
  ASSERT_TRUE(archive->extract("assets/AssetBundles/dep.all", sink).ok());
  EXPECT_EQ(testsupport::readFile(target), std::string(binary_.begin(), binary_.end()));

  // Stopped by the callback or by the stop check: a sink is aborted, the old target stays.
  int calls = 0;
  // The first call returns true (1 < 2) and the second false (2 < 2), so a count that stays at 2
  // shows that no chunk is delivered after the refusal.
  auto byCallback = archive->extract("assets/AssetBundles/dep.all", [&](std::span<const std::uint8_t>) {
    return ++calls < 2;
  });
  EXPECT_EQ(byCallback.status, ArchiveReader::ReadStatus::Stopped);
  EXPECT_EQ(calls, 2);
  FileSink again;
  ASSERT_TRUE(again.open(target));
  // The last argument is the stop check. It answers true at once, while the sink is open over the
  // target committed above.
  auto byCheck = archive->extract("assets/AssetBundles/dep.all", again, [] { return true; });
  EXPECT_EQ(byCheck.status, ArchiveReader::ReadStatus::Stopped);
  // The sink is already closed while still in scope, so extract() aborted it and did not leave
  // that to the destructor.
  EXPECT_FALSE(again.isOpen());
  EXPECT_EQ(testsupport::readFile(target), std::string(binary_.begin(), binary_.end()));
  EXPECT_FALSE(std::filesystem::exists(FileSink::partPath(target)));

  auto missing = archive->extract("assets/missing", [](std::span<const std::uint8_t>) { return true; });
  EXPECT_EQ(missing.status, ArchiveReader::ReadStatus::NotFound);
}

// The optional second argument of read() caps the size of the result. Going over it gives an error
// and no data, not the first 1000 bytes.
TEST_P(ArchiveReaderKinds, AWholeReadOverItsLimitIsAClearError) {
  auto archive = ArchiveReader::open(path_).valueOr(nullptr);
  ASSERT_TRUE(archive);
  auto limited = archive->read("assets/AssetBundles/dep.all", 1000);
  EXPECT_EQ(limited.status, ArchiveReader::ReadStatus::ReadError);
  EXPECT_TRUE(limited.data.empty());
  EXPECT_NE(limited.error.find("assets/AssetBundles/dep.all"), std::string::npos) << limited.error;
  EXPECT_NE(limited.error.find("read limit of 1000"), std::string::npos) << limited.error;
  EXPECT_TRUE(archive->read("assets/version", ArchiveReader::SmallFileLimit).ok());
  EXPECT_TRUE(archive->read("assets/version", 7).ok());  // exactly at the limit
}

// Bool() yields false and true, and the lambda turns them into readable suffixes, as in
// ConcurrentReadsAgree/Zip. GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(ZipAndDirectory, ArchiveReaderKinds, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Zip" : "Directory"; });

// Such entries do not make open() fail; they are left out and the good one stays readable. They
// are not repaired either: "../evil" is not offered as "evil", so that lookup ends in NotFound.
TEST(ArchiveReader, ZipEntriesWithUnsafeNamesAreIgnored) {
  TempDir dir;
  auto path = dir / "evil.zip";
  ZipBuilder().add("../evil", "x").add("/abs", "y").add("a\\b", "z").add("good/file", "ok").write(path);
  auto archive = ArchiveReader::open(path).valueOr(nullptr);
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->list(), std::vector<std::string>{"good/file"});
  EXPECT_EQ(archive->read("../evil").status, ArchiveReader::ReadStatus::InvalidName);
  EXPECT_EQ(archive->read("evil").status, ArchiveReader::ReadStatus::NotFound);
  EXPECT_EQ(asText(archive->read("good/file").data), "ok");
}

// A missing file and a file that is no zip both fail in open() itself, not at the first read.
TEST(ArchiveReader, OpenFailuresNameThePath) {
  TempDir dir;
  auto notZip = dir / "not-a.zip";
  testsupport::writeFile(notZip, "this is not a zip archive");
  for (const auto& path : {dir / "missing.zip", notZip}) {
    auto opened = ArchiveReader::open(path);
    EXPECT_FALSE(opened) << path;
    EXPECT_NE(opened.error().find(path.string()), std::string::npos) << opened.error();
  }
}

// One stored entry whose central directory declares `declared` bytes and `crc` (a zip64
// record when the size needs one), whatever the data really is.
void writeLyingZip(const std::filesystem::path& path, const std::string& data, std::uint64_t declared,
                   std::uint32_t crc) {
  std::string out;
  // Low byte first, as zip records store numbers: u32(0x04034b50) appends 50 4b 03 04. The comma
  // operator runs its operands left to right, so the chained calls below lay out the fields in the
  // order written.
  auto u16 = [&](std::uint32_t v) { out += char(v & 0xff), out += char((v >> 8) & 0xff); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xffff), u16(v >> 16); };
  auto u64 = [&](std::uint64_t v) { u32(std::uint32_t(v)), u32(std::uint32_t(v >> 32)); };
  const std::string name = "big.bin";
  // The value 0xffffffff is itself the marker for a size kept elsewhere, so a declared size equal
  // to it needs the zip64 record too.
  const bool zip64 = declared >= 0xffffffffull;
  // The local header gives the true data length in both size fields and method 0, stored. Only the
  // CRC is taken from the caller here; the declared size goes into the central directory alone.
  u32(0x04034b50), u16(45), u16(0), u16(0), u16(0), u16(0x21), u32(crc), u32(std::uint32_t(data.size())),
      u32(std::uint32_t(data.size())), u16(std::uint32_t(name.size())), u16(0);
  out += name + data;
  // The end record has to point here. For "hello" it is 42: 30 bytes of header, 7 of name and 5 of
  // data.
  const std::size_t directory = out.size();
  // The compressed size is the true one, the uncompressed size the declared one. With zip64 the
  // 32-bit field holds the marker, and 12 bytes of extra data are announced to carry the real
  // number. The last field, 0, is the offset of the local header at the start of the file.
  u32(0x02014b50), u16(45), u16(45), u16(0), u16(0), u16(0), u16(0x21), u32(crc), u32(std::uint32_t(data.size())),
      u32(zip64 ? 0xffffffffu : std::uint32_t(declared)), u16(std::uint32_t(name.size())), u16(zip64 ? 12 : 0), u16(0),
      u16(0), u16(0), u32(0), u32(0);
  out += name;
  // Id 1, length 8 and an eight-byte size: 2 + 2 + 8 makes the 12 bytes announced above. It has to
  // follow the name directly.
  if (zip64) u16(1), u16(8), u64(declared);
  // Measured after the extra field, so it covers it: 46 + 7 is 53 bytes, or 65 with the zip64
  // record.
  const std::size_t directorySize = out.size() - directory;
  u32(0x06054b50), u16(0), u16(0), u16(1), u16(1), u32(std::uint32_t(directorySize)), u32(std::uint32_t(directory)),
      u16(0);
  testsupport::writeFile(path, out);
}

TEST(ArchiveReader, DeclaredSizesAreNeverTrusted) {
  const std::string data = "hello";
  const std::uint32_t crc = 0x3610a686;  // of "hello"
  struct Case {
    const char* what;
    std::uint64_t declared;
    std::uint32_t crc;
    const char* readError;     // expected in read()'s error
    const char* extractError;  // expected in extract()'s error, if any
  };
  // Each row is wrong in one respect. 2^50 does not fit 32 bits and takes the zip64 path, 3 is
  // below the five bytes of "hello", and crc ^ 1 flips one bit while the size is right.
  const Case cases[] = {
      {"a zip64 size of 2^50", 1ull << 50, crc, "more than the read limit", ""},
      {"a size below the data", 3, crc, "inflates past its declared size of 3", "inflates past its declared size of 3"},
      {"a wrong CRC", 5, crc ^ 1, "CRC", "CRC"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = dir / "lying.zip";
    writeLyingZip(path, data, c.declared, c.crc);
    auto archive = ArchiveReader::open(path).valueOr(nullptr);
    ASSERT_TRUE(archive);
    // Opening succeeds and the declared size is reported as it stands; the mismatch comes out only
    // when the entry is read.
    EXPECT_EQ(archive->entrySize("big.bin"), c.declared);
    auto read = archive->read("big.bin");
    EXPECT_EQ(read.status, ArchiveReader::ReadStatus::ReadError);
    EXPECT_NE(read.error.find(c.readError), std::string::npos) << read.error;
    EXPECT_NE(read.error.find("big.bin"), std::string::npos) << read.error;

    const auto target = dir / "out.bin";
    FileSink sink;
    ASSERT_TRUE(sink.open(target));
    // This overload is given no limit, so the zip64 row has to fail for another reason than in
    // read().
    auto extracted = archive->extract("big.bin", sink);
    EXPECT_EQ(extracted.status, ArchiveReader::ReadStatus::ReadError);
    EXPECT_NE(extracted.error.find(c.extractError), std::string::npos) << extracted.error;
    EXPECT_NE(extracted.error.find("big.bin"), std::string::npos) << extracted.error;
    // Neither file may remain: the sink was aborted, not committed with partial or unverified
    // bytes. The folder is shared by the rows, so a leftover would also show up in the next one.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(FileSink::partPath(target)));
  }
  // The counterpart to the rows: the same writer with the true size and CRC gives a readable zip,
  // so the failures above come from the changed values and not from the record layout.
  writeLyingZip(dir / "honest.zip", data, 5, crc);
  EXPECT_EQ(asText(ArchiveReader::open(dir / "honest.zip").valueOr(nullptr)->read("big.bin").data), "hello");
}

TEST(ArchiveReader, OneNameRuleForListingAndLookup) {
  TempDir dir;
  auto path = dir / "names.zip";
  // A name that is no valid UTF-8 is its raw bytes; a repeated normalized name keeps the first entry.
  ZipBuilder().add("caf\xe9.lua.txt", "latin").add("a/b", "first").add("a//./b", "second").write(path);
  auto archive = ArchiveReader::open(path).valueOr(nullptr);
  ASSERT_TRUE(archive);
  // The hex escape ends at the dot, so the name holds the single byte 0xe9, which has to come back
  // unchanged and work for lookup as well.
  EXPECT_EQ(archive->list(), (std::vector<std::string>{"a/b", "caf\xe9.lua.txt"}));
  EXPECT_EQ(asText(archive->read("caf\xe9.lua.txt").data), "latin");
  EXPECT_EQ(asText(archive->read("a/b").data), "first");
  ASSERT_EQ(archive->refusedEntries().size(), 1u);
  // Reported under the name as stored, not the normalized "a/b", so the entry can be found in the
  // zip.
  EXPECT_EQ(archive->refusedEntries()[0].name, "a//./b");
  EXPECT_NE(archive->refusedEntries()[0].reason.find("repeats"), std::string::npos);
}

// Only accepted files get a position: "b" is 0, "a/./c" is 1 and "a" is 2. "./b" and "a//c" repeat
// earlier names and "../x" climbs out, so these are refused. The directories "a" and "a/c/" are
// skipped without a refusal and do not claim their names, which is why the file "a" is still
// accepted.
TEST(ArchiveReader, ZipEntriesByPositionKeepArchiveOrderAndRefusalsKeepItToo) {
  TempDir dir;
  auto path = dir / "order.zip";
  ZipBuilder()
      .add("b", "1")
      .add("./b", "2")
      .add("../x", "3")
      .addDirectory("a")
      .add("a/./c", "4")
      .add("a//c", "5")
      .add("a/c/", "")
      .add("a", "6")
      .write(path);
  auto archive = ArchiveReader::open(path).valueOr(nullptr);
  ASSERT_TRUE(archive);
  // Repeats and unsafe names are refused in the order the archive holds them.
  std::vector<std::string> refused;
  for (const auto& entry : archive->refusedEntries()) refused.push_back(entry.name);
  EXPECT_EQ(refused, (std::vector<std::string>{"./b", "../x", "a//c"}));

  ASSERT_EQ(archive->zipEntryCount(), 3u);
  std::vector<std::string> visited;
  archive->forEachEntry([&](const ArchiveReader::EntryInfo& entry) { visited.emplace_back(entry.name); });
  EXPECT_EQ(visited, (std::vector<std::string>{"b", "a/c", "a"}));
  // Positions follow the order of forEachEntry, not that of list(), and give the normalized name.
  for (std::size_t i = 0; i < visited.size(); ++i) EXPECT_EQ(archive->zipEntryAt(i).name, visited[i]);
  EXPECT_EQ(archive->zipEntryAt(1).size, 1u);
  EXPECT_EQ(archive->list(), (std::vector<std::string>{"a", "a/c", "b"}));
  EXPECT_EQ(asText(archive->read("a/c").data), "4");
  EXPECT_EQ(asText(archive->read("./a//c").data), "4");

  FileSink sink;
  ASSERT_TRUE(sink.open(dir / "out"));
  ASSERT_TRUE(archive->extractZipEntryAt(1, sink).ok());
  EXPECT_EQ(testsupport::readFile(dir / "out"), "4");
  FileSink past;
  ASSERT_TRUE(past.open(dir / "past"));
  // Position 3 equals the count, so it is the first one past the end. The sink handed over is
  // still aborted, and neither a target nor a partial file is left.
  EXPECT_EQ(archive->extractZipEntryAt(3, past).status, ArchiveReader::ReadStatus::NotFound);
  EXPECT_FALSE(std::filesystem::exists(dir / "past"));
  EXPECT_FALSE(std::filesystem::exists(FileSink::partPath(dir / "past")));
}

TEST(ArchiveReader, ADirectoryFollowsLinksThatStayInsideAndRefusesOthers) {
  testsupport::TestEngine t;  // captures the warnings
  TempDir dir;
  namespace fs = std::filesystem;
  const auto root = dir / "package";
  fs::create_directories(root / "assets");
  fs::create_directories(root / "resources");
  fs::create_directories(dir / "elsewhere");
  testsupport::writeFile(root / "resources" / "inside.txt", "inside");
  testsupport::writeFile(dir / "secret.txt", "outside");
  testsupport::writeFile(dir / "elsewhere" / "more.txt", "outside too");
  // A relative link resolves from the folder that holds it, so ".." here is the package root and
  // the target stays inside.
  fs::create_symlink("../resources/inside.txt", root / "assets" / "near");
  fs::create_symlink("../resources", root / "assets" / "shared");
  // Two steps up from assets leave the package and reach the secret file beside it.
  fs::create_symlink("../../secret.txt", root / "assets" / "escape");
  fs::create_symlink(dir / "elsewhere", root / "resources" / "away");
  // Points at its own folder, so following it blindly would never end. The listing below has no
  // entry under "assets/loop".
  fs::create_symlink(".", root / "assets" / "loop");

  auto archive = ArchiveReader::open(root).valueOr(nullptr);
  ASSERT_TRUE(archive);
  // Files reached through links are listed under the link's path, so inside.txt appears three
  // times.
  EXPECT_EQ(archive->list(), (std::vector<std::string>{"assets/near", "assets/shared/inside.txt",
                                                       "resources/inside.txt"}));
  EXPECT_EQ(asText(archive->read("assets/near").data), "inside");
  EXPECT_EQ(asText(archive->read("assets/shared/inside.txt").data), "inside");
  // Neither name contains "..", so the spelling passes the name rule; they are refused because of
  // where the links lead. In the second the link is a folder on the way, not the file itself.
  for (const char* name : {"assets/escape", "resources/away/more.txt"}) {
    SCOPED_TRACE(name);
    auto read = archive->read(name);
    EXPECT_EQ(read.status, ArchiveReader::ReadStatus::InvalidName);
    EXPECT_TRUE(read.data.empty());
    EXPECT_FALSE(archive->exists(name));
    EXPECT_NE(read.error.find("leads outside"), std::string::npos) << read.error;
  }
  // Exactly one warning, although listing, read() and exists() all had to deal with this link.
  EXPECT_EQ(t.countLogged("\"assets/escape\" is a link that leads outside the archive", engine::LogType::Warning), 1);
  EXPECT_TRUE(t.logged("\"resources/away\" is a link that leads outside the archive"));
}

}  // namespace
