/*
 * Sends package loads to the direct file open, without a web request.
 */
#include "shell/assetbundles/IOSAssetBundleLoader.h"

namespace Quenrix::ABSystem {

void IOSAssetBundleLoader::LoadFromPackage() { LoadFromPackagePath(); }

}  // namespace Quenrix::ABSystem
