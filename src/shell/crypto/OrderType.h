#pragma once
// The direction in which RCX walks over the data.

#include <cstdint>

namespace Pellory::RcxCrypto {

enum class OrderType : std::int32_t {
  Asc = 0,   // first byte to last
  Desc = 1,  // last byte to first
};

}  // namespace Pellory::RcxCrypto
