// shell-pack package and update through the command line: what a package holds and what its
// manifest says about it, the same bytes from the same input, an update that writes only
// what changed, the answers of the version and hotfix checks, and clear refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <nlohmann/json.hpp>

#include "engine/storage/ArchiveReader.h"
#include "shell/crypto/EncryptionCreator.h"
#include "shell/crypto/HashUtil.h"
#include "shell/crypto/Md5Util.h"
#include "support/Paths.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/Programs.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runPack;
using Json = nlohmann::json;
using testsupport::readFile;
using testsupport::writeFile;

bool has(const testsupport::ProcessResult& r, const std::string& text) { return r.output.find(text) != std::string::npos; }

fs::path demo() { return testsupport::sourceDir() / "demo"; }
// writeContent names this same settings file, so the password also opens the scripts packed from
// the test content.
std::string demoPassword() { return Json::parse(readFile(demo() / "build-settings.json"))["scriptPassword"]; }
// Works out an archive's file name apart from the packer: the hash of the lower-case asset path
// plus ".ab", so "UI/A" is hashed as "ui/a". The lambda takes an unsigned char because
// std::tolower is undefined for negative values.
std::string bundleFile(const std::string& assetPath) {
  std::string lower = assetPath;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return shell::HashUtil::Get(lower) + ".ab";
}

// Every regular file below a folder by relative path, with its bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
  // Comparing two of these maps checks names and bytes together. generic_string() writes forward
  // slashes on every platform, which lets the tests spell the paths out.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[e.path().lexically_relative(root).generic_string()] = readFile(e.path());
  return files;
}

// A failed read marks the test as failed but doesn't stop it; the caller then gets whatever bytes
// the result holds. The bytes come as stored, so an encrypted script stays encrypted here.
std::string entryText(const engine::ArchiveReader& archive, const std::string& name) {
  const auto read = archive.read(name);
  EXPECT_TRUE(read.ok()) << read.error;
  return std::string(read.data.begin(), read.data.end());
}

// Only the version varies. It is pasted in without any check, which lets the refusal cases pass a
// malformed one such as "1.0-beta".
std::string versionRecord(const std::string& version) {
  return R"({"channel":"test","platformId":"20000","version":")" + version +
         R"(","versionUrl":"http://127.0.0.1:1/version","hotfixUrl":"http://127.0.0.1:1/hotfix","sdkSystem":0,)"
         R"("host":"127.0.0.1","port":"1","noticeUrl":"","isRelease":false,"language":"3","Language":3})";
}

// A small content version: two scripts (and a file that is no script), two bundles of which
// one is deferred, downloadable files of which one folder is deferred, a resource.
void writeContent(const fs::path& dir, const std::string& version) {
  writeFile(dir / "version.json", versionRecord(version));
  writeFile(dir / "scripts/Main.lua", "print('main')\n");
  writeFile(dir / "scripts/ui/View.lua", "return {}\n");
  // Must not turn up in LuaPath.zip, whose list the package test compares in full.
  writeFile(dir / "scripts/ui/notes.md", "not a script");
  writeFile(dir / "art/a.txt", "asset a");
  writeFile(dir / "art/b.txt", "asset b");
  // B depends on A, so changing A's asset also shows whether B's files stay as they were.
  writeFile(dir / "bundles.json", R"({"bundles": [
    {"assetPath": "UI/A", "files": ["art/a.txt"]},
    {"assetPath": "Late/B", "dependencies": ["UI/A"], "files": ["art/b.txt"]}]})");
  writeFile(dir / "files/top.txt", "top");
  writeFile(dir / "files/docs/one.txt", "one");
  writeFile(dir / "files/docs/deep/two.txt", "two");
  // Git's placeholder for an empty folder, which the package has to leave out.
  writeFile(dir / "files/.gitkeep", "");
  writeFile(dir / "resources/PreloadAssets/pic.txt", "picture");
  // A braced list becomes a JSON object only when each element is a pair that starts with a
  // string; otherwise it becomes an array. So "versionAnswer" turns into an object while the two
  // patterns of "deferred" stay an array. The settings path is absolute because that file lies in
  // the demo; the other paths are relative to the content folder.
  Json content = {{"version", "version.json"},
                  {"settings", (demo() / "build-settings.json").string()},
                  {"scripts", "scripts"},
                  {"bundles", "bundles.json"},
                  {"files", "files"},
                  {"resources", "resources"},
                  {"deferred", {"docs/**", "bundle:Late/B"}},
                  {"versionAnswer", {{"MinHotFixVersion", "1.0.0"}, {"ServerGroup", "g1"}}},
                  {"platforms", {{"20000", Json::object()}, {"20001", {{"ServerGroup", "g2"}}}}}};
  writeFile(dir / "content.json", content.dump(2));
}

}  // namespace

