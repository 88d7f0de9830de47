/*
 * Reads content.json into a ContentDescription and refuses whatever is malformed, unknown or
 * absent from the disk before any building starts. readContentDescription first fixes the absolute
 * location of the description, since every relative path is resolved against its folder, then
 * handles the keys one by one, and finally reads the version record that one of them points to.
 * Helpers resolve paths and check the fixed key sets, and the first problem found is thrown as a
 * PackError naming the file and usually the key. The two text checks at namespace level decide
 * which versions and platform ids are accepted.
 */
#include "ContentDescription.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>

#include "PackCommands.h"
#include "PackFiles.h"
#include "engine/core/Json.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace pack {

namespace {

// 1,048,576 bytes; a description of exactly this size is still accepted.
constexpr std::uint64_t kDescriptionLimit = 1 << 20;

std::string quoted(const std::string& key) { return "\"" + key + "\""; }

// A path of the description, relative to its folder (it may lead out of it: contents of
// several versions share folders).
fs::path resolve(const ContentDescription& c, const Json& value, const std::string& key) {
  // `key` serves only the error message. `c.file` and `c.dir` must be set before the first call.
  if (!value.is_string() || value.get<std::string>().empty())
    throw PackError(c.file.string() + ": " + quoted(key) + " must be a non-empty path");
  const fs::path p(value.get<std::string>());
  // With the description in "/g/v2", "../shared" becomes "/g/shared", while an absolute path is
  // only normalised. Working on the text alone, this does not follow symbolic links.
  return (p.is_absolute() ? p : c.dir / p).lexically_normal();
}

// Despite its name it handles files too, chosen by `directory`. The value may be one path or a
// list, and the order of a list is kept because later folders override earlier ones in the build.
// An empty list gives an empty result.
std::vector<fs::path> folders(const ContentDescription& c, const Json& value, const std::string& key, bool directory) {
  std::vector<fs::path> out;
  auto add = [&](const Json& v) {
    fs::path p = resolve(c, v, key);
    std::error_code ec;
    // With an error code, a path that cannot be examined counts as not being the wanted kind, so
    // it ends in the PackError below and not in a filesystem exception.
    const bool ok = directory ? fs::is_directory(p, ec) : fs::is_regular_file(p, ec);
    if (!ok)
      throw PackError(c.file.string() + ": " + quoted(key) + ": '" + p.string() + "' is not " +
                      (directory ? "a folder" : "a file"));
    out.push_back(std::move(p));
  };
  if (value.is_array()) {
    for (const auto& v : value) add(v);
  } else {
    add(value);
  }
  return out;
}

fs::path existingFile(const ContentDescription& c, const Json& value, const std::string& key) {
  return folders(c, value, key, false).front();
}

// Every key of the version record, in the record's order.
constexpr const char* kVersionRecordKeys[] = {"channel", "platformId", "version",  "versionUrl", "hotfixUrl", "sdkSystem",
                                              "host",    "port",       "noticeUrl", "isRelease", "language",  "Language"};

// The version record, each key of the kind the client reads; an unknown key is a typo.
void checkVersionRecord(const Json& record, const std::string& where) {
  // "language" here is text, while "Language" further down is an integer; the two keys differ only
  // in case and are both required.
  static const std::set<std::string> texts = {"channel", "platformId", "version", "versionUrl", "hotfixUrl",
                                              "host",    "port",       "noticeUrl", "language"};
  for (const auto& [key, value] : record.items()) {
    if (texts.count(key)) {
      if (!value.is_string()) throw PackError(where + ": " + quoted(key) + " must be text");
    } else if (key == "isRelease") {
      if (!value.is_boolean()) throw PackError(where + ": \"isRelease\" must be true or false");
    } else if (key == "sdkSystem" || key == "Language") {
      // Gives 0 to 8 for "sdkSystem" and 1 to 6 for "Language", both ends included. A number
      // written as 3.0 is a float to the JSON library and is refused.
      const int low = key == "sdkSystem" ? 0 : 1, high = key == "sdkSystem" ? 8 : 6;
      if (!value.is_number_integer() || value.get<std::int64_t>() < low || value.get<std::int64_t>() > high)
        throw PackError(where + ": " + quoted(key) + " must be an integer from " + std::to_string(low) + " to " +
                        std::to_string(high));
    } else {
      throw PackError(where + ": unknown key " + quoted(key));
    }
  }
  // A key left out would reach the client as a placeholder ("host":"host", "isRelease":true), a
  // silently different package: every key is required, and all the missing ones are named at once.
  std::string missing;
  for (const char* key : kVersionRecordKeys)
    if (!record.contains(key)) missing += (missing.empty() ? "" : ", ") + quoted(key);
  if (!missing.empty())
    throw PackError(where + ": the version record lacks " + missing +
                    "; every key is required, since the client would read a placeholder in its place "
                    "(\"host\":\"host\", \"isRelease\":true); shell-pack new writes a complete record");
  // The loop above has already refused these two keys when they are not text, so reading them as
  // strings cannot throw here.
  auto version = record.find("version");
  if (version == record.end() || !isPlainVersion(version->get<std::string>()))
    throw PackError(where + ": \"version\" must be a dotted version of decimal parts, such as \"1.0.0\"");
  auto platform = record.find("platformId");
  if (platform == record.end() || !isSafePlatformId(platform->get<std::string>()))
    throw PackError(where + ": \"platformId\" must be given, made of letters, digits, '.', '_' and '-'");
}

// Keys of the version answer a description may set (VersionId and PlatformId are filled in).
void checkAnswerKeys(const Json& object, const std::string& where) {
  static const std::set<std::string> texts = {"ServerListUrl", "ManifestUrl",    "ResourceUrl", "HexieVersion",
                                              "MinHotFixVersion", "FullPackageUrl", "ServerGroup"};
  if (!object.is_object()) throw PackError(where + " must be an object");
  for (const auto& [key, value] : object.items()) {
    // Tested ahead of the unknown-key case so that the message explains why the key may not be
    // set, instead of calling it unknown.
    if (key == "VersionId" || key == "PlatformId")
      throw PackError(where + ": " + quoted(key) + " is filled in from the version record and the platform id");
    if (texts.count(key)) {
      if (!value.is_string()) throw PackError(where + ": " + quoted(key) + " must be text");
      // The only text key whose content is checked; the others may hold any string, even an empty
      // one.
      if (key == "MinHotFixVersion" && !isPlainVersion(value.get<std::string>()))
        throw PackError(where + ": \"MinHotFixVersion\" must be a dotted version of decimal parts");
    } else if (key == "HasFullPackageUpdate") {
      if (!value.is_boolean()) throw PackError(where + ": \"HasFullPackageUpdate\" must be true or false");
    } else {
      throw PackError(where + ": unknown key " + quoted(key));
    }
  }
}

}  // namespace

