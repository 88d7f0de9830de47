// The hot update's steps without a boot screen: size texts, reading and comparing manifests,
// the free-space check, the commit of the new version (ended at each commit point and run
// again), and the removal of obsolete files.

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "shell/download/AssetsDownloadManager.h"
#include "shell/download/DataDirectoryPath.h"
#include "shell/download/HotUpdate.h"
#include "shell/download/ManifestEntries.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
namespace hu = shell::hotupdate;
using shell::AssetsDownloadManager;
using shell::ManifestConfig;
using shell::ManifestList;
using shell::VersionConfig;
using testsupport::readFile;
using testsupport::writeFile;

ManifestConfig entry(const std::string& path, const std::string& md5, std::int64_t size = 10, bool pack = true) {
  return ManifestConfig{path, size, md5, pack};
}

// Keeps the order and any duplicates, so a comparison with its result also pins the order in which
// the update lists its files.
std::vector<std::string> pathsOf(const std::vector<ManifestConfig>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.path);
  return out;
}

// Goes through ManifestList's own ToJson, so a file written by the commit can be compared with
// this text byte for byte.
std::string manifestText(const std::vector<ManifestConfig>& entries) {
  ManifestList list;
  list.assetsList = entries;
  return list.ToJson();
}

TEST(HotUpdateSizeText, KilobytesBelowOneMebibyteRoundedUpToTwoDecimals) {
  // The value is rounded up, not to the nearest: 1025 / 1024 is 1.00098 and gives 1.01KB. Trailing
  // zeros are dropped (1.5KB, 3MB). The unit is chosen from the byte count before rounding, so
  // 1048575 bytes stay in kilobytes and read 1024KB, and there is no unit above MB.
  const std::pair<double, const char*> cases[] = {
      {0, "0KB"},          {100, "0.1KB"},       {1536, "1.5KB"},         {1048575, "1024KB"},
      {1048576, "1MB"},    {5000000, "4.77MB"},  {123456789, "117.74MB"}, {1025, "1.01KB"},
      {3145728, "3MB"},    {1073741824, "1024MB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(hu::getDescStrOfSize(bytes), text) << bytes;
  EXPECT_EQ(hu::ProgressText(1572864, 3145728), "1.5MB/3MB(50%)");
  // 1048575 / 3145728 is 33.33 percent, shown without decimals.
  EXPECT_EQ(hu::ProgressText(1048575, 3145728), "1024KB/3MB(33%)");
  // A total of zero gives 0%; the share must not be computed by dividing by it.
  EXPECT_EQ(hu::ProgressText(0, 0), "0KB/0KB(0%)");
}

TEST(HotUpdateComparison, Md5DecidesAndEveryChangedFileFindsItsGroup) {
  // A changed file whose path is in this list goes to depUpdateList, whatever its other fields
  // say.
  const std::vector<std::string> depends{"AssetBundles/dep.all", "AssetBundles/AssetBundles",
                                         "AssetBundles/AssetBundles.manifest"};
  // The local side holds three files that stay the same or vanish and two that change.
  // "owed-unchanged" is in the installed manifest although it has not been fetched yet, which is
  // why the separate owed list is needed.
  const std::vector<ManifestConfig> local = {
      entry("same-md5-new-size", "m1", 10), entry("changed", "m2"), entry("local-only", "m3"),
      entry("AssetBundles/dep.all", "d1"), entry("owed-unchanged", "o1", 5, false)};
  const std::vector<ManifestConfig> remote = {
      entry("same-md5-new-size", "m1", 99),      entry("changed", "m22", 30),
      entry("new-deferred", "n1", 40, false),    entry("AssetBundles/dep.all", "d2", 7),
      entry("new-front", "n2", 50),              entry("owed-unchanged", "o1", 5, false),
      entry("owed-changed", "c2", 8, false)};
  // The three fates of an owed file: still listed with the same MD5, listed with another one, and
  // no longer listed.
  const std::vector<ManifestConfig> owed = {entry("owed-unchanged", "o1", 5, false),
                                            entry("owed-changed", "c1", 8, false),
                                            entry("owed-gone", "g1", 8, false)};
  auto r = hu::CompareManifests(local, remote, owed, depends);
  EXPECT_EQ(pathsOf(r.depUpdateList), std::vector<std::string>{"AssetBundles/dep.all"});
  EXPECT_EQ(pathsOf(r.finalUpdateList), (std::vector<std::string>{"changed", "new-front"}));
  // Changed or new deferred files come first, in the remote order; owed files that did not change
  // follow. So "owed-changed" stands before "owed-unchanged" although the remote manifest lists
  // them the other way round. "owed-gone" is dropped.
  EXPECT_EQ(pathsOf(r.laterUpdateList), (std::vector<std::string>{"new-deferred", "owed-changed", "owed-unchanged"}));
  EXPECT_EQ(r.laterDic.at("owed-changed").md5, "c2");  // changed again: the new entry, once
  // Deletion looks at the local manifest alone: "owed-gone" is missing from the remote one too,
  // but it was never in the local list.
  EXPECT_EQ(pathsOf(r.needDeleteList), std::vector<std::string>{"local-only"});
  // 30 for "changed" plus 50 for "new-front". The new size 99 of "same-md5-new-size" does not
  // count, because an equal MD5 means there is nothing to fetch.
  EXPECT_DOUBLE_EQ(r.totalSize, 80);  // dependency and deferred files are not counted
  EXPECT_EQ(r.fullDic.size(), remote.size());
  EXPECT_EQ(r.laterDic.size(), 3u);

  // No owed list and an empty local manifest: everything is new.
  auto all = hu::CompareManifests({}, remote, std::nullopt, depends);
  // The seven remote files split into three front, three deferred and one dependency file. A
  // missing owed list must not lose any of them.
  EXPECT_EQ(all.finalUpdateList.size() + all.laterUpdateList.size() + all.depUpdateList.size(), remote.size());
  EXPECT_TRUE(all.needDeleteList.empty());
}

// A path listed twice counts by its first entry on either side, as an index by path keeps it;
// the deferred file no longer listed is named in the log.
TEST(HotUpdateComparison, APathListedTwiceCountsByItsFirstEntry) {
  testsupport::TestEngine engine;
  testsupport::LogCapture log;
  // The second "dup" has the MD5 of the remote file. If the last entry won, "dup" would look up to
  // date and would not be fetched.
  const std::vector<ManifestConfig> local = {entry("dup", "a"), entry("dup", "b"), entry("gone", "g"),
                                             entry("gone", "g2")};
  const std::vector<ManifestConfig> remote = {entry("dup", "b"), entry("twice", "t1", 1), entry("twice", "t2", 2)};
  const std::vector<ManifestConfig> owed = {entry("owed-gone", "o", 1, false)};
  auto r = hu::CompareManifests(local, remote, owed, {});
  ASSERT_EQ(pathsOf(r.finalUpdateList), (std::vector<std::string>{"dup", "twice"}));
  EXPECT_EQ(r.finalUpdateList[1].md5, "t1");
  // 10 for "dup" plus 1 for the first "twice"; counting the second one as well would give 13.
  EXPECT_DOUBLE_EQ(r.totalSize, 11);
  // The delete list is taken from the local entries one by one, so a path listed twice appears
  // twice. Deleting has to cope with a file that is already gone.
  EXPECT_EQ(pathsOf(r.needDeleteList), (std::vector<std::string>{"gone", "gone"}));
  EXPECT_EQ(r.fullDic.size(), 2u);
  EXPECT_EQ(r.fullDic.at("twice").md5, "t1");
  EXPECT_TRUE(log.contains("the deferred file owed-gone is no longer in the manifest; not fetched"));
}

// Enough entries that paths share slots of the index: every one still finds its own.
TEST(HotUpdateComparison, ThousandsOfPathsEachFindTheirOwn) {
  std::vector<ManifestConfig> local, remote;
  // Four kinds of path arise: 1 is equal on both sides, 3 changes from v1 to v2, 7 exists only
  // remotely and 11 only locally. Multiples of 77, 0 among them, are on neither side.
  for (int i = 0; i < 5000; ++i) {
    const std::string path = "AssetBundles/" + std::to_string(i) + ".ab";
    if (i % 7 != 0) local.push_back(entry(path, "v1"));                      // every 7th is new
    if (i % 11 != 0) remote.push_back(entry(path, i % 3 == 0 ? "v2" : "v1"));  // every 11th is gone
  }
  auto r = hu::CompareManifests(local, remote, std::nullopt, {});
  std::size_t expectUpdate = 0, expectDelete = 0;
  for (int i = 0; i < 5000; ++i) {
    // A remote path needs fetching when it has no local entry (every 7th) or another MD5 (every
    // 3rd). That makes 1948 updates, and the next line counts 390 deletions.
    if (i % 11 != 0 && (i % 7 == 0 || i % 3 == 0)) ++expectUpdate;
    if (i % 11 == 0 && i % 7 != 0) ++expectDelete;
  }
  EXPECT_EQ(r.finalUpdateList.size(), expectUpdate);
  EXPECT_EQ(r.needDeleteList.size(), expectDelete);
  EXPECT_EQ(r.fullDic.size(), remote.size());
}

// Every way a remote manifest is refused whole, with the one line that names why (the reason
// the boot scene logs before its retries and page 8).
TEST(HotUpdateRemoteManifest, RefusedWholeWithOneLineNamingTheEntry) {
  testsupport::TestEngine engine;
  testsupport::LogCapture log;
  // A valid digest, so that a record built with it is refused for the one field a case spoils.
  const std::string md5 = "0123456789abcdef0123456789abcdef";
  // One entry of the given path, size and md5 (as JSON texts), then the given list.
  auto one = [&](const std::string& path, const std::string& size = "1", std::string md5Json = "") {
    // The arguments are raw JSON, so a case can put a number or a broken literal where a string
    // belongs, and the caller writes the quotes itself. An empty md5Json selects the valid digest;
    // an empty digest is therefore passed as two quote characters.
    if (md5Json.empty()) md5Json = "\"" + md5 + "\"";
    return R"({"path":)" + path + R"(,"size":)" + size + R"(,"md5":)" + md5Json + "}";
  };
  // Joins the records in the given order, so the position in the vector is the index that the
  // refusal names as assetsList[i].
  auto list = [](const std::vector<std::string>& entries) {
    std::string text = R"({"assetsList":[)";
    for (std::size_t i = 0; i < entries.size(); ++i) text += (i ? "," : "") + entries[i];
    return text + "]}";
  };
  const std::string good = one("\"ok.txt\"");
  const std::string P = "remote manifest: ";
  // Each pair is a manifest text and a part of the expected error; the match is by substring, so
  // some lines leave out the beginning. The large sizes catch wraparound: 18446744073709551621 is
  // 2^64 + 5 and would become 5 if cut to 64 bits, and two sizes of 2^63 - 1 would overflow a
  // signed sum. 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. Record
  // files are refused by their normalised name, in another letter case, and as a ".tmp" staging
  // name.
  const std::pair<std::string, std::string> refused[] = {
      {"{ broken", "not valid JSON"},
      {"[]", "not a JSON object"},
      {R"({"other":[]})", "remote manifest has no \"assetsList\" array"},
      // no usable entries
      {list({}), "remote manifest lists no files"},
      {list({"5"}), P + "assetsList[0] is not a record but a number"},
      {list({good, "\"x\""}), P + "assetsList[1] is not a record but a string"},
      {list({"null"}), P + "assetsList[0] is not a record but null"},
      {list({"[]"}), P + "assetsList[0] is not a record but an array"},
      {list({R"({"path":5})"}), P + "assetsList[0]: \"path\" is not a string (5)"},
      {list({good, one("\"b\"", "1", "7")}), P + "assetsList[1] (\"b\"): \"md5\" is not a string (7)"},
      {list({R"({"path":"b","size":1,"md5":")" + md5 + R"(","packToPackage":"yes"})"}),
       P + "assetsList[0] (\"b\"): \"packToPackage\" is not true or false (\"yes\")"},
      // sizes
      {list({one("\"b\"", "9223372036854775808")}),
       P + "assetsList[0] (\"b\"): \"size\" is not a whole number from 0 to 2^53 (9223372036854775808)"},
      {list({one("\"b\"", "18446744073709551621")}),
       P + "assetsList[0] (\"b\"): \"size\" is not a whole number from 0 to 2^53"},
      {list({one("\"b\"", "1e300")}), P + "assetsList[0] (\"b\"): \"size\" is not a whole number from 0 to 2^53 (1e+300)"},
      {list({one("\"b\"", "1.5")}), P + "assetsList[0] (\"b\"): \"size\" is not a whole number from 0 to 2^53 (1.5)"},
      {list({one("\"b\"", "-1")}), P + "assetsList[0] (\"b\"): \"size\" is -1, not a whole number from 0 to 2^53"},
      {list({one("\"b\"", "-9223372036854775808")}),
       P + "assetsList[0] (\"b\"): \"size\" is -9223372036854775808, not a whole number from 0 to 2^53"},
      {list({one("\"b\"", "9007199254740993")}),
       P + "assetsList[0] (\"b\"): \"size\" is 9007199254740993, not a whole number from 0 to 2^53"},
      {list({one("\"b\"", "9223372036854775807"), one("\"c\"", "9223372036854775807")}),
       P + "assetsList[0] (\"b\"): \"size\" is 9223372036854775807, not a whole number from 0 to 2^53"},
      // digests
      {list({R"({"path":"b","size":0})"}), P + "assetsList[0] (\"b\"): \"md5\" is not 32 hexadecimal digits (\"\")"},
      {list({one("\"b\"", "1", "\"abc\"")}), P + "assetsList[0] (\"b\"): \"md5\" is not 32 hexadecimal digits (\"abc\")"},
      {list({one("\"b\"", "1", "\"" + md5 + "0\"")}), P + "assetsList[0] (\"b\"): \"md5\" is not 32 hexadecimal digits"},
      {list({one("\"b\"", "1", "\"" + std::string(32, 'g') + "\"")}),
       P + "assetsList[0] (\"b\"): \"md5\" is not 32 hexadecimal digits"},
      // paths that are no file of the game
      {list({one("\"\"")}), P + "assetsList[0] (\"\"): refused path: empty"},
      {list({one("\"../x\"")}), P + "assetsList[0] (\"../x\"): refused path: climbs out with \"..\""},
      {list({one("\"a/../../x\"")}), P + "assetsList[0] (\"a/../../x\"): refused path: climbs out with \"..\""},
      {list({one("\"/etc/passwd\"")}), P + "assetsList[0] (\"/etc/passwd\"): refused path: absolute"},
      {list({one("\"a\\\\b\"")}), P + "assetsList[0] (\"a\\b\"): refused path: holds a backslash"},
      {list({one("\"a\\u0000b\"")}), P + "assetsList[0] (\"a\\x00b\"): refused path: holds a NUL byte"},
      {list({one("\"C:/x\"")}), P + "assetsList[0] (\"C:/x\"): refused path: has a drive letter"},
      {list({one("\"./\"")}), P + "assetsList[0] (\"./\"): refused path: names no file"},
      // the shell's own files, under any alias
      {list({one("\"version\"")}), P + "assetsList[0] (\"version\"): refused path \"version\": it is the shell's record file \"version\""},
      {list({good, one("\"./version\"")}), P + "assetsList[1] (\"./version\"): refused path \"version\": it is the shell's record file \"version\""},
      {list({one("\".//manifest\"")}), P + "assetsList[0] (\".//manifest\"): refused path \"manifest\": it is the shell's record file \"manifest\""},
      {list({one("\"Manifest_Later\"")}), "refused path \"Manifest_Later\": it is the shell's record file \"manifest_later\""},
      {list({one("\"later_been_loaded_files\"")}), "it is the shell's record file \"later_been_loaded_files\""},
      {list({one("\"version.tmp\"")}), "it is the shell's record file \"version\""},
      {list({one("\"settings.sqlite3\"")}), "refused path \"settings.sqlite3\": it is the shell's settings store"},
      {list({one("\"settings.sqlite3-journal\"")}), "it is the shell's settings store"},
      {list({one("\"login_hotfix_download_iddonwload_cache.txt\"")}), "it is the name of a download record"},
      {list({one("\"Docs/a.txt.download\"")}), "it is the name of a download's staging file"},
      {list({one("\"gameLog.log\"")}), "it is the shell's log file"},
      {list({one("\"update_launches\"")}), "it is one of the files the shell keeps to roll an update back"},
      {list({one("\"./update_kept/version\"")}), "it is one of the files the shell keeps to roll an update back"},
      // two paths, one file
      {list({one("\"LuaPath/Main.lua.txt\""), one("\"LuaPath/./Main.lua.txt\"")}),
       P + "assetsList[1] (\"LuaPath/./Main.lua.txt\"): the path \"LuaPath/Main.lua.txt\" is listed twice (also as "
           "assetsList[0] (\"LuaPath/Main.lua.txt\"))"},
      {list({one("\"a\""), one("\"a\"")}), P + "assetsList[1] (\"a\"): the path \"a\" is listed twice"},
      // what a line shows of a path: no control byte, no more than 200 bytes
      {list({one("\"x\\n\\u001b[2J\"", "1", "\"\"")}), P + "assetsList[0] (\"x\\x0a\\x1b[2J\"): \"md5\""},
      {list({one("\"" + std::string(300, 'a') + "\"", "-1")}), P + "assetsList[0] (\"" + std::string(200, 'a') + "...\")"},
  };
  // The checks do not stop the loop, so one run shows every case whose message differs.
  for (const auto& [text, line] : refused) {
    auto read = hu::ReadRemoteManifest(text);
    EXPECT_FALSE(read) << text;
    EXPECT_NE(read.error().find(line), std::string::npos) << text << "\n  gave: " << read.error() << "\n  want: " << line;
  }
  EXPECT_EQ(log.count("", engine::LogType::Warning), 0) << "the reader's warnings became the refusal";

  // Taken: paths in their normal form, sizes 0 and 2^53, either case of hex digits.
  const std::string upper = "0123456789ABCDEF0123456789ABCDEF";
  // Normalising drops "." parts, doubled slashes and the slash at the end. The third record shows
  // what may be absent or extra: it has no size and no packToPackage, holds a space in its path
  // and carries an unknown key.
  auto taken = hu::ReadRemoteManifest(
      list({one("\"./a//b/\"", "0"), one("\"LuaPath/./Main.lua.txt\"", "9007199254740992", "\"" + upper + "\""),
            R"({"path":"Docs/a b.txt","md5":")" + md5 + R"(","extra":[1]})"}));
  ASSERT_TRUE(taken);
  EXPECT_EQ(pathsOf(*taken), (std::vector<std::string>{"a/b", "LuaPath/Main.lua.txt", "Docs/a b.txt"}));
  // 2^53 is 9007199254740992, the largest size accepted; one more is refused in the table above.
  EXPECT_EQ(taken->at(1).size, std::int64_t(1) << 53);

  // The settings store in use, wherever the data directory keeps it.
  shell::manifestentries::ShellFiles own;
  // The store's path is given relative to the data directory. Naming the main file is enough to
  // cover SQLite's side files, here "-wal", and the remote path is normalised before it is
  // compared.
  own.AddSettingsFile("prefs/store.db");
  auto settingsRefused = hu::ReadRemoteManifest(list({one("\"prefs/./store.db-wal\"")}), own);
  EXPECT_FALSE(settingsRefused);
  EXPECT_NE(settingsRefused.error().find("it is the shell's settings store"), std::string::npos) << settingsRefused.error();
}

// The installed manifest never blocks an update: what cannot be used is left out (neither
// kept nor deleted), aliases meet their files, and a text that is no manifest counts as empty.
TEST(HotUpdateLocalManifest, LeftOutEntriesAreNeitherKeptNorDeleted) {
  testsupport::TestEngine engine;
  testsupport::LogCapture log;
  // The last text is valid JSON, but "a" and "./a" are the same file, and it counts as empty as a
  // whole. The result is an empty list and not an error, because a damaged installed manifest has
  // to lead to a full download.
  for (const char* text : {"{ broken", "[]", R"({"other":[]})", R"({"assetsList":[{"path":"a"},{"path":"./a"}]})"})
    EXPECT_TRUE(hu::ReadLocalManifest(text).empty()) << text;
  EXPECT_EQ(log.count("it counts as empty, so every file of the remote manifest is downloaded", engine::LogType::Error), 4);

  // Short digests such as "m" pass here: the local reader does not ask for 32 hexadecimal digits
  // as the remote one does. A local MD5 that matches nothing only causes a fresh download.
  const auto local = hu::ReadLocalManifest(manifestText(
      {entry("./version", "v"), entry("../x", "x"), entry("LuaPath/Main.lua.txt", "m"), entry("settings.sqlite3", "s"),
       entry("old//gone.txt", "g")}));
  EXPECT_EQ(pathsOf(local), (std::vector<std::string>{"LuaPath/Main.lua.txt", "old/gone.txt"}));
  EXPECT_TRUE(log.contains("assetsList[0] (\"./version\") is left out, its path is refused: it is the shell's record "
                           "file \"version\""));
  const std::string md5 = "0123456789abcdef0123456789abcdef";
  // The same short digest that the local reader took makes the remote manifest fail as a whole.
  auto remote = hu::ReadRemoteManifest(manifestText({entry("LuaPath/./Main.lua.txt", "m"), entry("new.txt", md5)}));
  ASSERT_FALSE(remote);  // "m" is no digest
  remote = hu::ReadRemoteManifest(R"({"assetsList":[{"path":"LuaPath/./Main.lua.txt","size":1,"md5":")" + md5 +
                                      R"(","packToPackage":true}]})");
  ASSERT_TRUE(remote);
  // "LuaPath/./Main.lua.txt" and the local "LuaPath/Main.lua.txt" meet under one normalised path,
  // so the file is updated and not deleted and added. The version file and the settings store were
  // left out when reading, so they cannot reach the delete list.
  auto comparison = hu::CompareManifests(local, *remote, std::nullopt, {});
  EXPECT_EQ(pathsOf(comparison.finalUpdateList), std::vector<std::string>{"LuaPath/Main.lua.txt"});
  EXPECT_EQ(pathsOf(comparison.needDeleteList), std::vector<std::string>{"old/gone.txt"});
}

