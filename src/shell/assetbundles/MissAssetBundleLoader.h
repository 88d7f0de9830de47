#pragma once
// Stands for a bundle the dependency file does not know: it fails as soon as it is started.

#include "shell/assetbundles/AssetBundleLoader.h"

namespace Quenrix::ABSystem {

class MissAssetBundleLoader : public AssetBundleLoader {
 public:
  void Start() override { AssetBundleLoader::Error(); }
  const char* className() const override { return "MissAssetBundleLoader"; }
};

}  // namespace Quenrix::ABSystem
