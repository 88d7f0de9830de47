#pragma once
// A failure of the cryptographic library (bad key, too long a text, bad padding). The message
// says what failed and carries the library's reason, never key material.

#include <stdexcept>

namespace shell {

class CryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace shell
