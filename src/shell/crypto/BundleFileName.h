#pragma once

#include <string>
#include <string_view>

namespace shell {

// The bundle file an asset path is packed into: the SHA-1 of the path in ASCII lower case, then
// ".ab". Packing, downloading and loading all name bundles by it.
std::string BundleFileName(std::string_view assetPath);

}  // namespace shell