TEST(HotUpdateFreeSpace, ThePromptSaysWhenTheDownloadDoesNotFit) {
  testsupport::TempDir dir;
  auto fits = hu::CheckFreeSpace(dir.path().string(), 1024);
  EXPECT_TRUE(fits.known);
  EXPECT_TRUE(fits.fits);
  EXPECT_GT(fits.available, 0u);
  // With enough room only #num# is replaced and nothing is added to the text.
  EXPECT_EQ(hu::SizePromptText("Download #num# now?", "4.77MB", fits), "Download 4.77MB now?");

  // 1e18 bytes are taken to be more than the test machine has free, yet they fit in 64 bits, so
  // the log line below can give the exact number.
  auto tooBig = hu::CheckFreeSpace(dir.path().string(), 1e18);
  EXPECT_FALSE(tooBig.fits);
  const std::string prompt = hu::SizePromptText("Download #num# now?", hu::getDescStrOfSize(1e18), tooBig);
  // A match of rfind at position 0 means the prompt still begins with its own text; the shortage
  // is added after it on a new line.
  EXPECT_EQ(prompt.rfind("Download ", 0), 0u);
  EXPECT_NE(prompt.find("\nNot enough free space: " + hu::getDescStrOfSize(1e18) + " needed, " +
                        hu::getDescStrOfSize(double(tooBig.available)) + " free"),
            std::string::npos)
      << prompt;
  // The log gives plain byte counts where the prompt gives rounded sizes.
  const std::string line = hu::NoRoomLogLine(dir.path().string(), tooBig);
  EXPECT_NE(line.find("1000000000000000000 bytes"), std::string::npos);
  EXPECT_NE(line.find(std::to_string(tooBig.available) + " bytes free"), std::string::npos);

  // A sum past 64 bits needs more than any disk has.
  for (double huge : {1e300, 2 * 9223372036854775807.0}) {
    // The second value is exactly 2^64, one more than UINT64_MAX. Converting a double that is out
    // of range to an integer is undefined in C++, so the need must be capped before the
    // conversion.
    auto past = hu::CheckFreeSpace(dir.path().string(), huge);
    EXPECT_EQ(past.needed, UINT64_MAX) << huge;
    EXPECT_FALSE(past.fits) << huge;
  }

  // When the free space cannot be read, known is false and fits stays true: a failed measurement
  // must not stop an update.
  auto unknown = hu::CheckFreeSpace((dir.path() / "missing").string(), 1);
  EXPECT_FALSE(unknown.known);
  EXPECT_TRUE(unknown.fits);
}

