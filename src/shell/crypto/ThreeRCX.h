#pragma once
// ThreeRCX: RCX ascending, then descending, then ascending, from one key box. Its own inverse.

#include <cstdint>
#include <span>
#include <string_view>

#include "shell/crypto/Bytes.h"
#include "shell/crypto/Encoding.h"
#include "shell/crypto/OneShotEncrypt.h"
#include "shell/crypto/RCX.h"

namespace Pellory::RcxCrypto {

class ThreeRCX : public OneShotEncrypt<ThreeRCX> {
 public:
  // Throw ArgumentNullError("pass") for an empty password. The encoding turns text data into
  // bytes (and a text password, for the text forms).
  explicit ThreeRCX(std::string_view pass);
  ThreeRCX(std::string_view pass, const Encoding& encoding);
  ThreeRCX(std::span<const std::uint8_t> pass, const Encoding& encoding);

  // Throw ArgumentNullError("data") for empty data.
  Bytes Encrypt(std::string_view data) const;
  Bytes Encrypt(std::string_view data, const Encoding& encoding) const;
  Bytes Encrypt(std::span<const std::uint8_t> data) const;

  // The one-shot forms, Encrypt(data, pass[, encoding]).
  using OneShotEncrypt<ThreeRCX>::Encrypt;

  const RCX& rcx() const { return rcx_; }

 private:
  Bytes run(Bytes b) const;

  RCX rcx_;
};

}  // namespace Pellory::RcxCrypto