TEST(ShellPackContent, PackageHoldsWhatItsManifestSays) {
  testsupport::TempDir dir("pack-content");
  writeContent(dir / "c", "1.0.0");
  auto r = runPack({"package", (dir / "c").string(), (dir / "pkg").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  // The twelve are 2 scripts, 2 archives with 2 partner files, the 3 files that describe the
  // bundles, and 3 downloadable files. The four deferred ones are Late/B with its partner and the
  // two files under docs.
  EXPECT_TRUE(has(r, "assets/manifest: 12 entries, 4 deferred")) << r.output;
  // Its resources lack the boot screen: packaged, with a warning.
  EXPECT_TRUE(has(r, "warning: no resources/PreloadAssets/UI/Patch.ui.json, the boot screen's UI package")) << r.output;

  const auto files = tree(dir / "pkg");
  for (const char* p : {"assets/version", "assets/manifest", "assets/LuaPath.zip", "assets/AssetBundles/dep.all",
                        "assets/AssetBundles/AssetBundles", "assets/AssetBundles/AssetBundles.manifest",
                        "resources/PreloadAssets/pic.txt", "build-settings.json", "assets/top.txt"})
    EXPECT_TRUE(files.count(p)) << p;
  EXPECT_FALSE(files.count("assets/.gitkeep"));
  EXPECT_EQ(Json::parse(files.at("assets/version"))["version"], "1.0.0");

  auto scripts = engine::ArchiveReader::open(dir / "pkg/assets/LuaPath.zip");
  ASSERT_TRUE(scripts) << scripts.error();
  // Scripts get ".txt" added to their names, and notes.md is missing from the list because it is
  // no Lua file.
  EXPECT_EQ((*scripts)->list(), (std::vector<std::string>{"Main.lua.txt", "ui/View.lua.txt"}));
  // The archive holds the script encrypted; the settings' password gives back the source.
  EXPECT_EQ(shell::EncryptionCreator::DeEncryptCode(entryText(**scripts, "ui/View.lua.txt"), demoPassword()),
            "return {}\n");

  // Every entry's size and md5 are those of the bytes the client gets under that path;
  // entries come in path order.
  const Json manifest = Json::parse(files.at("assets/manifest"));
  // The list keeps the manifest's order for the sorting check, which the map would hide by sorting
  // the paths itself.
  std::vector<std::string> paths;
  std::map<std::string, bool> needed;
  for (const auto& e : manifest["assetsList"]) {
    const std::string path = e["path"];
    paths.push_back(path);
    // True means the file is needed from the start; the deferred files carry false.
    needed[path] = e["packToPackage"];
    std::string bytes;
    // Scripts have no file of their own below assets: they lie in LuaPath.zip, under the path
    // without the 8 characters of "LuaPath/". Their size and md5 are taken from the encrypted
    // bytes, not from the source.
    if (path.starts_with("LuaPath/")) {
      bytes = entryText(**scripts, path.substr(8));
    } else {
      // at() throws for a missing path, so a manifest entry without a file behind it fails the
      // test.
      bytes = files.at("assets/" + path);
    }
    EXPECT_EQ(e["size"], bytes.size()) << path;
    EXPECT_EQ(e["md5"], shell::Md5Util::Get(bytes)) << path;
  }
  EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
  const std::string a = "AssetBundles/" + bundleFile("UI/A"), b = "AssetBundles/" + bundleFile("Late/B");
  const std::map<std::string, bool> expected = {
      {a, true}, {a + ".manifest", true}, {b, false}, {b + ".manifest", false},  // the partner goes with its bundle
      {"AssetBundles/AssetBundles", true}, {"AssetBundles/AssetBundles.manifest", true}, {"AssetBundles/dep.all", true},
      {"LuaPath/Main.lua.txt", true}, {"LuaPath/ui/View.lua.txt", true},
      {"docs/deep/two.txt", false}, {"docs/one.txt", false}, {"top.txt", true}};
  // Compares the paths and their flags at once, so an extra entry fails as surely as a missing
  // one.
  EXPECT_EQ(needed, expected);

  // The companions describe the bundles.
  const Json partner = Json::parse(files.at("assets/" + b + ".manifest"));
  EXPECT_EQ(partner["assetPath"], "Late/B");
  // Dependencies are listed by archive file name, not by asset path.
  EXPECT_EQ(partner["dependencies"], Json::array({bundleFile("UI/A")}));
  // This hash covers the archive's contents, while the one in the file name covers only the asset
  // path. New contents therefore change the sha1 and leave the name alone.
  EXPECT_EQ(partner["sha1"], shell::HashUtil::Get(files.at("assets/" + b)));
  EXPECT_EQ(Json::parse(files.at("assets/AssetBundles/AssetBundles"))["bundles"].size(), 2u);
}

// --plain-scripts adds the editor's script folder and changes nothing else, in a folder or a zip.
TEST(ShellPackContent, PlainScriptsAddTheEditorsScriptFolder) {
  testsupport::TempDir dir("pack-plain");
  writeContent(dir / "c", "1.0.0");
  // The package without the option is the reference for the comparison below.
  ASSERT_EQ(runPack({"package", (dir / "c").string(), (dir / "pkg").string()}).status, 0);
  auto r = runPack({"package", (dir / "c").string(), (dir / "plain").string(), "--plain-scripts"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(has(r, "LuaPath: 2 plain scripts (--platform editor)")) << r.output;
  auto files = tree(dir / "plain");
  // These copies are readable source, unlike the encrypted ones in LuaPath.zip, though they carry
  // the same ".txt" names.
  EXPECT_EQ(files["LuaPath/Main.lua.txt"], "print('main')\n");
  EXPECT_EQ(files["LuaPath/ui/View.lua.txt"], "return {}\n");
  // With the two extra files taken out, what is left has to equal the ordinary package, byte for
  // byte.
  files.erase("LuaPath/Main.lua.txt");
  files.erase("LuaPath/ui/View.lua.txt");
  EXPECT_EQ(files, tree(dir / "pkg"));

  ASSERT_EQ(runPack({"package", (dir / "c").string(), (dir / "plain.zip").string(), "--zip", "--plain-scripts"}).status, 0);
  auto zipped = engine::ArchiveReader::open(dir / "plain.zip");
  ASSERT_TRUE(zipped) << zipped.error();
  EXPECT_EQ(entryText(**zipped, "LuaPath/ui/View.lua.txt"), "return {}\n");
}

TEST(ShellPackContent, SameInputGivesTheSameBytes) {
  testsupport::TempDir dir("pack-same");
  writeContent(dir / "c", "1.0.0");
  writeContent(dir / "c2", "1.0.1");
  writeFile(dir / "c2/scripts/ui/View.lua", "return { changed = true }\n");
  // One round makes a folder, a zip, a package with other servers and an update. The update starts
  // from pkg1 in both rounds, so the old package is the same and only the repeated run could make
  // a difference. An ASSERT leaves only this lambda, not the test.
  auto run = [&](const std::string& suffix) {
    for (auto args : {std::vector<std::string>{"package", (dir / "c").string(), (dir / ("pkg" + suffix)).string()},
                      {"package", (dir / "c").string(), (dir / ("pkg" + suffix + ".zip")).string(), "--zip"},
                      {"package", (dir / "c").string(), (dir / ("served" + suffix)).string(), "--server",
                       "http://127.0.0.1:40123", "--game-server", "127.0.0.1:40124"},
                      {"update", (dir / "pkg1").string(), (dir / "c2").string(), (dir / ("up" + suffix)).string()}}) {
      auto r = runPack(args);
      ASSERT_EQ(r.status, 0) << r.output;
    }
  };
  run("1");
  // Newer file times and a rewritten file with the same bytes change nothing.
  const auto later = fs::file_time_type::clock::now() + std::chrono::hours(30);
  // A zip entry has a field for the modification time, so times copied from disk would change the
  // archive's bytes. The script rewritten after this loop gets the current time instead, which
  // leaves the files with mixed times.
  for (const auto& e : fs::recursive_directory_iterator(dir / "c")) fs::last_write_time(e.path(), later);
  writeFile(dir / "c/scripts/Main.lua", "print('main')\n");
  run("2");
  EXPECT_EQ(tree(dir / "pkg1"), tree(dir / "pkg2"));
  EXPECT_EQ(readFile(dir / "pkg1.zip"), readFile(dir / "pkg2.zip"));
  EXPECT_EQ(tree(dir / "served1"), tree(dir / "served2"));
  EXPECT_EQ(tree(dir / "up1"), tree(dir / "up2"));

  // The zip holds the folder's files, byte for byte.
  auto zip = engine::ArchiveReader::open(dir / "pkg1.zip");
  ASSERT_TRUE(zip);
  auto folder = tree(dir / "pkg1");
  // The folder output has this extra file of the packer's own, which the zip doesn't carry.
  folder.erase(".shell-pack-output");
  std::map<std::string, std::string> zipped;
  for (const auto& name : (*zip)->list()) zipped[name] = entryText(**zip, name);
  EXPECT_EQ(zipped, folder);
}

TEST(ShellPackContent, PackagePointsTheVersionRecordAtTheGivenServers) {
  testsupport::TempDir dir("pack-servers");
  writeContent(dir / "c", "1.0.0");
  // The address ends in a slash on purpose: the URLs below must not get a second one before
  // "version" and "hotfix".
  auto r = runPack({"package", (dir / "c").string(), (dir / "pkg").string(), "--server", "http://127.0.0.1:40123/",
                 "--game-server", "127.0.0.1:40124"});
  ASSERT_EQ(r.status, 0) << r.output;
  // The paths stay, the servers change; the rest of the record is as given.
  const Json record = Json::parse(readFile(dir / "pkg/assets/version"));
  EXPECT_EQ(record["versionUrl"], "http://127.0.0.1:40123/version");
  EXPECT_EQ(record["hotfixUrl"], "http://127.0.0.1:40123/hotfix");
  EXPECT_EQ(record["host"], "127.0.0.1");
  // The port is a string in the record, as it was in the input.
  EXPECT_EQ(record["port"], "40124");
  EXPECT_EQ(record["platformId"], "20000");

  // The server address must be plain http with a port from 1 to 65535 and no path or user name.
  // The game server needs a host without spaces and a numeric port. Each value breaks one of these
  // rules.
  for (const auto& [option, value] : std::vector<std::pair<std::string, std::string>>{
           {"--server", "ftp://127.0.0.1:1"},
           {"--server", "http://127.0.0.1:1/version"},
           {"--server", "http://user@host:1"},
           {"--server", "http://127.0.0.1:0"},
           {"--server", "http://127.0.0.1:65536"},
           {"--game-server", "127.0.0.1"},
           {"--game-server", "127.0.0.1:x"},
           {"--game-server", "bad host:1"}}) {
    SCOPED_TRACE(option + " " + value);
    auto bad = runPack({"package", (dir / "c").string(), (dir / "other").string(), option, value});
    EXPECT_EQ(bad.status, 1) << bad.output;
    // The message names the option and quotes the value, so the check covers how each error starts
    // and leaves the explanation after "is not" open.
    EXPECT_TRUE(has(bad, "shell-pack: error: " + option + ": '" + value + "' is not ")) << bad.output;
    EXPECT_FALSE(fs::exists(dir / "other"));
  }
}

TEST(ShellPackContent, UpdateWritesOnlyWhatChangedAndTheAnswers) {
  testsupport::TempDir dir("pack-update");
  writeContent(dir / "c1", "1.0.0");
  // The old package is a zip here, while the demo test below updates from a folder.
  ASSERT_EQ(runPack({"package", (dir / "c1").string(), (dir / "pkg.zip").string(), "--zip"}).status, 0);
  // The next version: one script and one bundle's asset changed, a deferred file changed, a
  // file added, a file removed, a hotfix.
  writeContent(dir / "c2", "1.0.1");
  writeFile(dir / "c2/scripts/ui/View.lua", "return { v = 2 }\n");
  writeFile(dir / "c2/art/a.txt", "asset a, second edition");
  writeFile(dir / "c2/files/docs/one.txt", "one, revised");
  writeFile(dir / "c2/files/added.txt", "new");
  fs::remove(dir / "c2/files/top.txt");
  writeFile(dir / "c2/hotfix.lua", "print('patched')");
  writeFile(dir / "c2/lua-hotfix.txt", "for the scripts");
  // The description is read back and extended, since writeContent writes one without a hotfix.
  Json content = Json::parse(readFile(dir / "c2/content.json"));
  content["hotfix"] = {{"CSharpHotfix", "hotfix.lua"}, {"LuaHotfix", "lua-hotfix.txt"}};
  writeFile(dir / "c2/content.json", content.dump());

  auto r = runPack({"update", (dir / "pkg.zip").string(), (dir / "c2").string(), (dir / "out").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  // A removed file has nothing to serve, so the program's output is where the test looks for it.
  EXPECT_TRUE(has(r, "top.txt (removed)")) << r.output;

  const auto out = tree(dir / "out");
  const Json manifest = Json::parse(out.at("manifest"));
  // The served files lie under "files/"; cutting those 6 characters leaves the paths the manifest
  // uses.
  std::set<std::string> served;
  for (const auto& [path, bytes] : out)
    if (path.starts_with("files/")) served.insert(path.substr(6));
  const std::string a = "AssetBundles/" + bundleFile("UI/A");
  // The new asset changes A's archive, its partner file and the three files that describe the
  // bundles. Late/B is absent although it depends on A: its partner names A by a file name made
  // from the path, which hasn't changed. Main.lua and docs/deep/two.txt are absent for the same
  // reason, having kept their bytes.
  EXPECT_EQ(served, (std::set<std::string>{"LuaPath/ui/View.lua.txt", a, a + ".manifest", "AssetBundles/dep.all",
                                           "AssetBundles/AssetBundles", "AssetBundles/AssetBundles.manifest",
                                           "docs/one.txt", "added.txt"}));
  for (const auto& e : manifest["assetsList"]) {
    // The manifest lists the whole new version, so entries that weren't served have no file here
    // to compare with.
    if (served.count(e["path"])) {
      EXPECT_EQ(e["md5"], shell::Md5Util::Get(out.at("files/" + e["path"].get<std::string>())));
    }
  }
  EXPECT_EQ(shell::EncryptionCreator::DeEncryptCode(out.at("files/LuaPath/ui/View.lua.txt"), demoPassword()),
            "return { v = 2 }\n");

  const Json later = Json::parse(out.at("manifest_later"))["assetsList"];
  // Only files that are both deferred and changed belong here. docs/deep/two.txt and Late/B are
  // deferred but unchanged, and added.txt is new but not deferred.
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0]["path"], "docs/one.txt");
  EXPECT_EQ(later[0]["packToPackage"], false);

  // One answer per platform: the record's keys in order, templates for the URLs, the
  // platform's own keys on top.
  EXPECT_EQ(out.at("version/20000.json"),
            R"({"VersionId":"1.0.1","ServerListUrl":"{base}/serverlist","ManifestUrl":"{base}","ResourceUrl":"{base}/files",)"
            R"("PlatformId":"20000","HexieVersion":"-1.0.0","MinHotFixVersion":"1.0.0","FullPackageUrl":"{base}/package",)"
            R"("HasFullPackageUpdate":true,"ServerGroup":"g1"})");
  // The platform's own value replaces the g1 that applies to all platforms.
  EXPECT_EQ(Json::parse(out.at("version/20001.json"))["ServerGroup"], "g2");
  const Json hotfix = Json::parse(out.at("hotfix/20001.json"));
  // The first hotfix text is encrypted with the script password; the second goes out as written.
  EXPECT_EQ(shell::EncryptionCreator::DeEncryptCode(hotfix["CSharpHotfix"].get<std::string>(), demoPassword()),
            "print('patched')");
  EXPECT_EQ(hotfix["LuaHotfix"], "for the scripts");

  // --full serves every file of the manifest.
  auto full = runPack({"update", (dir / "pkg.zip").string(), (dir / "c2").string(), (dir / "out").string(), "--full"});
  // The run writes into the same folder as the update before it, which is allowed because
  // shell-pack wrote that folder.
  ASSERT_EQ(full.status, 0) << full.output;
  std::size_t count = 0;
  // The comparison yields a bool, which adds 1 for each path under "files/".
  for (const auto& [path, bytes] : tree(dir / "out")) count += path.starts_with("files/");
  // The manifest is the one from the smaller update: --full changes how many files are served, not
  // how many the version has.
  EXPECT_EQ(count, manifest["assetsList"].size());
}

TEST(ShellPackContent, TheDemoUpdatesFromOneZeroZeroToOneZeroOne) {
  testsupport::TempDir dir("pack-demo");
  // Runs on the demo content itself, so a change to the demo's files can change the sets expected
  // below.
  ASSERT_EQ(runPack({"package", demo().string(), (dir / "pkg").string()}).status, 0);
  auto r = runPack({"update", (dir / "pkg").string(), (demo() / "1.0.1").string(), (dir / "server").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  std::set<std::string> served;
  for (const auto& [path, bytes] : tree(dir / "server"))
    if (path.starts_with("files/")) served.insert(path.substr(6));
  // 1.0.1 changes one script, the hero's picture (two bundles show it) and the deferred sunset.
  const std::string hero = "AssetBundles/" + bundleFile("UI/Hero");
  const std::string heroUi = "AssetBundles/" + bundleFile("Assets.GameRes.UI.Hero");
  const std::string sunset = "AssetBundles/" + bundleFile("Gallery/Sunset");
  // The one picture brings in two archives, each with its partner file, because each of them holds
  // a copy. The deferred files are served as well; being deferred only decides when they are
  // fetched.
  EXPECT_EQ(served, (std::set<std::string>{"LuaPath/game/Boot.lua.txt", hero, hero + ".manifest", heroUi,
                                           heroUi + ".manifest", sunset, sunset + ".manifest",
                                           "AssetBundles/dep.all", "AssetBundles/AssetBundles",
                                           "AssetBundles/AssetBundles.manifest", "Docs/news.txt"}));
  // What the game fetches while it runs: the news and the sunset.
  const Json later = Json::parse(readFile(dir / "server/manifest_later"));
  std::set<std::string> deferred;
  for (const auto& entry : later["assetsList"]) deferred.insert(entry["path"].get<std::string>());
  // The partner file is deferred along with its bundle, as in the package test.
  EXPECT_EQ(deferred, (std::set<std::string>{sunset, sunset + ".manifest", "Docs/news.txt"}));
  EXPECT_TRUE(fs::exists(dir / "server/version/10000.json"));
  EXPECT_NE(Json::parse(readFile(dir / "server/hotfix/10000.json"))["CSharpHotfix"], "");
}

TEST(ShellPackContent, RefusesWithAClearErrorAndWritesNothing) {
  testsupport::TempDir dir("pack-refuse");
  writeContent(dir / "base", "1.0.0");
  // The old package for the update cases, and at the end of the test the example of a folder that
  // may be replaced.
  ASSERT_EQ(runPack({"package", (dir / "base").string(), (dir / "pkg").string()}).status, 0);

  // One way to spoil the content and the message it has to cause.
  struct Case {
    const char* name;
    // May edit files in the content folder, the description, or both. The loop writes the
    // description back after this call, so a change made straight to content.json would be lost.
    std::function<void(const fs::path& content, Json& description)> change;
    const char* command;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"unknown key", [](auto&, Json& d) { d["scrpits"] = "scripts"; }, "package", "unknown key \"scrpits\""},
      {"pattern matching nothing", [](auto&, Json& d) { d["deferred"].push_back("nothere/*"); }, "package",
       "\"nothere/*\" matches no file"},
      {"deferred dependency file", [](auto&, Json& d) { d["deferred"].push_back("AssetBundles/dep.all"); }, "package",
       "the dependency files are always fetched first"},
      {"reserved name", [](const fs::path& c, Json&) { writeFile(c / "files/manifest_later", "x"); }, "package",
       "which the client keeps for itself"},
      {"version that is no dotted number", [](const fs::path& c, Json&) { writeFile(c / "version.json", versionRecord("1.0-beta")); },
       "package", "\"version\" must be a dotted version"},
      {"answer key for the record", [](auto&, Json& d) { d["versionAnswer"]["VersionId"] = "9.9.9"; }, "package",
       "\"VersionId\" is filled in"},
      {"older than the old package", [](const fs::path& c, Json&) { writeFile(c / "version.json", versionRecord("0.9.0")); },
       "update", "is older than the old package's 1.0.0"},
      {"another script password",
       [](const fs::path& c, Json& d) {
         // Starts from the demo's settings so that the password is the only difference from the
         // old package.
         Json s = Json::parse(readFile(demo() / "build-settings.json"));
         s["scriptPassword"] = std::string(63, 'x');
         writeFile(c / "settings.json", s.dump());
         d["settings"] = "settings.json";
       },
       "update", "script password differs"},
      // The scripts are compiled (never run) before anything is written: file, line and Lua's
      // message, every broken script of the run at once.
      {"script that does not compile",
       [](const fs::path& c, Json&) { writeFile(c / "scripts/ui/View.lua", "-- view\nfunction awake( print('x') end\n"); },
       "package", "ui/View.lua:2: ')' expected near '('"},
      {"every broken script at once",
       [](const fs::path& c, Json&) {
         // Both scripts are broken, so the count in the message proves that the check doesn't stop
         // at the first one.
         writeFile(c / "scripts/Main.lua", "x = = 1\n");
         writeFile(c / "scripts/ui/View.lua", "return {\n");
       },
       "package", "2 scripts of 2 did not compile"},
      {"hotfix chunk that does not compile",
       [](const fs::path& c, Json& d) {
         writeFile(c / "hotfix.lua", "print('hotfix'\n");
         d["hotfix"] = {{"CSharpHotfix", "hotfix.lua"}};
       },
       "update", "hotfix.lua:2: ')' expected"},
      {"no entry script", [](const fs::path& c, Json&) { fs::remove(c / "scripts/Main.lua"); }, "package",
       "no entry script Main.lua (looked for '"},
      {"version record with keys left out",
       [](const fs::path& c, Json&) {
         // The record keeps 6 of its 12 keys. The message has to name the other six in one go
         // rather than one per run.
         writeFile(c / "version.json", R"({"channel":"t","platformId":"20000","version":"1.0.1",)"
                                       R"("versionUrl":"http://127.0.0.1:1/version","hotfixUrl":"http://127.0.0.1:1/hotfix","port":"1"})");
       },
       "package", "lacks \"sdkSystem\", \"host\", \"noticeUrl\", \"isRelease\", \"language\", \"Language\"; every key is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case keeps one case's edits and output out of the next.
    testsupport::TempDir work("pack-case");
    // Version 1.0.1 is newer than the old package's 1.0.0, so an update is refused for the case's
    // own change and not for its version.
    writeContent(work / "c", "1.0.1");
    Json description = Json::parse(readFile(work / "c/content.json"));
    c.change(work / "c", description);
    writeFile(work / "c/content.json", description.dump());
    std::vector<std::string> args = {c.command};
    // An update takes the old package ahead of the content folder; a package has no such argument.
    if (std::string(c.command) == "update") args.push_back((dir / "pkg").string());
    args.push_back((work / "c").string());
    args.push_back((work / "out").string());
    auto r = runPack(args);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(has(r, c.message)) << r.output;
    EXPECT_FALSE(fs::exists(work / "out"));
    // Staging data would lie next to the output under a name starting with ".out", so the parent
    // folder is searched and not just the output path.
    for (const auto& e : fs::directory_iterator(work.path()))
      EXPECT_FALSE(e.path().filename().string().starts_with(".out")) << "no staging left: " << e.path();
  }

  // A folder that shell-pack did not write is never replaced; one it wrote is.
  writeFile(dir / "mine/keep.txt", "precious");
  auto r = runPack({"package", (dir / "base").string(), (dir / "mine").string()});
  // Besides the refusal, the file already in the folder has to survive with its contents.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r, "was not written by shell-pack")) << r.output;
  EXPECT_EQ(readFile(dir / "mine/keep.txt"), "precious");
  // The same command on the folder written at the start of the test succeeds, so an existing
  // output is no obstacle in itself.
  EXPECT_EQ(runPack({"package", (dir / "base").string(), (dir / "pkg").string()}).status, 0);
  // An output inside an input would be packed into itself.
  r = runPack({"package", (dir / "base").string(), (dir / "base/files/out").string()});
  // The output would lie in the content's own "files" folder, where a later run would pick it up
  // as input.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r, "overlaps the input")) << r.output;
}
