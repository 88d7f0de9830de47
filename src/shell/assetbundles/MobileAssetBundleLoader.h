#pragma once
// The loader the manager makes for every bundle the dependency file knows. It waits for its
// dependencies (bundles of a dependency cycle do not wait for one another), queues itself
// for a load slot, and loads its archive from the cache directory when a valid copy is
// there, from the package otherwise. An empty or invalid cached copy is deleted and the
// package copy loaded; nothing is ever written into the cache. A loader that failed fails
// at once on every later request until the manager drops its loaders.

#include <memory>
#include <string>

#include "engine/assets/BundleArchive.h"
#include "shell/assetbundles/AssetBundleLoader.h"

namespace Quenrix::ABSystem {

class MobileAssetBundleLoader : public AssetBundleLoader {
 public:
  // The one-time note that bundles are read from the package has been logged (per run).
  static bool s_loggedPackageFix;

  void Start() override;
  void LoadBundle() override;
  void Complete() override;
  void Error() override;
  virtual void LoadFromCachedFile();
  virtual void LoadFromPackage();

  const char* className() const override { return "MobileAssetBundleLoader"; }

 protected:
  int _currentLoadingDepCount = 0;
  std::shared_ptr<engine::BundleArchive> _bundle;
  bool _hasError = false;
  std::string _assetBundleCachedFile;
  std::string _assetBundleSourceFile;

  // The platform variants' package load: the engine's direct archive load from the
  // package path. An archive that does not load fails the loader.
  void LoadFromPackagePath();

 private:
  void LoadDepends();
  void OnDepComplete(const std::shared_ptr<AssetBundleInfo>& info);
  void EnqueueWhenReady();
  void OnBundleUnloaded();

  bool startingDeps_ = false;  // the dependency pass is still starting dependencies
  bool queuedThisPass_ = false;
};

}  // namespace Quenrix::ABSystem