// A data directory after a hot update to 1.1: what each file holds.
class CommitTest : public ::testing::Test {
 protected:
  // Writes the state of an installed 1.0 whose deferred file is recorded as loaded. A test may
  // call it again to put these four files back after a commit has changed them.
  void SetUp() override {
    VersionConfig v;
    v.version = "1.0";
    writeFile(dir_ / "version", v.ToJson());
    writeFile(dir_ / "manifest", manifestText(oldManifest_));
    writeFile(dir_ / "manifest_later", manifestText({entry("deferred", "old", 1, false)}));
    writeFile(dir_ / "later_been_loaded_files", ",deferred");
    newVersion_.version = "1.1";
  }

  // The parse result is dereferenced without a check, so the version file must hold a valid record
  // at the time of the call.
  std::string installedVersion() const { return VersionConfig::Parse(readFile(dir_ / "version"))->version; }
  std::string root() const { return dir_.path().string(); }

  // The next start: the installed version is old, so the update runs again from the files.
  hu::ManifestComparison rerun() const {
    // Both the local manifest and the owed list are read from disk, so nothing the interrupted run
    // held in memory can influence the result.
    auto local = hu::ReadLocalManifest(readFile(dir_ / "manifest"));
    return hu::CompareManifests(local, newManifest_, AssetsDownloadManager::ReadOwedLaterList(root()), {});
  }