// Accepts one or more parts of 1 to 9 digits separated by single dots, with no limit on the number
// of parts: "7" and "1.0.0" pass, "1..0", ".1" and "v1" do not. Nine digits are at most
// 999,999,999, which fits a signed 32-bit integer.
bool isPlainVersion(const std::string& text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    // For "1." the first round takes "1" and moves start to 2, the end of the text. The second
    // finds no dot and takes an empty part, which is refused.
    const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (part.empty() || part.size() > 9 || !std::all_of(part.begin(), part.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
      return false;
    if (dot == std::string::npos) return true;
    start = dot + 1;
  }
}

// Holds the id to a form that can be one path component: there is no slash, and "." and ".." are
// refused because they would mean a folder itself or its parent. The explicit ASCII ranges keep
// the result independent of the locale.
bool isSafePlatformId(const std::string& id) {
  if (id.empty() || id.size() > 64 || id == "." || id == "..") return false;
  return std::all_of(id.begin(), id.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' ||
           ch == '_' || ch == '-';
  });
}

std::vector<fs::path> ContentDescription::inputs() const {
  std::vector<fs::path> all{file, versionFile, settingsFile};
  for (const auto* list : {&scripts, &files, &resources, &bundles}) all.insert(all.end(), list->begin(), list->end());
  // The files of a bundle are named relative to its description and must lie inside that folder,
  // so the folder is an input as well as the description. Two descriptions in one folder list it
  // twice.
  for (const auto& b : bundles) all.push_back(b.parent_path());
  if (csharpHotfix) all.push_back(*csharpHotfix);
  if (luaHotfix) all.push_back(*luaHotfix);
  return all;
}

