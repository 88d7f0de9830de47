#pragma once
// The same direct package load as AndroidAssetBundleLoader, for the other platform's
// packages.

#include "shell/assetbundles/MobileAssetBundleLoader.h"

namespace Quenrix::ABSystem {

class IOSAssetBundleLoader : public MobileAssetBundleLoader {
 public:
  void LoadFromPackage() override;
  const char* className() const override { return "IOSAssetBundleLoader"; }
};

}  // namespace Quenrix::ABSystem
