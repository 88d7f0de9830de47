#pragma once
// RCX: an RC4-like stream cipher whose state also depends on the data. For a given order it is
// its own inverse. An object keeps only its key box and works on a fresh copy per message.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "shell/crypto/Bytes.h"
#include "shell/crypto/Encoding.h"
#include "shell/crypto/OrderType.h"

namespace Pellory::RcxCrypto {

class RCX {
 public:
  static constexpr int keyLen = 256;

  // The text forms throw ArgumentNullError("pass") for an empty password. The byte forms do
  // not check up front; an empty byte password fails the same way while the key box is built.
  explicit RCX(std::string_view pass);
  RCX(std::string_view pass, const Encoding& encoding);
  explicit RCX(std::span<const std::uint8_t> pass);
  RCX(std::span<const std::uint8_t> pass, const Encoding& encoding);

  // Throw ArgumentNullError("data") for empty data.
  Bytes Encrypt(std::string_view data, OrderType order) const;
  Bytes Encrypt(std::string_view data, const Encoding& encoding, OrderType order) const;
  Bytes Encrypt(std::span<const std::uint8_t> data, OrderType order) const;

  // One-shot forms: "data" is checked before "pass".
  static Bytes Encrypt(std::string_view data, std::string_view pass, OrderType order);
  static Bytes Encrypt(std::string_view data, std::string_view pass, const Encoding& encoding, OrderType order);
  static Bytes Encrypt(std::span<const std::uint8_t> data, std::string_view pass, OrderType order);
  static Bytes Encrypt(std::span<const std::uint8_t> data, std::string_view pass, const Encoding& encoding,
                       OrderType order);
  static Bytes Encrypt(std::string_view data, std::span<const std::uint8_t> pass, OrderType order);
  static Bytes Encrypt(std::string_view data, std::span<const std::uint8_t> pass, const Encoding& encoding,
                       OrderType order);
  static Bytes Encrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> pass, OrderType order);

  // The same key schedule as RC4::GetKey.
  static Bytes GetKey(std::span<const std::uint8_t> pass, int kLen);

  const std::array<std::uint8_t, keyLen>& keybox() const { return keybox_; }
  const Encoding& encoding() const { return *encoding_; }

  // The cipher core over n bytes in the given order. `out` may equal `data`.
  static void Apply(const std::array<std::uint8_t, keyLen>& keybox, const std::uint8_t* data, std::uint8_t* out,
                    std::size_t n, OrderType order);

 private:
  std::array<std::uint8_t, keyLen> keybox_;
  const Encoding* encoding_;
};

}  // namespace Pellory::RcxCrypto
