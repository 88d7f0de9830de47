#pragma once
// Text that cannot be decoded (Base64 with a stray character count).

#include "engine/core/Errors.h"

namespace Pellory::RcxCrypto {

class FormatError : public engine::ArgumentError {
 public:
  using engine::ArgumentError::ArgumentError;
};

}  // namespace Pellory::RcxCrypto
