#pragma once
// RSA for short texts exchanged with the game's servers: PKCS #1 v1.5 encryption under the
// server's public key (sendKey) and decryption under the client's private key (reciveKey).
// Both keys come from the build settings. Every call loads its key afresh; nothing is kept.
// Failures throw CryptoError with a reason; key material never appears in a message.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/crypto/Bytes.h"

namespace shell {

struct RSAKeyPair {
  std::string publicKeyXml;   // <RSAKeyValue> with Modulus and Exponent
  std::string privateKeyXml;  // the same plus P, Q, DP, DQ, InverseQ and D
};

class RSAHelper {
 public:
  // The key settings (rsaSendKey and rsaReceiveKey of BuildSettings::Current()).
  static std::string sendKey();
  static std::string reciveKey();

  // The UTF-8 bytes of `content` enciphered under sendKey: 128 bytes for a 1024-bit key.
  // A text longer than the key takes (117 bytes for 1024 bits) is refused.
  static Pellory::RcxCrypto::Bytes RSAEncrypt(std::string_view content);
  // `content` deciphered under reciveKey, as UTF-8 text.
  static std::string RSADecrypt(std::span<const std::uint8_t> content);

  // The same with the key given in the XML form.
  static Pellory::RcxCrypto::Bytes EncryptWithKey(std::string_view content, std::string_view publicKeyXml);
  static std::string DecryptWithKey(std::span<const std::uint8_t> content, std::string_view privateKeyXml);

  // RSA-SHA256 signatures (PKCS #1 v1.5) of a text's bytes, for content that must come from
  // its publisher (a hotfix chunk). Sign needs the private key; Verify is false for a
  // signature that does not match, and throws CryptoError only for an unusable key.
  static Pellory::RcxCrypto::Bytes SignWithKey(std::string_view content, std::string_view privateKeyXml);
  static bool VerifyWithKey(std::string_view content, std::span<const std::uint8_t> signature,
                            std::string_view publicKeyXml);
  // The same over several texts one after the other, as if joined (no copy of a large text).
  static Pellory::RcxCrypto::Bytes SignWithKey(std::span<const std::string_view> parts, std::string_view privateKeyXml);
  static bool VerifyWithKey(std::span<const std::string_view> parts, std::span<const std::uint8_t> signature,
                            std::string_view publicKeyXml);

  // A new key pair with the public exponent 65537.
  static RSAKeyPair GenerateKeyPair(int bits = 1024);

  // The most bytes a PKCS #1 v1.5 block of a key with `modulusBytes` bytes carries.
  static constexpr std::size_t MaxPlainBytes(std::size_t modulusBytes) { return modulusBytes - 11; }
};

}  // namespace shell
