// The dependency file in both forms: what the readers store and refuse, the lookups,
// Analyze, and the writer's output read back unchanged.

#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/Errors.h"
#include "shell/assetbundles/AssetBundleDataBinaryReader.h"
#include "shell/assetbundles/AssetBundleDataReader.h"
#include "shell/assetbundles/AssetBundleDataWriter.h"

namespace {

using namespace Quenrix::ABSystem;

// Feeds hand-built dependency files to the text and the binary reader and compares the records,
// errors and lookups that result. Small builders make the bytes, so that a case can differ from a
// good file in one chosen place. The Parse test enters where a reader is picked from the leading
// bytes and handed back together with a status. The last two tests close the circle: the writer's
// output is parsed again, and Analyze turns dependency names into links between the stored
// records.
std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Text records: debug, full, short, hash, type, count, deps..., separator.
std::string record(const std::string& full, const std::string& shortName, std::vector<std::string> deps = {},
                   const std::string& hash = "h", const std::string& type = "1") {
  // The count line comes from deps.size(), so it agrees with the names that follow; cases that
  // need a wrong count spell out their lines by hand. record("b.ab", "b", {"a.ab"}) gives the
  // lines dbg/b.ab, b.ab, b, h, 1, 1, a.ab and ----.
  std::string r = "dbg/" + full + "\n" + full + "\n" + shortName + "\n" + hash + "\n" + type + "\n" +
                  std::to_string(deps.size()) + "\n";
  for (auto& d : deps) r += d + "\n";
  return r + "----\n";
}

// A null error means that the read must not throw. The record count is checked in either case, so
// it also states what a reader holds after a failed read.
struct TextCase {
  const char* what;
  std::string file;
  std::size_t records;
  const char* error;  // a fragment of the error, or null
};

TEST(DependencyFileText, StoresAndRefusesByTheRulesOfTheForm) {
  const std::string h = "ABDT\r\n";
  // An empty line where a debug name would stand ends the reading, so the first case stores
  // nothing although a whole record follows. 2000000000 still fits a 32-bit number and is refused
  // against the size of the file; 99999999999 already fails as a number. Where an error follows a
  // good record, one record is expected.
  const std::vector<TextCase> cases = {
      {"header then an empty line", h + "\n" + record("a.ab", "a"), 0, nullptr},
      {"nothing after the header", h, 0, nullptr},
      {"two records", h + record("a.ab", "a") + record("b.ab", "b", {"a.ab"}), 2, nullptr},
      {"CR line ends", "ABDT\r\ndbg\rx.ab\rx\rh\r1\r0\r-\r", 1, nullptr},
      {"bad magic stores nothing", "ABDX\r\n" + record("a.ab", "a"), 0, nullptr},
      {"export type not a number", h + record("a.ab", "a") + record("b.ab", "b", {}, "h", "one"), 1, "not a number"},
      {"count beyond the file", h + "dbg\nc.ab\nc\nh\n1\n2000000000\n", 0, "do not fit"},
      {"negative count", h + "dbg\nc.ab\nc\nh\n1\n-1\n", 0, "negative"},
      {"count out of range", h + "dbg\nc.ab\nc\nh\n1\n99999999999\n", 0, "out of range"},
      {"short name missing at the end", h + record("a.ab", "a") + "dbg\nc.ab\n", 1, "short name"},
      // Missing lines at the end: numbers count as 0, dependency names as empty.
      {"cut after the count", h + "dbg\nc.ab\nc\nh\n1\n2\nd1.ab\n", 1, nullptr},
      {"cut after the short name", h + "dbg\nc.ab\nc\n", 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AssetBundleDataReader reader;
    std::istringstream in(c.file);
    // The message matters as well as the type, hence a try block instead of EXPECT_THROW. An
    // exception of another type is not caught here and fails the test.
    if (c.error) {
      try {
        reader.Read(in);
        ADD_FAILURE() << "no error";
      } catch (const DependencyFileError& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
    } else {
      EXPECT_NO_THROW(reader.Read(in));
    }
    // Checked after an error too: records read before the damage remain in infoMap.
    EXPECT_EQ(reader.infoMap.size(), c.records);
  }

  // The table above compares only record counts. This reads one cut file again for its content:
  // the count says 2, one name is there, and the second becomes an empty string.
  AssetBundleDataReader cut;
  std::istringstream in(h + "dbg\nc.ab\nc\nh\n1\n2\nd1.ab\n");
  cut.Read(in);
  EXPECT_EQ(cut.GetAssetBundleInfo("c.ab")->dependencies, (std::vector<std::string>{"d1.ab", ""}));
}

TEST(DependencyFileText, LookupsByFullAndShortName) {
  AssetBundleDataReader reader;
  // Three records: a.ab as "same" with hash "first", b.ab also as "same", then a.ab again as
  // "other" with hash "second".
  std::istringstream in("ABDT\r\n" + record("a.ab", "same", {}, "first") + record("b.ab", "same") +
                        record("a.ab", "other", {}, "second"));
  reader.Read(in);
  // The first record of a short name keeps it; a later record of a full name replaces the earlier.
  EXPECT_EQ(reader.GetFullName("same"), "a.ab");
  // The lookup goes from the short name to the full name and from there to the record now stored
  // under it. So "same", which came with the first a.ab, leads to the hash of the second.
  EXPECT_EQ(reader.GetAssetBundleInfoByShortName("same")->hash, "second");
  // The record of b.ab keeps its short name, although a lookup by that name gives a.ab.
  EXPECT_EQ(reader.GetAssetBundleInfo("b.ab")->shortName, "same");
  EXPECT_EQ(reader.GetFullName("other"), "a.ab");
  EXPECT_FALSE(reader.GetAssetBundleInfoByShortName("unknown"));
  EXPECT_FALSE(reader.GetFullName("unknown"));
  EXPECT_FALSE(reader.GetAssetBundleInfo("A.AB")) << "keys are case-sensitive";

  // A header ended by LF alone: six characters are taken, so the debug name loses one.
  AssetBundleDataReader lf;
  // The magic and one LF make five characters, so the sixth one taken is the 'd' of "dbg/a.ab".
  std::istringstream lfIn("ABDT\n" + record("a.ab", "a"));
  lf.Read(lfIn);
  EXPECT_EQ(lf.GetAssetBundleInfo("a.ab")->debugName, "bg/a.ab");
}

TEST(DependencyFileBinary, StoresAndRefusesByTheRulesOfTheForm) {
  // Writes the low byte first. The cast to unsigned comes before the shift, so -1 becomes four
  // 0xff bytes.
  auto le = [](std::vector<std::uint8_t>& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
  };
  // One length byte is enough for the short names used here; a size above 255 would lose its upper
  // bits in the cast.
  auto str = [](std::vector<std::uint8_t>& b, const std::string& s) {
    b.push_back(std::uint8_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  };
  // A table of two names and one record "x.ab" depending on table entry `dep`.
  auto file = [&](std::int32_t full, std::int32_t dep) {
    // After the magic come the table size and its two names, then the record: debug name, index of
    // the full name, short name, hash, export type, dependency count and one dependency index.
    // file(0, 1) therefore describes x.ab depending on y.ab; with two names, 2 is the first index
    // outside the table.
    std::vector<std::uint8_t> b = {'A', 'B', 'D', 'B'};
    le(b, 2);
    str(b, "x.ab");
    str(b, "y.ab");
    str(b, "ui/x");
    le(b, full);
    str(b, "x");
    str(b, "hash");
    le(b, 2);
    le(b, 1);
    le(b, dep);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::size_t records;
    const char* error;
  };
  // Two bytes off the end leave half of the last dependency index.
  auto cut = file(0, 1);
  cut.resize(cut.size() - 2);
  auto longString = std::vector<std::uint8_t>{'A', 'B', 'D', 'B', 1, 0, 0, 0, 0xff, 0x01, 'a'};
  // Another magic, or fewer bytes than a magic, is no error and stores nothing. The bad dependency
  // index is reported with the index, the full name and the debug name, so the record can be
  // found.
  const std::vector<Case> cases = {
      {"magic and no strings", {'A', 'B', 'D', 'B', 0, 0, 0, 0}, 0, nullptr},
      {"shorter than the magic", {'A', 'B', 'D'}, 0, nullptr},
      {"other magic", {'A', 'B', 'D', 'X', 0, 0, 0, 0}, 0, nullptr},
      {"one record", file(0, 1), 1, nullptr},
      {"full-name index outside the table", file(2, 1), 0, "outside the string table"},
      {"dependency index outside the table", file(0, 7), 0, "数组越界7 name:x.ab debugname:ui/x"},
      {"cut inside a record", cut, 0, "do not fit"},
      {"string longer than the file", longString, 0, "runs past the end"},
      {"string table larger than the file", {'A', 'B', 'D', 'B', 0xff, 0xff, 0, 0}, 0, "does not fit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AssetBundleDataBinaryReader reader;
    try {
      reader.ReadBytes(c.bytes);
      EXPECT_EQ(c.error, nullptr) << "no error";
    } catch (const std::exception& e) {
      // Ends the test when a good case throws, because the next line would otherwise pass a null
      // pointer to find().
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    EXPECT_EQ(reader.infoMap.size(), c.records);
  }
  // Every damage is the one error of the reader.
  for (const auto& bytes : {file(-1, 0), file(0, 7), cut})
    EXPECT_THROW(AssetBundleDataBinaryReader().ReadBytes(bytes), DependencyFileError);
}

TEST(DependencyFile, ParseChoosesTheFormByTheFirstBytes) {
  // The magic is right, yet the input is too short for a form to be chosen, so both the reader and
  // the status come back false.
  auto tooShort = AssetBundleDataReader::Parse(bytesOf("ABDT"));
  EXPECT_FALSE(tooShort.reader) << "4 bytes are too short";
  EXPECT_FALSE(tooShort.status);
  auto foreign = AssetBundleDataReader::Parse(bytesOf("XYZT\r\n"));
  EXPECT_FALSE(foreign.reader);
  EXPECT_FALSE(foreign.status);
  // "ABDX" is neither magic, but it still gets the binary reader. That reader stores nothing for a
  // magic it does not know and raises no error, so the status is good.
  auto [binary, binaryStatus] = AssetBundleDataReader::Parse(bytesOf("ABDX0000"));
  ASSERT_TRUE(binary);
  EXPECT_TRUE(dynamic_cast<AssetBundleDataBinaryReader*>(binary.get()));
  EXPECT_TRUE(binary->infoMap.empty());
  EXPECT_TRUE(binaryStatus) << binaryStatus.error();
  // The second record has "x" where its export type belongs. The caller gets the reader and the
  // failed status together and can still use a.ab.
  auto [damaged, damage] = AssetBundleDataReader::Parse(bytesOf("ABDT\r\n" + record("a.ab", "a") + "d\nb.ab\nb\nh\nx\n"));
  ASSERT_TRUE(damaged);
  EXPECT_EQ(damaged->infoMap.size(), 1u) << "records before the damage stay";
  EXPECT_FALSE(damage);
  EXPECT_NE(damage.error().find("not a number"), std::string::npos);
}

TEST(DependencyFile, WriterOutputReadsBackInBothForms) {
  std::vector<AssetBundleData> records(3);
  // The records cover the edges of the format: no dependencies, an empty hash, a debug name
  // outside ASCII, and an export type given as the bare number 5, which must come back as the same
  // value.
  records[0] = {"ui/a", "a.ab", "h1", "UI/A", AssetBundleExportType::Root, {"b.ab", "c.ab"}, false, {}};
  records[1] = {"ui/b", "b.ab", "h2", "UI/B", AssetBundleExportType::Standalone, {}, false, {}};
  records[2] = {"ui/c", "c.ab", "", "UI/C 中文", static_cast<AssetBundleExportType>(5), {"b.ab"}, false, {}};
  const auto text = AssetBundleDataWriter::WriteText(records);
  const auto binary = AssetBundleDataWriter::WriteBinary(records);
  for (const auto& bytes : {bytesOf(text), binary}) {
    auto [reader, status] = AssetBundleDataReader::Parse(bytes);
    ASSERT_TRUE(reader && status) << status.error();
    ASSERT_EQ(reader->infoMap.size(), 3u);
    for (const auto& r : records) {
      auto got = reader->GetAssetBundleInfo(r.fullName);
      ASSERT_TRUE(got);
      EXPECT_EQ(got->shortName, r.shortName);
      EXPECT_EQ(got->hash, r.hash);
      EXPECT_EQ(got->debugName, r.debugName);
      EXPECT_EQ(got->compositeType, r.compositeType);
      EXPECT_EQ(got->dependencies, r.dependencies);
    }
  }
  AssetBundleData broken = records[1];
  // The text form keeps one field per line, so a line feed inside a hash would shift the fields
  // after it. The writer throws instead of writing such a record.
  broken.hash = "two\nlines";
  EXPECT_THROW(AssetBundleDataWriter::WriteText({broken}), engine::ArgumentError);
}

TEST(DependencyFile, AnalyzeLinksRecordsAndLeavesGapsForMissingNames) {
  AssetBundleDataReader reader;
  // a -> b -> a (a cycle), a -> missing; plus a long chain that must not exhaust the stack.
  std::string file = "ABDT\r\n" + record("a.ab", "a", {"b.ab", "missing.ab"}) + record("b.ab", "b", {"a.ab"});
  // n0 depends on n1 and so on up to n19999, whose dependency n20000 has no record. Following this
  // chain by plain recursion would go 20000 calls deep.
  const int chain = 20000;
  for (int i = 0; i < chain; ++i)
    file += record("n" + std::to_string(i), "n" + std::to_string(i), {"n" + std::to_string(i + 1)});
  std::istringstream in(file);
  reader.Read(in);
  reader.Analyze();
  auto a = reader.GetAssetBundleInfo("a.ab");
  ASSERT_TRUE(a->isAnalyzed);
  // A missing name keeps its slot, so dependList lines up with dependencies: index 0 is b.ab,
  // index 1 the empty link for missing.ab.
  ASSERT_EQ(a->dependList.size(), 2u);
  EXPECT_EQ(a->dependList[0].lock(), reader.GetAssetBundleInfo("b.ab"));
  EXPECT_FALSE(a->dependList[1].lock());
  EXPECT_EQ(reader.GetAssetBundleInfo("b.ab")->dependList[0].lock(), a);
  EXPECT_TRUE(reader.GetAssetBundleInfo("n0")->isAnalyzed);
  EXPECT_EQ(reader.GetAssetBundleInfo("n0")->dependList[0].lock(), reader.GetAssetBundleInfo("n1"));
}

}  // namespace
