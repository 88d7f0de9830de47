// AssetBundlePathResolver for scripts: where bundles live.

#include "engine/lua/Publish.h"
#include "shell/assetbundles/AssetBundlePathResolver.h"

namespace Quenrix::ABSystem {

void publishAssetBundlePathResolver(engine::lua::Publisher& lua) {
  using C = AssetBundlePathResolver;
  lua.publish<C>("Quenrix.ABSystem.AssetBundlePathResolver", "Where bundles live: the cache directory, the package addresses, the dependency file's name.")
      .constructor<>("A resolver with the standard places.")
      .method("BundleSaveDirName", &C::BundleSaveDirName, "\"AssetBundles\".")
      .method("GetBundleSourceFile", &C::GetBundleSourceFile,
              "The package address of a bundle: for a web request (forWWW) or for the direct archive load.",
              {"path", "forWWW"})
      .method("DependFileName", &C::DependFileName, "\"dep.all\".")
      .method("BundleCacheDir", &C::BundleCacheDir, "The cache directory in the persistent data directory, made on first use.");
}

}  // namespace Quenrix::ABSystem