  testsupport::TestEngine engine_;  // the log
  testsupport::TempDir dir_;
  // One packed and one deferred file, and both change their MD5 in the new manifest. Each update
  // therefore has exactly one file to fetch at once and one to fetch later.
  std::vector<ManifestConfig> oldManifest_{entry("front", "f1"), entry("deferred", "old", 1, false)};
  std::vector<ManifestConfig> newManifest_{entry("front", "f2"), entry("deferred", "new", 1, false)};
  VersionConfig newVersion_;
};

TEST_F(CommitTest, ManifestLaterThenManifestThenVersionLast) {
  std::vector<hu::CommitPoint> order;
  auto comparison = hu::CompareManifests(oldManifest_, newManifest_, AssetsDownloadManager::ReadOwedLaterList(root()), {});
  EXPECT_EQ(pathsOf(comparison.laterUpdateList), std::vector<std::string>{"deferred"});
  // The order protects the deferred file. If the new manifest were written first and the run ended
  // there, the next comparison would find "deferred" up to date, while the old later list would
  // not name its new MD5. The version goes last because an old version is what makes the next
  // start run the update again.
  const auto committed = hu::CommitHotUpdate(root(), comparison.laterUpdateList, manifestText(newManifest_),
                                             newVersion_, [&](hu::CommitPoint p) { order.push_back(p); });
  EXPECT_EQ(committed.error(), "");
  EXPECT_EQ(order, (std::vector<hu::CommitPoint>{hu::CommitPoint::LaterManifest, hu::CommitPoint::Manifest,
                                                 hu::CommitPoint::Version}));
  EXPECT_EQ(installedVersion(), "1.1");
  EXPECT_EQ(readFile(dir_ / "manifest"), manifestText(newManifest_));
  EXPECT_EQ(readFile(dir_ / "manifest_later"), manifestText({entry("deferred", "new", 1, false)}));
  // The old been-loaded list named the old "deferred": it would hide the changed one.
  EXPECT_FALSE(fs::exists(dir_ / "later_been_loaded_files"));
  EXPECT_EQ(pathsOf(*AssetsDownloadManager::ReadOwedLaterList(root())), std::vector<std::string>{"deferred"});
  // A ".tmp" file left here would mean that a staging file was not moved to its final name.
  for (const auto& e : fs::directory_iterator(dir_.path())) EXPECT_NE(e.path().extension(), ".tmp") << e.path();

  // Nothing deferred: "manifest_later" goes.
  EXPECT_EQ(hu::CommitHotUpdate(root(), {}, manifestText(newManifest_), newVersion_).error(), "");
  EXPECT_FALSE(fs::exists(dir_ / "manifest_later"));
}

