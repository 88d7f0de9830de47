#pragma once
// An absent or empty argument of the cipher library; paramName() is "data", "pass" or "kLen".

#include <string>

#include "engine/core/Errors.h"

namespace Pellory::RcxCrypto {

class ArgumentNullError : public engine::ArgumentError {
 public:
  explicit ArgumentNullError(const std::string& paramName)
      : engine::ArgumentError("Value cannot be null or empty. (Parameter '" + paramName + "')"),
        paramName_(paramName) {}

  const std::string& paramName() const noexcept { return paramName_; }

 private:
  std::string paramName_;
};

}  // namespace Pellory::RcxCrypto
