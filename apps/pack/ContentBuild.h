#pragma once
// Builds one version of the content (docs/content.md) into the files of a package: the
// version record, the manifest, the script archive "LuaPath.zip", the bundles with
// "dep.all" and its companions, the downloadable files, the built-in resources and the
// build settings. The package and update commands both start from it; nothing here writes
// the package itself.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ContentDescription.h"
#include "shell/records/ManifestConfig.h"

namespace pack {

struct BuiltFile {
  std::string packagePath;   // where it goes in the package ("assets/LuaPath.zip"); empty: in no package file
  std::string manifestPath;  // its manifest path ("LuaPath/Main.lua.txt"); empty: not listed
  std::string bytes;         // made here ...
  std::filesystem::path source;  // ... or copied from this file as it is
  bool store = false;        // kept uncompressed in a zipped package (archives)
  std::string md5;
  std::int64_t size = 0;
};

struct BuiltContent {
  std::string version;
  std::vector<BuiltFile> files;                  // sorted by package path, then manifest path
  std::vector<shell::ManifestConfig> manifest;   // sorted by path
  std::size_t scripts = 0, bundles = 0, downloadable = 0, resources = 0, deferred = 0;
  std::map<std::string, std::filesystem::path> scriptSources;  // the plain scripts by relative path ("game/Boot.lua")
  bool binaryDependencyFile = false;

  const BuiltFile* byManifestPath(const std::string& path) const;
  // The manifest as written: compact JSON, entries in path order.
  std::string manifestText() const;
};

// The dependency files of the bundles, the ones the client downloads before anything else.
inline constexpr const char* kDependencyFiles[] = {"AssetBundles/dep.all", "AssetBundles/AssetBundles",
                                                   "AssetBundles/AssetBundles.manifest"};

// Builds the content; bundle archives are written into `scratch`, which must outlive the
// result. Loads the content's build settings for the process (the script cipher needs them).
// Throws PackError.
BuiltContent buildContent(const ContentDescription& content, const std::filesystem::path& scratch);

// Writes a built file at `target` (its bytes, or a copy of its source), complete under its
// name or not at all, without a flush of its own (syncOutputs makes it durable); throws PackError.
void writeBuiltFile(const BuiltFile& file, const std::filesystem::path& target);

// Glob of manifest paths: '*' and '?' stay within one folder, '**' crosses folders ("a/**/b"
// also matches "a/b").
bool matchesPattern(std::string_view pattern, std::string_view path);

// A fresh folder under the system's temporary directory, removed with its content.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace pack