TEST_F(CommitTest, EndedAtAnyCommitPointTheNextStartUpdatesAgainAndLosesNothing) {
  // Thrown from the commit callback to stand for the process ending there. A type of its own keeps
  // any other exception from passing as the planned one.
  struct Ended {};
  for (auto point : {hu::CommitPoint::LaterManifest, hu::CommitPoint::Manifest}) {
    // The pass before this one finished its update to 1.1, so the directory has to go back to 1.0
    // first.
    SetUp();
    auto comparison = hu::CompareManifests(oldManifest_, newManifest_, AssetsDownloadManager::ReadOwedLaterList(root()), {});
    EXPECT_THROW(hu::CommitHotUpdate(root(), comparison.laterUpdateList, manifestText(newManifest_), newVersion_,
                                     [&](hu::CommitPoint p) {
                                       if (p == point) throw Ended{};
                                     }),
                 Ended);
    // The old version stays, so the next start runs the update again.
    EXPECT_EQ(installedVersion(), "1.0");
    auto again = rerun();
    if (point == hu::CommitPoint::Manifest) {
      EXPECT_TRUE(again.finalUpdateList.empty());  // the new manifest is in: nothing to fetch again
    } else {
      // The manifest on disk is still the old one, so "front" compares as f1 against f2 and is
      // listed again.
      EXPECT_EQ(pathsOf(again.finalUpdateList), std::vector<std::string>{"front"});
    }
    // The changed deferred file is still owed, with its new MD5.
    ASSERT_EQ(again.laterUpdateList.size(), 1u);
    // The two points get here by different routes. After LaterManifest the old manifest still
    // shows a changed MD5. After Manifest the local entry already says "new", and only the owed
    // list read from "manifest_later" keeps the file on the list.
    EXPECT_EQ(again.laterUpdateList[0].md5, "new");
    ASSERT_EQ(hu::CommitHotUpdate(root(), again.laterUpdateList, manifestText(newManifest_), newVersion_).error(), "");
    EXPECT_EQ(installedVersion(), "1.1");
    EXPECT_EQ(readFile(dir_ / "manifest_later"), manifestText({entry("deferred", "new", 1, false)}));
  }

  // Ended after the version file: the update is complete; the next start has nothing to do.
  SetUp();
  auto comparison = hu::CompareManifests(oldManifest_, newManifest_, AssetsDownloadManager::ReadOwedLaterList(root()), {});
  EXPECT_THROW(hu::CommitHotUpdate(root(), comparison.laterUpdateList, manifestText(newManifest_), newVersion_,
                                   [](hu::CommitPoint p) {
                                     // The callback for a point runs after that point's file is in
                                     // place, so throwing here leaves version 1.1 on disk.
                                     if (p == hu::CommitPoint::Version) throw Ended{};
                                   }),
               Ended);
  EXPECT_EQ(installedVersion(), "1.1");
  EXPECT_EQ(pathsOf(*AssetsDownloadManager::ReadOwedLaterList(root())), std::vector<std::string>{"deferred"});
}

