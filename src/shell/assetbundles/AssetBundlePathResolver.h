#pragma once
// Where bundles live: the cache directory in the persistent data directory (filled by the
// hot update and the background downloads), the package (both address forms: one for web
// requests, one for the engine's direct archive load) and the dependency file's name.

#include <optional>
#include <string>

namespace Quenrix::ABSystem {

class AssetBundlePathResolver {
 public:
  // The last resolver constructed.
  static AssetBundlePathResolver* instance;

  AssetBundlePathResolver();
  virtual ~AssetBundlePathResolver();

  // "AssetBundles".
  virtual std::string BundleSaveDirName();
  // With P the package file and D BundleSaveDirName(): "jar:file://P!/assets/D/path" for a
  // web request, "P!assets/D/path" for the direct archive load.
  virtual std::string GetBundleSourceFile(const std::string& path, bool forWWW);
  // "dep.all".
  virtual std::string DependFileName();
  // "<persistent data path>/AssetBundles", created on first use and kept; no trailing '/'.
  virtual std::string BundleCacheDir();

 private:
  std::optional<std::string> cacheDir;
};

}  // namespace Quenrix::ABSystem
