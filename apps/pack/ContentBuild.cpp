/*
 * Turns a content description into the full list of files for one package version, with digests
 * and a manifest. buildContent works in stages: scripts are checked, enciphered and zipped, bundle
 * descriptions are merged and built, plain files and resources are gathered, then the deferred
 * patterns are applied and the manifest is made. The stages hand their files to one lambda that
 * fills in digest and size, so the manifest has to wait until the last listed file is in. A file
 * either carries its bytes in memory or points at a source on disk, and writeBuiltFile later
 * follows the same distinction.
 */
#include "ContentBuild.h"

#include <stdlib.h>

#include <algorithm>
#include <map>
#include <set>

#include "PackCommands.h"
#include "PackFiles.h"
#include "ScriptCheck.h"
#include "ZipWriter.h"
#include "engine/core/Json.h"
#include "engine/storage/ArchiveReader.h"
#include "engine/storage/FileSink.h"
#include "shell/assetbundles/AssetBundleSupport.h"
#include "shell/assetbundles/BundleBuilder.h"
#include "shell/crypto/EncryptionCreator.h"
#include "shell/crypto/HashUtil.h"
#include "shell/crypto/Md5Util.h"
#include "shell/download/ManifestEntries.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

namespace pack {

namespace {

// 16 x 1,048,576 = 16,777,216 bytes. A description of exactly that size still passes.
constexpr std::uint64_t kBundleDescriptionLimit = 16u << 20;

// Names the client keeps for itself in the data directory, or that the package holds already.
bool isReservedPath(const std::string& path) {
  // Whole relative paths, compared exactly and with case: "version" is refused here, while
  // "data/version" gets past this set.
  static const std::set<std::string> exact = {"version", "manifest", "manifest_later", "later_been_loaded_files",
                                              "LuaPath.zip", "LuaPath", "AssetBundles"};
  if (exact.count(path)) return true;
  // Whatever else the client refuses in a manifest (its settings store, log, staging files).
  if (!shell::manifestentries::ShellFiles().Reason(path).empty()) return true;
  // Paths below these two folders come from the script and bundle stages of buildContent, so a
  // gathered file there could collide with a built one.
  if (path.starts_with("LuaPath/") || path.starts_with("AssetBundles/")) return true;
  // Applies to top-level names only, with any prefix: "x_donwload_cache.txt" is reserved, while
  // "data/x_donwload_cache.txt" is not caught by this test.
  return path.find('/') == std::string::npos && path.ends_with("donwload_cache.txt");
}

// Every regular file below the folders by '/'-separated relative path; a later folder's file
// replaces an earlier one's. Names starting with '.' (and what is below them) are left out.
std::map<std::string, fs::path> gatherTree(const std::vector<fs::path>& roots, const std::string& what,
                                           bool (*wanted)(const fs::path&)) {
  // Directory iteration has no specified order. The map gives the files back sorted by relative
  // path, so the script archive and the lists are filled in a repeatable order.
  std::map<std::string, fs::path> tree;
  for (const auto& root : roots) {
    // The iterator reports through ec instead of throwing. A failed open or increment ends the
    // loop, and the test after the loop turns it into a PackError that names the root.
    std::error_code ec;
    fs::recursive_directory_iterator it(root, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      if (p.filename().string().starts_with(".")) {
        // Skipping the entry alone would not be enough: "config" below ".git" does not start with
        // a dot and would still be taken.
        if (it->is_directory(ec)) it.disable_recursion_pending();
        continue;
      }
      // The filter runs before the name checks, so a file nobody wants cannot fail the build
      // because of its name.
      if (!it->is_regular_file(ec) || !wanted(p)) continue;
      const std::string rel = p.lexically_relative(root).generic_string();
      auto normal = engine::ArchiveReader::normalizeEntryName(rel);
      if (!normal || *normal != rel)
        throw PackError(what + ": '" + p.string() + "' cannot be a package path: " + normal.error());
      // The unsigned type matters: where char is signed, the bytes of a UTF-8 name from 0x80 up
      // would be negative and count as control characters.
      for (unsigned char ch : rel)
        if (ch < 0x20 || ch == 0x7f) throw PackError(what + ": '" + p.string() + "' has a control character in its name");
      // Assignment, not emplace, is what lets later folders win: with "game/Boot.lua" in both the
      // first and the second root, the second root's path is kept.
      tree[rel] = p;
    }
    if (ec) throw PackError("cannot list '" + root.string() + "': " + ec.message());
  }
  return tree;
}

bool anyFile(const fs::path&) { return true; }

// Kept stored in a zipped package: deflating these again gains nothing.
bool compressedAlready(const std::string& path) {
  // The suffix test respects case, so "a.PNG" is not recognised and is deflated like any other
  // file.
  for (const char* ext : {".ab", ".zip", ".png", ".jpg", ".jpeg", ".mp4", ".ogg", ".mp3"})
    if (path.ends_with(ext)) return true;
  return false;
}
// Looks at the last extension only, with case: "Main.lua" is taken, "Main.lua.txt" and "Main.LUA"
// are not.
bool luaFile(const fs::path& p) { return p.extension() == ".lua"; }

// The Lua host starts the game with the module "Main": without it the player shows the boot
// screen and stops.
std::string noEntryScript(const ContentDescription& c) {
  // Names the path tried in each script folder, since any of them could have supplied the entry
  // script.
  std::string folders;
  for (const auto& f : c.scripts) folders += (folders.empty() ? "'" : ", '") + (f / kEntryScript).string() + "'";
  return c.file.string() + ": no entry script " + kEntryScript + " (looked for " + folders +
         "); the Lua host starts the game with the module \"Main\"";
}

// --- Bundles ---

struct BundleFile {
  std::string name;       // file name in AssetBundles/
  std::string assetPath;  // what the scripts load it by
  fs::path archive;
  std::string exportType;
  std::vector<std::string> dependencies;  // file names
  std::vector<std::string> assets;        // asset names, main asset first
};

// Bundles stand in the order of the merged description; buildContent sorts them by name before
// writing anything about them.
struct BundleOutput {
  std::vector<BundleFile> bundles;
  fs::path dependencyFile;
};

// Compares whole path components, not characters: "/a/bc" is not under "/a/b", though the text
// starts the same. A path counts as under itself, which ends the climb in buildBundles when only
// one folder is involved.
bool isUnder(const fs::path& base, const fs::path& p) {
  auto b = base.begin(), i = p.begin();
  for (; b != base.end(); ++b, ++i)
    if (i == p.end() || *i != *b) return false;
  return true;
}

// One description of all the content's bundle descriptions: bundles merged by asset path
// (a later one replaces an earlier one in its place), every file rewritten relative to the
// folder the descriptions share, with the asset name it had.
Json mergeBundleDescriptions(const std::vector<fs::path>& descriptions, const fs::path& base,
                             std::vector<std::vector<std::string>>& assetNames) {
  Json merged = Json::array();
  // Maps a lowered asset path to its index in `merged`. `assetNames` grows and is replaced in step
  // with `merged`, so one index serves both.
  std::map<std::string, std::size_t> byPath;
  for (const auto& d : descriptions) {
    const std::string text = readWholeFile(d);
    if (text.size() > kBundleDescriptionLimit) throw PackError(d.string() + ": larger than 16 MiB");
    auto doc = engine::parseJsonObject(text, d.string());
    if (!doc) throw PackError(doc.error());
    auto list = doc->find("bundles");
    if (list == doc->end() || !list->is_array()) throw PackError(d.string() + ": \"bundles\" is missing or not a list");
    // With base "/c" and a description "/c/ui/b.json" the prefix is "ui", and its file "a.png"
    // becomes "ui/a.png". A description directly in the base gives ".", which adds no prefix.
    const std::string prefix = d.parent_path().lexically_relative(base).generic_string();
    for (std::size_t i = 0; i < list->size(); ++i) {
      Json bundle = (*list)[i];
      const std::string where = d.string() + ": bundle " + std::to_string(i);
      if (!bundle.is_object() || !bundle.contains("assetPath") || !bundle["assetPath"].is_string())
        throw PackError(where + " has no \"assetPath\" text");
      std::vector<std::string> names;
      if (auto files = bundle.find("files"); files != bundle.end() && files->is_array()) {
        for (auto& f : *files) {
          // An entry is either a plain path or an object with "file" and an optional "name". On an
          // object without "file", operator[] adds a null, which the string test then passes over.
          Json* file = f.is_object() ? &f["file"] : &f;
          if (!file->is_string()) continue;  // the bundle build names the fault
          const std::string written = file->get<std::string>();
          const fs::path rel(written);
          // ".." is looked for as a whole component: "a..b.png" is accepted, while "x/../y.png" is
          // refused even though it would end up inside the folder.
          if (written.empty() || rel.is_absolute() || std::any_of(rel.begin(), rel.end(), [](const fs::path& part) { return part == ".."; }))
            throw PackError(where + ": file \"" + written + "\" must be a path inside the description's folder");
          // The name is fixed from the path as written, before the prefix is added. Otherwise
          // moving the shared base folder would change the names of the assets.
          const std::string name = f.is_object() && f.contains("name") && f["name"].is_string() ? f["name"].get<std::string>() : written;
          // Plain paths become objects too, because only an object can carry the rewritten path
          // and the old name together. Other keys of an object entry are kept.
          Json entry = f.is_object() ? f : Json::object();
          entry["file"] = prefix.empty() || prefix == "." ? written : prefix + "/" + written;
          entry["name"] = name;
          f = std::move(entry);
          names.push_back(name);
        }
      }
      const std::string key = Quenrix::ABSystem::ToLower(bundle["assetPath"].get<std::string>());
      // Replacing in place keeps the earlier bundle's position: for A, B and then a second A, the
      // result is the new A followed by B. Nothing is combined between the two versions of A.
      if (auto it = byPath.find(key); it != byPath.end()) {
        merged[it->second] = std::move(bundle);
        assetNames[it->second] = std::move(names);
      } else {
        byPath.emplace(key, merged.size());
        merged.push_back(std::move(bundle));
        assetNames.push_back(std::move(names));
      }
    }
  }
  return merged;
}

// The bundle part of the content: archives and "dep.all" by the bundle build, into `outDir`.
BundleOutput buildBundles(const ContentDescription& c, const fs::path& outDir) {
  // Starts at the first description's folder and climbs until it contains every other one:
  // "/c/ui/x.json" and "/c/fx/y.json" give "/c/ui", then "/c". The paths are absolute, so the
  // climb ends at the root at the latest. Without bundles the content's own folder is used and the
  // build runs on an empty list.
  fs::path base = c.bundles.empty() ? c.dir : c.bundles.front().parent_path();
  for (const auto& d : c.bundles)
    while (!isUnder(base, d.parent_path())) base = base.parent_path();
  std::vector<std::vector<std::string>> assetNames;
  const Json merged = mergeBundleDescriptions(c.bundles, base, assetNames);
  BundleOutput out;
  try {
    auto result = Quenrix::ABSystem::BundleBuilder::Build(Json{{"bundles", merged}}.dump(), base, outDir,
                                                          c.binaryDependencyFile);
    // Records, archives and asset names are paired by index alone, so this relies on the build
    // returning its results in the order of the merged list.
    for (std::size_t i = 0; i < result.records.size(); ++i) {
      const auto& r = result.records[i];
      out.bundles.push_back({r.fullName, r.debugName, result.archives[i],
                             Quenrix::ABSystem::AssetBundleExportTypeName(r.compositeType), r.dependencies,
                             assetNames[i]});
    }
    out.dependencyFile = result.dependencyFile;
  } catch (const PackError&) {
    // Passes on as it is; the handler below would put "bundles: " in front of a message that is
    // already complete.
    throw;
  } catch (const std::exception& e) {
    throw PackError(std::string("bundles: ") + e.what());
  }
  return out;
}

std::string fileSha1(const fs::path& p) { return shell::HashUtil::GetFile(p); }

// Leaves `source` empty, which marks the content as in memory. Digest and size stay unset until
// the add lambda in buildContent fills them.
BuiltFile made(std::string packagePath, std::string manifestPath, std::string bytes, bool store) {
  BuiltFile f;
  f.packagePath = std::move(packagePath);
  f.manifestPath = std::move(manifestPath);
  f.bytes = std::move(bytes);
  f.store = store;
  return f;
}

// The counterpart of made: the content stays on disk, and `source` must still be readable when the
// file is finally written.
BuiltFile copied(std::string packagePath, std::string manifestPath, fs::path source, bool store) {
  BuiltFile f;
  f.packagePath = std::move(packagePath);
  f.manifestPath = std::move(manifestPath);
  f.source = std::move(source);
  f.store = store;
  return f;
}

// The ordered JSON type keeps keys as inserted. The trailing newline is part of the text, so sizes
// and hashes must be taken from this result and not from a separate dump.
std::string pretty(const OrderedJson& j) { return j.dump(2) + "\n"; }

// --- Glob ---

bool matchFrom(std::string_view p, std::string_view s) {
  // Matches by backtracking: a wildcard tries each length it may cover, shortest first, and
  // recurses on the remaining pattern. Literal characters and '?' are consumed one at a time
  // without recursion.
  while (!p.empty()) {
    if (p.starts_with("**")) {
      std::string_view rest = p.substr(2);
      if (rest.starts_with("/") && matchFrom(rest.substr(1), s)) return true;  // "**/" may match nothing
      for (std::size_t i = 0; i <= s.size(); ++i)
        if (matchFrom(rest, s.substr(i))) return true;
      return false;
    }
    if (p.front() == '*') {
      for (std::size_t i = 0; i <= s.size(); ++i) {
        if (matchFrom(p.substr(1), s.substr(i))) return true;
        if (i < s.size() && s[i] == '/') break;
      }
      return false;
    }
    if (s.empty()) return false;
    if (p.front() == '?' ? s.front() == '/' : p.front() != s.front()) return false;
    p.remove_prefix(1);
    s.remove_prefix(1);
  }
  // The pattern has to cover the whole path; a leftover tail such as ".manifest" after "x.ab"
  // means no match.
  return s.empty();
}

}  // namespace

bool matchesPattern(std::string_view pattern, std::string_view path) { return matchFrom(pattern, path); }

void writeBuiltFile(const BuiltFile& file, const fs::path& target) {
  if (file.source.empty()) return writeOutputFile(target, file.bytes);
  engine::FileSink sink;
  engine::FileSink::Options options;
  options.durable = false;
  if (!sink.open(target, options)) throw PackError(sink.error());
  const auto copied = engine::ArchiveReader::copyFile(file.source, sink);
  if (!copied.ok()) throw PackError(copied.error);
}

ScratchDir::ScratchDir() {
  // mkdtemp overwrites the X characters in this string, so the buffer must be writable and the
  // final name can be read only after the call succeeds.
  std::string pattern = (fs::temp_directory_path() / "shell-pack-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw PackError("cannot make a scratch folder under " + fs::temp_directory_path().string());
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The error_code form keeps the destructor from throwing on a failed removal; the folder is then
  // simply left behind.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// Scans linearly and returns a pointer into `files`, which is valid only while that vector is
// unchanged. Pass a non-empty path: files outside the manifest have an empty one and would match
// it.
const BuiltFile* BuiltContent::byManifestPath(const std::string& path) const {
  for (const auto& f : files)
    if (f.manifestPath == path) return &f;
  return nullptr;
}

std::string BuiltContent::manifestText() const {
  shell::ManifestList list;
  list.assetsList = manifest;
  return list.ToJson();
}

BuiltContent buildContent(const ContentDescription& c, const fs::path& scratch) {
  loadSettings(c.settingsFile);
  BuiltContent out;
  out.version = c.version.version;
  out.binaryDependencyFile = c.binaryDependencyFile;
  // Takes the digest and size from the same place the content will be written from. Failures
  // reading a source are turned into PackError here.
  auto add = [&](BuiltFile f) {
    if (f.source.empty()) {
      f.md5 = shell::Md5Util::Get(f.bytes);
      f.size = static_cast<std::int64_t>(f.bytes.size());
    } else {
      try {
        f.md5 = shell::Md5Util::GetFile(f.source);
        f.size = static_cast<std::int64_t>(fs::file_size(f.source));
      } catch (const std::exception& e) {
        throw PackError(e.what());
      }
    }
    out.files.push_back(std::move(f));
  };

  // Scripts: enciphered, listed one by one, and zipped for the first-run install.
  const auto scripts = gatherTree(c.scripts, "scripts", luaFile);
  if (scripts.empty()) throw PackError(c.file.string() + ": no scripts (*.lua below \"scripts\"); the game needs at least its entry script");
  if (!scripts.count(kEntryScript)) throw PackError(noEntryScript(c));
  // The hotfix.CSharpHotfix file joins the scripts for checking only. The loop below walks
  // `scripts`, so the hotfix is neither enciphered nor packed nor counted.
  std::map<std::string, fs::path> compiled = scripts;
  if (c.csharpHotfix) compiled.emplace("hotfix.CSharpHotfix", *c.csharpHotfix);
  checkScripts(compiled);
  ZipWriter scriptArchive;
  for (const auto& [rel, source] : scripts) {
    const std::string text = readWholeFile(source);
    if (text.empty()) throw PackError("'" + source.string() + "' is empty; an empty script cannot be enciphered");
    std::string enciphered;
    try {
      enciphered = shell::EncryptionCreator::GetEncryptBytes(text);
    } catch (const std::exception& e) {
      throw PackError("'" + source.string() + "': " + e.what());
    }
    // The archive must take the bytes before the next line moves them away. "game/Boot.lua" is
    // "game/Boot.lua.txt" in the archive and "LuaPath/game/Boot.lua.txt" in the manifest; its
    // package path is empty, because the package carries it only inside the zip.
    scriptArchive.addBytes(rel + ".txt", enciphered);
    add(made("", "LuaPath/" + rel + ".txt", std::move(enciphered), false));
  }
  out.scripts = scripts.size();
  out.scriptSources = scripts;
  // The reverse of the single scripts: packed, but not listed in the manifest.
  add(made("assets/LuaPath.zip", "", scriptArchive.build(), true));

  // Bundles, the dependency file, and the companions that describe them.
  const BundleOutput bundles = buildBundles(c, scratch / "AssetBundles");
  OrderedJson set = {{"format", "bundle-set"}, {"version", 1}};
  set["dependencyFile"] = {{"name", "dep.all"},
                           {"form", c.binaryDependencyFile ? "binary" : "text"},
                           {"size", fs::file_size(bundles.dependencyFile)},
                           {"sha1", fileSha1(bundles.dependencyFile)}};
  set["bundles"] = OrderedJson::array();
  std::vector<const BundleFile*> byName;
  for (const auto& b : bundles.bundles) byName.push_back(&b);
  // Sorting by name keeps the bundle list independent of the order of the descriptions. The
  // pointers stay valid because `bundles` is not changed afterwards.
  std::sort(byName.begin(), byName.end(), [](auto* a, auto* b) { return a->name < b->name; });
  for (const auto* b : byName) {
    const std::string sha1 = fileSha1(b->archive);
    const auto size = fs::file_size(b->archive);
    set["bundles"].push_back({{"name", b->name}, {"assetPath", b->assetPath}, {"size", size}, {"sha1", sha1}});
    OrderedJson partner = {{"format", "bundle-manifest"}, {"version", 1},         {"name", b->name},
                           {"size", size},                {"sha1", sha1},         {"assetPath", b->assetPath},
                           {"exportType", b->exportType}, {"dependencies", b->dependencies}, {"assets", b->assets}};
    add(copied("assets/AssetBundles/" + b->name, "AssetBundles/" + b->name, b->archive, true));
    // The companion's name is the bundle's plus ".manifest"; the pairing of deferred marks further
    // down depends on that.
    add(made("assets/AssetBundles/" + b->name + ".manifest", "AssetBundles/" + b->name + ".manifest", pretty(partner), false));
  }
  out.bundles = bundles.bundles.size();
  // Kept as one string because its size and hash go into the set's manifest and the very same text
  // is then packed.
  const std::string setText = pretty(set);
  const OrderedJson setManifest = {{"format", "bundle-manifest"},
                                   {"version", 1},
                                   {"name", "AssetBundles"},
                                   {"size", setText.size()},
                                   {"sha1", shell::HashUtil::Get(setText)},
                                   {"bundles", bundles.bundles.size()}};
  add(copied("assets/AssetBundles/dep.all", "AssetBundles/dep.all", bundles.dependencyFile, false));
  add(made("assets/AssetBundles/AssetBundles", "AssetBundles/AssetBundles", setText, false));
  add(made("assets/AssetBundles/AssetBundles.manifest", "AssetBundles/AssetBundles.manifest", pretty(setManifest), false));

  // Downloadable files, in the package as they will be in the data directory.
  for (const auto& [rel, source] : gatherTree(c.files, "files", anyFile)) {
    // Resources need no such check: they go below "resources/" and have no manifest path.
    if (isReservedPath(rel)) throw PackError("files: '" + source.string() + "' would take the name \"" + rel + "\", which the client keeps for itself");
    add(copied("assets/" + rel, rel, source, compressedAlready(rel)));
    ++out.downloadable;
  }
  for (const auto& [rel, source] : gatherTree(c.resources, "resources", anyFile)) {
    add(copied("resources/" + rel, "", source, compressedAlready(rel)));
    ++out.resources;
  }
  add(copied("build-settings.json", "", c.settingsFile, false));

  // The manifest, with the deferred marks.
  std::map<std::string, bool> deferred;  // manifest path -> deferred
  for (const auto& f : out.files)
    if (!f.manifestPath.empty()) deferred[f.manifestPath] = false;
  for (const auto& pattern : c.deferred) {
    bool matched = false;
    if (pattern.starts_with("bundle:")) {
      // The 7 characters of "bundle:" are cut off and the rest is turned into the archive's file
      // name, so a bundle can be deferred by its asset path.
      const std::string path = "AssetBundles/" + Quenrix::ABSystem::BundleBuilder::BundleFileName(pattern.substr(7));
      if (auto it = deferred.find(path); it != deferred.end()) it->second = matched = true;
    } else {
      for (auto& [path, mark] : deferred)
        if (matchesPattern(pattern, path)) mark = matched = true;
    }
    // A misspelt pattern stops the build instead of quietly deferring nothing.
    if (!matched) throw PackError(c.file.string() + ": \"deferred\": \"" + pattern + "\" matches no file of the manifest");
  }
  // A bundle and its manifest file go together: the client announces the bundle once both are stored.
  for (auto& [path, mark] : deferred) {
    // Works in both directions: "AssetBundles/x.ab" looks for "AssetBundles/x.ab.manifest", and
    // the latter drops the 9 characters of ".manifest" to find the bundle. Other paths get an
    // empty partner and keep their mark.
    const std::string partner = path.ends_with(".ab") ? path + ".manifest"
                                : path.ends_with(".ab.manifest") ? path.substr(0, path.size() - 9) : "";
    if (auto it = deferred.find(partner); !partner.empty() && it != deferred.end() && it->second) mark = true;
  }
  for (const char* dep : kDependencyFiles)
    if (deferred[dep]) throw PackError(c.file.string() + ": \"deferred\" marks \"" + dep + "\"; the dependency files are always fetched first");

  for (const auto& f : out.files) {
    if (f.manifestPath.empty()) continue;
    shell::ManifestConfig entry;
    entry.path = f.manifestPath;
    entry.size = f.size;
    entry.md5 = f.md5;
    entry.packToPackage = !deferred[f.manifestPath];
    if (!entry.packToPackage) ++out.deferred;
    out.manifest.push_back(std::move(entry));
  }
  std::sort(out.manifest.begin(), out.manifest.end(), [](const auto& a, const auto& b) { return a.path < b.path; });

  // Added only now, with empty manifest paths, so that neither the version record nor the manifest
  // lists itself. The manifest text must be taken after the sort above.
  add(made("assets/version", "", c.version.ToJson(), false));
  add(made("assets/manifest", "", out.manifestText(), false));
  // Single scripts all have an empty package path, so they come first and the manifest path
  // decides their order.
  std::sort(out.files.begin(), out.files.end(), [](const BuiltFile& a, const BuiltFile& b) {
    return a.packagePath != b.packagePath ? a.packagePath < b.packagePath : a.manifestPath < b.manifestPath;
  });
  return out;
}

}  // namespace pack
