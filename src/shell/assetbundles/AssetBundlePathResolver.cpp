/*
 * Builds the addresses where bundles are found, taking the folder name from the virtual
 * BundleSaveDirName, so an override of it moves the package folder and the cache folder together.
 */
#include "shell/assetbundles/AssetBundlePathResolver.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace Quenrix::ABSystem {

AssetBundlePathResolver* AssetBundlePathResolver::instance = nullptr;

AssetBundlePathResolver::AssetBundlePathResolver() { instance = this; }

AssetBundlePathResolver::~AssetBundlePathResolver() {
  // A later resolver may have taken the pointer over; destroying an older one must then leave it
  // alone.
  if (instance == this) instance = nullptr;
}

std::string AssetBundlePathResolver::BundleSaveDirName() { return "AssetBundles"; }

std::string AssetBundlePathResolver::DependFileName() { return "dep.all"; }

std::string AssetBundlePathResolver::GetBundleSourceFile(const std::string& path, bool forWWW) {
  const std::string& package = engine::app().dataPath();
  if (forWWW) return "jar:file://" + package + "!/assets/" + BundleSaveDirName() + "/" + path;
  return package + "!assets/" + BundleSaveDirName() + "/" + path;
}

std::string AssetBundlePathResolver::BundleCacheDir() {
  if (!cacheDir) {
    std::filesystem::path dir = std::filesystem::path(engine::app().persistentDataPath()) / BundleSaveDirName();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A failure is only logged: the path is still computed and kept below, so later calls return
    // it without trying to create the directory again.
    if (ec) engine::logError("[ABSystem] cannot create the bundle cache directory " + dir.string() + ": " + ec.message());
    std::string full = std::filesystem::absolute(dir, ec).lexically_normal().string();
    if (full.empty()) full = dir.string();
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    cacheDir = full;
  }
  return *cacheDir;
}

}  // namespace Quenrix::ABSystem
