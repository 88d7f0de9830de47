/*
 * Turns an asset path into a bundle name that ignores ASCII letter case.
 */
#include "shell/crypto/BundleFileName.h"

#include "engine/core/AsciiText.h"
#include "shell/crypto/HashUtil.h"

namespace shell {

std::string BundleFileName(std::string_view assetPath) { return HashUtil::Get(engine::asciiLower(assetPath)) + ".ab"; }

}  // namespace shell
