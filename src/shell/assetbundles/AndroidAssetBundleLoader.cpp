/*
 * Sends the virtual package load to the path-based load the loader inherits.
 */
#include "shell/assetbundles/AndroidAssetBundleLoader.h"

namespace Quenrix::ABSystem {

void AndroidAssetBundleLoader::LoadFromPackage() { LoadFromPackagePath(); }

}  // namespace Quenrix::ABSystem
