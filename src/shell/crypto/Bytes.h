#pragma once
// The byte array type of the cipher library.

#include <cstdint>
#include <vector>

namespace Pellory::RcxCrypto {

using Bytes = std::vector<std::uint8_t>;

}  // namespace Pellory::RcxCrypto