TEST_F(CommitTest, AFailedWriteIsReportedAndTheVersionStaysOld) {
  fs::remove(dir_ / "manifest");
  // A folder that is not empty cannot be replaced by a file, so the write of the manifest fails on
  // any platform.
  fs::create_directories(dir_ / "manifest" / "in-the-way");
  const auto committed = hu::CommitHotUpdate(root(), {}, manifestText(newManifest_), newVersion_);
  EXPECT_FALSE(committed);
  EXPECT_NE(committed.error().find((dir_ / "manifest").string()), std::string::npos) << committed.error();
  // The version is written after the manifest, so a failure there leaves 1.0 and the next start
  // tries again.
  EXPECT_EQ(installedVersion(), "1.0");
}

TEST(HotUpdateObsoleteFiles, OnlyRegularFilesInsideTheDataDirectoryAreDeleted) {
  testsupport::TempDir root;
  testsupport::LogCapture log;
  // The data directory is one level below the temporary root, so "../outside.txt" names a real
  // file that would disappear if the path were followed.
  const fs::path dir = root.path() / "data";
  writeFile(dir / "old.txt", "x");
  writeFile(dir / "sub" / "old.ab", "x");
  writeFile(root.path() / "outside.txt", "keep");
  fs::create_directories(dir / "folder");
  writeFile(dir / "manifest", "the new manifest");
  const std::vector<ManifestConfig> list = {entry("old.txt", ""),   entry("sub/old.ab", ""), entry("../outside.txt", ""),
                                            entry("folder", ""),    entry("missing", ""),    entry("manifest", "")};
  // Only files really removed are counted: "old.txt" and "sub/old.ab". The folder, the missing
  // file, the path that climbs out and the manifest add nothing.
  EXPECT_EQ(hu::DeleteObsoleteFiles(dir.string(), list), 2);
  EXPECT_FALSE(fs::exists(dir / "old.txt"));
  EXPECT_FALSE(fs::exists(dir / "sub" / "old.ab"));
  EXPECT_TRUE(fs::exists(root.path() / "outside.txt"));
  EXPECT_TRUE(fs::exists(dir / "folder"));
  EXPECT_TRUE(fs::exists(dir / "manifest"));
  EXPECT_TRUE(log.contains("refused path \"../outside.txt\""));

  // The shell's own files under any alias: a "." part, a folder link back into the data
  // directory, another letter case, the settings store in use.
  for (const char* own : {"version", "manifest", "manifest_later", "settings.sqlite3", "prefs.db",
                          "taskdonwload_cache.txt"})
    writeFile(dir / own, "keep");
  // Through this link "again/manifest" is the same file as "manifest". Comparing path texts would
  // miss that, so the target has to be resolved before it is checked.
  fs::create_directory_symlink(dir, dir / "again");
  shell::manifestentries::ShellFiles shellFiles;
  shellFiles.AddSettingsFile("prefs.db");
  const std::vector<ManifestConfig> aliases = {
      entry("./version", ""),        entry("again/manifest", ""), entry("again/./again/manifest_later", ""),
      entry("Settings.SQLite3", ""), entry("again/prefs.db", ""), entry("taskdonwload_cache.txt", "")};
  EXPECT_EQ(hu::DeleteObsoleteFiles(dir.string(), aliases, shellFiles), 0);
  // Reading the contents back shows that the files were neither deleted nor replaced.
  for (const char* own : {"version", "manifest", "manifest_later", "settings.sqlite3", "prefs.db",
                          "taskdonwload_cache.txt"})
    EXPECT_EQ(readFile(dir / own), "keep") << own;
  EXPECT_TRUE(log.contains("obsolete entry not deleted: \"again/manifest\": it is the shell's record file \"manifest\""));
}

