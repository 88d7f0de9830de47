#pragma once
// The RC4 stream cipher (standard key schedule, no bytes dropped). Enciphering is its own
// inverse, so Encrypt serves both directions. An object keeps only its key box and works on a
// fresh copy of it for every message.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "shell/crypto/Bytes.h"
#include "shell/crypto/Encoding.h"
#include "shell/crypto/OneShotEncrypt.h"

namespace Pellory::RcxCrypto {

class RC4 : public OneShotEncrypt<RC4> {
 public:
  static constexpr int keyLen = 256;

  // Throw ArgumentNullError("pass") for an empty password. The encoding turns text data into
  // bytes (and a text password, for the text forms).
  explicit RC4(std::string_view pass);
  RC4(std::string_view pass, const Encoding& encoding);
  RC4(std::span<const std::uint8_t> pass, const Encoding& encoding);

  // Throw ArgumentNullError("data") for empty data.
  Bytes Encrypt(std::string_view data) const;
  Bytes Encrypt(std::string_view data, const Encoding& encoding) const;
  Bytes Encrypt(std::span<const std::uint8_t> data) const;

  // The one-shot forms, Encrypt(data, pass[, encoding]).
  using OneShotEncrypt<RC4>::Encrypt;

  // The RC4 key schedule over kLen entries (1..256; always 256 here). Throws
  // ArgumentNullError("pass") for an empty password, ("kLen") for a length out of range.
  static Bytes GetKey(std::span<const std::uint8_t> pass, int kLen);

  const std::array<std::uint8_t, keyLen>& keybox() const { return keybox_; }
  const Encoding& encoding() const { return *encoding_; }

  // The cipher core: out[k] = data[k] XOR the key stream of `keybox`. `out` may equal `data`.
  static void Apply(const std::array<std::uint8_t, keyLen>& keybox, const std::uint8_t* data, std::uint8_t* out,
                    std::size_t n);

 private:
  std::array<std::uint8_t, keyLen> keybox_;
  const Encoding* encoding_;
};

}  // namespace Pellory::RcxCrypto
