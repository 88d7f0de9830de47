#pragma once
// The content description "content.json" (docs/content.md): where a version's scripts,
// bundle descriptions, downloadable files, built-in resources, version record and build
// settings are, which files are deferred, and what the version and hotfix servers answer.
// Read strictly: an unknown key, a value of the wrong kind or a missing folder is an error
// naming the key, so a typo never turns into a silently different package.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/records/VersionConfig.h"

namespace pack {

struct ContentDescription {
  std::filesystem::path file;  // content.json
  std::filesystem::path dir;   // its folder; every path in it is relative to this

  std::filesystem::path versionFile;
  std::filesystem::path settingsFile;
  shell::VersionConfig version;  // the record, checked

  // Folders merged by relative path, a later folder's file replacing an earlier one's.
  std::vector<std::filesystem::path> scripts;
  std::vector<std::filesystem::path> files;
  std::vector<std::filesystem::path> resources;
  // Bundle descriptions merged by asset path, a later bundle replacing an earlier one.
  std::vector<std::filesystem::path> bundles;
  bool binaryDependencyFile = false;

  // Manifest path patterns and "bundle:ASSET_PATH" names of the files not needed at start.
  std::vector<std::string> deferred;

  // The version answer's keys common to every platform (VersionConfigForServer keys but
  // VersionId and PlatformId), and each platform's own keys on top, by platform id.
  nlohmann::json versionAnswer = nlohmann::json::object();
  std::vector<std::pair<std::string, nlohmann::json>> platforms;  // sorted by id

  // Sources of the hotfix answer: the boot-scene chunk (plain Lua, enciphered when built)
  // and the text handed to the game scripts.
  std::optional<std::filesystem::path> csharpHotfix;
  std::optional<std::filesystem::path> luaHotfix;

  // Every folder and file the description reads, for the output-overlap check.
  std::vector<std::filesystem::path> inputs() const;
};

// Reads CONTENT_DIR/content.json (or the description file itself); throws PackError.
ContentDescription readContentDescription(const std::filesystem::path& dirOrFile);

// A dotted version of decimal parts ("1.0.12"); the client compares nothing else reliably.
bool isPlainVersion(const std::string& text);
// A platform id that can name an answer file: letters, digits, '.', '_' and '-', not "." or "..".
bool isSafePlatformId(const std::string& id);

}  // namespace pack
