#pragma once
// A loader that reads package bundles with the engine's direct archive load from the
// package path ("PACKAGE!assets/AssetBundles/NAME") instead of a web request. The
// manager's factory does not make it; a derived manager may.

#include "shell/assetbundles/MobileAssetBundleLoader.h"

namespace Quenrix::ABSystem {

class AndroidAssetBundleLoader : public MobileAssetBundleLoader {
 public:
  void LoadFromPackage() override;
  const char* className() const override { return "AndroidAssetBundleLoader"; }
};

}  // namespace Quenrix::ABSystem