TEST(DataDirectoryPath, OutsideInputStaysInsideTheDirectory) {
  // A nullptr marks a path that must be refused. Accepted paths are joined as written, so "a/./b"
  // keeps its dot, and names that merely contain two dots, such as "..a", are allowed. "a/.." is
  // refused although it does not leave the directory, because it names no file in it.
  const std::pair<const char*, const char*> cases[] = {
      {"a.txt", "/data/a.txt"},
      {"AssetBundles/dep.all", "/data/AssetBundles/dep.all"},
      {"a/./b", "/data/a/./b"},
      {"..a/b..", "/data/..a/b.."},
      {"", nullptr},
      {"/etc/passwd", nullptr},
      {"../x", nullptr},
      {"a/../../x", nullptr},
      {"a/..", nullptr},
      {"a/", nullptr},
      {".", nullptr},
  };
  for (const auto& [relative, resolved] : cases) {
    auto got = shell::ResolveInDataDirectory("/data", relative);
    if (resolved)
      EXPECT_EQ(got.valueOr("(refused)"), resolved) << relative;
    else
      EXPECT_FALSE(got) << relative << " -> " << *got;
  }
  // The explicit length of 3 keeps the NUL inside the view; built from a plain literal it would
  // end after "a" and be accepted.
  EXPECT_FALSE(shell::ResolveInDataDirectory("/data", std::string_view("a\0b", 3)));
}

}  // namespace
