#pragma once
// ThreeRCX: RCX ascending, then descending, then ascending, from one key box. Its own inverse.

#include <cstdint>
#include <span>
#include <string_view>

#include "shell/crypto/Bytes.h"
#include "shell/crypto/Encoding.h"
#include "shell/crypto/RCX.h"

namespace Pellory::RcxCrypto {

class ThreeRCX {
 public:
  // Throw ArgumentNullError("pass") for an empty password.
  explicit ThreeRCX(std::string_view pass);
  ThreeRCX(std::string_view pass, const Encoding& encoding);

  // Throw ArgumentNullError("data") for empty data.
  Bytes Encrypt(std::string_view data) const;
  Bytes Encrypt(std::string_view data, const Encoding& encoding) const;
  Bytes Encrypt(std::span<const std::uint8_t> data) const;

  // One-shot forms: "data" is checked before "pass".
  static Bytes Encrypt(std::string_view data, std::string_view pass);
  static Bytes Encrypt(std::string_view data, std::string_view pass, const Encoding& encoding);
  static Bytes Encrypt(std::span<const std::uint8_t> data, std::string_view pass);
  static Bytes Encrypt(std::span<const std::uint8_t> data, std::string_view pass, const Encoding& encoding);
  static Bytes Encrypt(std::string_view data, std::span<const std::uint8_t> pass);
  static Bytes Encrypt(std::string_view data, std::span<const std::uint8_t> pass, const Encoding& encoding);
  static Bytes Encrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> pass);

  const RCX& rcx() const { return rcx_; }

 private:
  explicit ThreeRCX(RCX rcx) : rcx_(std::move(rcx)) {}
  Bytes run(Bytes b) const;

  RCX rcx_;
};

}  // namespace Pellory::RcxCrypto