ContentDescription readContentDescription(const fs::path& dirOrFile) {
  ContentDescription c;
  std::error_code ec;
  c.file = fs::is_directory(dirOrFile, ec) ? dirOrFile / "content.json" : dirOrFile;
  // Must come before the parent is taken: a bare "content.json" has an empty parent path until it
  // is made absolute.
  c.file = fs::absolute(c.file, ec).lexically_normal();
  c.dir = c.file.parent_path();
  if (!fs::is_regular_file(c.file, ec)) throw PackError("no content description '" + c.file.string() + "'");
  const std::string text = readWholeFile(c.file);
  if (text.size() > kDescriptionLimit) throw PackError(c.file.string() + ": larger than 1 MiB");
  auto doc = engine::parseJsonObject(text, c.file.string());
  if (!doc) throw PackError(doc.error());

  bool haveVersion = false, haveSettings = false;
  for (const auto& [key, value] : doc->items()) {
    // Such keys are skipped whatever their value, which gives the description a place for notes
    // although unknown keys are otherwise an error.
    if (key.starts_with("_")) continue;  // comments
    if (key == "version") {
      c.versionFile = existingFile(c, value, key);
      haveVersion = true;
    } else if (key == "settings") {
      c.settingsFile = existingFile(c, value, key);
      haveSettings = true;
    } else if (key == "scripts") {
      c.scripts = folders(c, value, key, true);
    } else if (key == "files") {
      c.files = folders(c, value, key, true);
    } else if (key == "resources") {
      c.resources = folders(c, value, key, true);
    } else if (key == "bundles") {
      c.bundles = folders(c, value, key, false);
    } else if (key == "dependencyForm") {
      // Comparing the JSON value directly also covers wrong types: a number or null equals neither
      // text and is refused. When the key is left out, the member's default stands.
      if (value != "text" && value != "binary") throw PackError(c.file.string() + ": \"dependencyForm\" must be \"text\" or \"binary\"");
      c.binaryDependencyFile = value == "binary";
    } else if (key == "deferred") {
      if (!value.is_array()) throw PackError(c.file.string() + ": \"deferred\" must be a list of patterns");
      for (const auto& p : value) {
        if (!p.is_string() || p.get<std::string>().empty())
          throw PackError(c.file.string() + ": \"deferred\" must be a list of non-empty patterns");
        // Only the shape is checked here. Whether a pattern matches anything is known once
        // buildContent has the list of files.
        c.deferred.push_back(p.get<std::string>());
      }
    } else if (key == "versionAnswer") {
      checkAnswerKeys(value, c.file.string() + ": \"versionAnswer\"");
      c.versionAnswer = value;
    } else if (key == "platforms") {
      if (!value.is_object()) throw PackError(c.file.string() + ": \"platforms\" must be an object keyed by platform id");
      for (const auto& [id, keys] : value.items()) {
        if (!isSafePlatformId(id))
          throw PackError(c.file.string() + ": platform id " + quoted(id) + " may hold only letters, digits, '.', '_' and '-'");
        // Runs the same key check as "versionAnswer", with the platform id in the message so that
        // the faulty entry can be found.
        checkAnswerKeys(keys, c.file.string() + ": \"platforms\"." + quoted(id));
        c.platforms.emplace_back(id, keys);
      }
    } else if (key == "hotfix") {
      if (!value.is_object()) throw PackError(c.file.string() + ": \"hotfix\" must be an object");
      for (const auto& [part, path] : value.items()) {
        // The dotted name is passed so that a bad path is reported as "hotfix.CSharpHotfix" and
        // not just by the inner key.
        if (part == "CSharpHotfix")
          c.csharpHotfix = existingFile(c, path, "hotfix.CSharpHotfix");
        else if (part == "LuaHotfix")
          c.luaHotfix = existingFile(c, path, "hotfix.LuaHotfix");
        else
          throw PackError(c.file.string() + ": \"hotfix\": unknown key " + quoted(part));
      }
    } else {
      throw PackError(c.file.string() + ": unknown key " + quoted(key));
    }
  }
  // These two are the only keys that must be present here. Script folders may be absent at this
  // point; buildContent refuses a description without scripts.
  if (!haveVersion) throw PackError(c.file.string() + ": \"version\" (the version record) is missing");
  if (!haveSettings) throw PackError(c.file.string() + ": \"settings\" (the build settings) is missing");

  const std::string recordText = readWholeFile(c.versionFile);
  auto record = engine::parseJsonObject(recordText, c.versionFile.string());
  if (!record) throw PackError(record.error());
  // The strict check goes first, because the parsed record is dereferenced without a test of its
  // own and would fill missing keys with placeholders.
  checkVersionRecord(*record, c.versionFile.string());
  c.version = *shell::VersionConfig::Parse(recordText, c.versionFile.string());
  // Without "platforms" the version record's own id becomes the single platform, with no answer
  // keys of its own. That id has already passed isSafePlatformId in checkVersionRecord.
  if (c.platforms.empty()) c.platforms.emplace_back(c.version.platformId, Json::object());
  // Puts the platforms in id order, whatever order the description's object was walked in.
  std::sort(c.platforms.begin(), c.platforms.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return c;
}

}  // namespace pack
